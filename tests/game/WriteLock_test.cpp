// The game folder's write lock: one holder at a time across threads and processes, nested holds
// on one thread, a waiting writer that gives up, and a lock that dies with its holder.
#include "game/WriteLock.h"

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
using namespace std::chrono_literals;

namespace {

// The outcome of an attempt from another thread, which has no holds of its own.
LockError TryFromOtherThread(const std::string& folder, std::chrono::milliseconds wait) {
    return std::async(std::launch::async, [&] { return WriteLock::Acquire(folder, wait).Error(); })
        .get();
}

} // namespace

TEST(WriteLock, ASecondWriterWaitsThenGivesUpOrGetsTheFreedLock) {
    TempFolder folder;
    WriteLock first = WriteLock::Acquire(folder.Path());
    ASSERT_TRUE(first.Held());
    EXPECT_TRUE(std::filesystem::exists(folder / WriteLockFileName));
    EXPECT_EQ(TryFromOtherThread(folder.Path(), 30ms), LockError::Busy);

    // Freed while the second one waits: it gets the lock.
    auto waiting = std::async(std::launch::async, [&] {
        WriteLock second = WriteLock::Acquire(folder.Path(), 5000ms);
        return second.Held();
    });
    std::this_thread::sleep_for(50ms);
    first.Release();
    EXPECT_TRUE(waiting.get());
    // The lock file stays: a removed lock file would let two writers lock different files.
    EXPECT_TRUE(std::filesystem::exists(folder / WriteLockFileName));
}

TEST(WriteLock, NestedHoldsOnOneThreadKeepTheLockUntilTheOutermostGoes) {
    TempFolder folder;
    WriteLock outer = WriteLock::Acquire(folder.Path());
    {
        // The same folder under another spelling of its path.
        WriteLock inner = WriteLock::Acquire(folder.Path() + "./", 0ms);
        EXPECT_TRUE(inner.Held());
    }
    EXPECT_EQ(TryFromOtherThread(folder.Path(), 20ms), LockError::Busy);
    WriteLock moved = std::move(outer);
    EXPECT_FALSE(outer.Held());
    EXPECT_EQ(TryFromOtherThread(folder.Path(), 20ms), LockError::Busy);
    moved.Release();
    EXPECT_EQ(TryFromOtherThread(folder.Path(), 0ms), LockError::None);
}

TEST(WriteLock, AnotherProcessHoldsItUntilItDies) {
    TempFolder folder;
    Pipe held;
    ChildProcess holder([&] {
        WriteLock lock = WriteLock::Acquire(folder.Path());
        held.Send(lock.Held() ? "y" : "n");
        ::pause(); // until killed, holding the lock
        return 0;
    });
    ASSERT_TRUE(holder.Started());
    EXPECT_EQ(held.Receive(1), "y");
    EXPECT_EQ(WriteLock::Acquire(folder.Path(), 30ms).Error(), LockError::Busy);

    // A killed holder leaves no stale lock behind.
    EXPECT_TRUE(holder.Kill().Killed());
    EXPECT_TRUE(WriteLock::Acquire(folder.Path(), 0ms).Held());
}

TEST(WriteLock, AFolderWhereNoLockFileCanBeMadeIsRefused) {
    TempFolder folder;
    const WriteLock lock = WriteLock::Acquire(folder / "missing/", 0ms);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(lock.Error(), LockError::CannotOpen);
    EXPECT_EQ(lock.ErrorNumber(), ENOENT);
}
