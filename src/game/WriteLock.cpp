#include "game/WriteLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace visagist {
namespace {

struct Hold {
    FileHandle file; // closing the only descriptor of the open file releases the flock lock
    int count = 0;
};

// The locks this thread holds, by the folder's real path. flock() locks belong to an open file
// description, so a second open of the lock file by another thread of this process conflicts
// just as another process does.
std::map<std::string, Hold>& ThreadHolds() {
    thread_local std::map<std::string, Hold> holds;
    return holds;
}

std::string RealFolder(const std::string& gameDir) {
    char* real = ::realpath(gameDir.empty() ? "." : gameDir.c_str(), nullptr);
    if (!real) return gameDir;
    std::string path = real;
    std::free(real);
    return path;
}

} // namespace

std::string WriteLockPath(const std::string& gameDir) {
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + WriteLockFileName;
}

WriteLock WriteLock::Acquire(const std::string& gameDir, std::chrono::milliseconds wait) {
    WriteLock lock;
    const std::string key = RealFolder(gameDir);
    lock.lockPath_ = WriteLockPath(key);

    auto& holds = ThreadHolds();
    if (auto held = holds.find(key); held != holds.end()) {
        ++held->second.count;
        lock.key_ = key;
        return lock;
    }

    FileHandle file(
        ::open(lock.lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.IsOpen()) {
        lock.error_ = LockError::CannotOpen;
        lock.errno_ = errno;
        return lock;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    while (::flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            lock.error_ = errno == EWOULDBLOCK ? LockError::Busy : LockError::CannotOpen;
            lock.errno_ = errno;
            return lock;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    holds[key] = Hold{std::move(file), 1};
    lock.key_ = key;
    return lock;
}

ReadLock ReadLock::Acquire(const std::string& gameDir, std::chrono::milliseconds wait) {
    ReadLock lock;
    const std::string key = RealFolder(gameDir);
    if (ThreadHolds().count(key) != 0) return lock; // this thread is the writer
    const std::string path = WriteLockPath(key);
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A writer may be about to make the lock file: make it first, where the folder allows.
    if (!file.IsOpen() && errno == ENOENT)
        file = FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.IsOpen()) return lock;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    while (::flock(file.Descriptor(), LOCK_SH | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            lock.error_ = LockError::Busy;
            return lock;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    lock.file_ = std::move(file);
    return lock;
}

WriteLock::WriteLock(WriteLock&& other) noexcept
    : key_(std::exchange(other.key_, {})), lockPath_(std::move(other.lockPath_)),
      error_(other.error_), errno_(other.errno_) {}

WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
    if (this != &other) {
        Release();
        key_ = std::exchange(other.key_, {});
        lockPath_ = std::move(other.lockPath_);
        error_ = other.error_;
        errno_ = other.errno_;
    }
    return *this;
}

void WriteLock::Release() {
    if (key_.empty()) return;
    auto& holds = ThreadHolds();
    auto held = holds.find(key_);
    key_.clear();
    if (held == holds.end() || --held->second.count > 0) return;
    holds.erase(held); // closes the lock file, which releases the lock
}

} // namespace visagist
