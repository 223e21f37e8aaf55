// One writer per container file: every change to the container, the enable table or the backups
// holds an exclusive advisory lock for its whole length, on a lock file in the game folder and on
// the container file itself. The second is what two game folders share whose resfiles_01.bin is
// one file (a hard link, a linked folder): their writers exclude each other as well. Readers hold
// both shared while they read an entry's images or a table, so that they never see a commit
// half-way, as a database's readers do.
#pragma once

#include "common/FileHandle.h"

#include <chrono>
#include <string>

namespace visagist {

// The lock file in the game folder. It is never removed: removing a lock file lets a third
// writer lock a new file while a second still waits on the old one.
constexpr const char* WriteLockFileName = "visagist.lock";

// How long a second writer waits for the first before it gives up.
constexpr std::chrono::milliseconds DefaultLockWait{3000};

enum class LockError {
    None,
    Busy,       // another Visagist is changing this game's files
    CannotOpen, // the lock file cannot be created or opened (a read-only folder, say)
};

// Held from Acquire until Release or destruction. A thread that already holds the lock of a
// folder or of a container gets a nested hold at once, so that a command holding the lock may
// call routines that take it themselves; another thread or process waits, then fails with Busy.
// The container is locked as the file its path leads to (a link is followed, as the journal and
// every write follow it); a folder without a container has only its lock file.
class WriteLock {
public:
    static WriteLock Acquire(const std::string& gameDir,
                             std::chrono::milliseconds wait = DefaultLockWait);

    WriteLock() = default;
    ~WriteLock() { Release(); }
    WriteLock(WriteLock&& other) noexcept;
    WriteLock& operator=(WriteLock&& other) noexcept;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool Held() const { return error_ == LockError::None && !folderKey_.empty(); }
    LockError Error() const { return error_; }
    // The lock file, or the container when that is the lock another holder kept.
    const std::string& LockPath() const { return lockPath_; }
    int ErrorNumber() const { return errno_; } // errno of a CannotOpen
    void Release();

private:
    // The keys of this thread's holds: the folder's real path, the container's device and inode.
    std::string folderKey_, containerKey_;
    std::string lockPath_;
    LockError error_ = LockError::None;
    int errno_ = 0;
};

// Held by a reader for one read (an entry's images, the tables), never for a whole batch, so that
// a writer waits at most that long. A thread that holds the write lock reads under it. A folder
// where the lock file can neither be opened nor made (read-only) is read under the container's
// lock alone: a Visagist changing the same file through another folder is still waited for.
class ReadLock {
public:
    static ReadLock Acquire(const std::string& gameDir,
                            std::chrono::milliseconds wait = DefaultLockWait);

    ReadLock() = default;
    ReadLock(ReadLock&&) noexcept = default;
    ReadLock& operator=(ReadLock&&) noexcept = default;

    // Busy when a writer kept the lock for the whole wait: the read goes ahead without it.
    LockError Error() const { return error_; }

private:
    FileHandle folderFile_, containerFile_; // closing them releases the shared locks
    LockError error_ = LockError::None;
};

// The lock file of a game folder (gameDir ends with '/').
std::string WriteLockPath(const std::string& gameDir);

} // namespace visagist
