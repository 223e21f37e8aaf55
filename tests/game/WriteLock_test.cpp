// The game folder's write lock: one holder at a time across threads and processes, nested holds
// on one thread, a waiting writer that gives up, a lock that dies with its holder, and one lock
// for every folder whose container is the same file.
#include "game/WriteLock.h"

#include "game/Journal.h"

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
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

namespace {

void WriteContainer(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(WriteLock, FoldersSharingOneContainerFileExcludeEachOther) {
    namespace fs = std::filesystem;
    TempFolder root;
    const std::string a = root / "a/", copy = root / "copy/";
    WriteContainer(a + "resfiles_01.bin", "LINK");
    WriteContainer(copy + "resfiles_01.bin", "LINK");
    fs::create_directories(root / "hard");
    fs::create_hard_link(a + "resfiles_01.bin", root / "hard/resfiles_01.bin");
    fs::create_directories(root / "linked");
    fs::create_symlink(a + "resfiles_01.bin", root / "linked/RESFILES_01.BIN");
    fs::create_directory_symlink(root / "a", root / "folder");

    std::optional<GameChange> writer = GameChange::Open(a);
    ASSERT_TRUE(writer->Ok());
    for (const std::string other : {"hard/", "linked/", "folder/"}) {
        SCOPED_TRACE(other);
        auto tried = std::async(std::launch::async, [&] {
            const GameChange second = GameChange::Open(root / other, 30ms);
            return std::pair(second.Status().Error, ReadLock::Acquire(root / other, 30ms).Error());
        });
        EXPECT_EQ(tried.get(), std::pair(ChangeError::Busy, LockError::Busy));
    }
    // Another file with the same bytes is another container.
    EXPECT_EQ(TryFromOtherThread(copy, 0ms), LockError::None);
    writer.reset();
    EXPECT_EQ(TryFromOtherThread(root / "hard/", 0ms), LockError::None);
}

TEST(WriteLock, AContainerReplacedWhileAWriterWaitsIsLockedAnew) {
    namespace fs = std::filesystem;
    TempFolder root;
    const std::string a = root / "a/", b = root / "b/", c = root / "c/";
    WriteContainer(a + "resfiles_01.bin", "old");
    fs::create_directories(b);
    fs::create_hard_link(a + "resfiles_01.bin", b + "resfiles_01.bin");

    WriteLock oldFile = WriteLock::Acquire(a);
    ASSERT_TRUE(oldFile.Held());
    auto waiting =
        std::async(std::launch::async, [&] { return WriteLock::Acquire(b, 10000ms).Held(); });
    std::this_thread::sleep_for(50ms);
    // A new file renamed over b's container, as a rebuild does, and held through folder c.
    WriteContainer(root / "new", "new");
    fs::create_directories(c);
    fs::create_hard_link(root / "new", c + "resfiles_01.bin");
    fs::rename(root / "new", b + "resfiles_01.bin");
    WriteLock newFile = WriteLock::Acquire(c);
    ASSERT_TRUE(newFile.Held());

    // The waiter gets the old file's lock, which no longer guards b's container: it waits on.
    oldFile.Release();
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    newFile.Release();
    EXPECT_TRUE(waiting.get());
}
