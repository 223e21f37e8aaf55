#include "game/WriteLock.h"

#include "game/Container.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace visagist {
namespace {

using Clock = std::chrono::steady_clock;

struct Hold {
    FileHandle file; // closing the only descriptor of the open file releases the flock lock
    int count = 0;
};

// The locks this thread holds, by the folder's real path and by the container's identity.
// flock() locks belong to an open file description, so a second open of the same file by
// another thread of this process conflicts just as another process does.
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

// Locks the open file (LOCK_EX or LOCK_SH), trying until the deadline: 0, or the errno of the
// failure (EWOULDBLOCK when another holder kept it).
int LockBefore(int fd, int operation, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(2);
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) return errno;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return 0;
}

// Device and inode: what two paths to one file have in common. Paths of folders begin with '/',
// so the two kinds of key never meet.
std::string IdentityKey(const struct stat& st) {
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

struct ContainerFile {
    FileHandle file; // not open when the folder has no container to lock
    std::string key;
};

ContainerFile OpenContainer(const std::string& containerPath) {
    ContainerFile container;
    FileHandle file(::open(containerPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))
        return container;
    container.file = std::move(file);
    container.key = IdentityKey(st);
    return container;
}

// Whether the path still leads to the locked file. A rebuild renames a new container into place
// while others wait on the old one: the old file's lock no longer guards the path.
bool StillAt(const std::string& containerPath, const std::string& key) {
    struct stat st {};
    return ::stat(containerPath.c_str(), &st) != 0 || IdentityKey(st) == key;
}

} // namespace

std::string WriteLockPath(const std::string& gameDir) {
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + WriteLockFileName;
}

WriteLock WriteLock::Acquire(const std::string& gameDir, std::chrono::milliseconds wait) {
    WriteLock lock;
    const auto deadline = Clock::now() + wait;
    const std::string key = RealFolder(gameDir);
    lock.lockPath_ = WriteLockPath(key);

    auto& holds = ThreadHolds();
    if (auto held = holds.find(key); held != holds.end()) {
        ++held->second.count;
    } else {
        FileHandle file(
            ::open(lock.lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file.IsOpen()) {
            lock.error_ = LockError::CannotOpen;
            lock.errno_ = errno;
            return lock;
        }
        if (const int error = LockBefore(file.Descriptor(), LOCK_EX, deadline); error != 0) {
            lock.error_ = error == EWOULDBLOCK ? LockError::Busy : LockError::CannotOpen;
            lock.errno_ = error;
            return lock;
        }
        holds[key] = Hold{std::move(file), 1};
    }
    lock.folderKey_ = key;

    const std::string containerPath = ContainerPath(key + "/");
    for (int attempt = 0;; ++attempt) {
        ContainerFile container = OpenContainer(containerPath);
        if (!container.file.IsOpen()) break;
        if (auto held = holds.find(container.key); held != holds.end()) {
            ++held->second.count;
            lock.containerKey_ = container.key;
            break;
        }
        const int error = attempt > 0 && Clock::now() >= deadline
                              ? EWOULDBLOCK
                              : LockBefore(container.file.Descriptor(), LOCK_EX, deadline);
        if (error != 0) {
            lock.Release();
            lock.error_ = error == EWOULDBLOCK ? LockError::Busy : LockError::CannotOpen;
            lock.errno_ = error;
            lock.lockPath_ = containerPath;
            return lock;
        }
        if (!StillAt(containerPath, container.key)) continue;
        holds[container.key] = Hold{std::move(container.file), 1};
        lock.containerKey_ = container.key;
        break;
    }
    return lock;
}

ReadLock ReadLock::Acquire(const std::string& gameDir, std::chrono::milliseconds wait) {
    ReadLock lock;
    const auto deadline = Clock::now() + wait;
    const std::string key = RealFolder(gameDir);
    const auto& holds = ThreadHolds();
    if (holds.count(key) == 0) {
        const std::string path = WriteLockPath(key);
        FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // A writer may be about to make the lock file: make it first, where the folder allows.
        if (!file.IsOpen() && errno == ENOENT)
            file =
                FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.IsOpen()) {
            if (LockBefore(file.Descriptor(), LOCK_SH, deadline) != 0) {
                lock.error_ = LockError::Busy;
                return lock;
            }
            lock.folderFile_ = std::move(file);
        }
    }

    const std::string containerPath = ContainerPath(key + "/");
    for (int attempt = 0;; ++attempt) {
        ContainerFile container = OpenContainer(containerPath);
        if (!container.file.IsOpen() || holds.count(container.key) != 0) break;
        if ((attempt > 0 && Clock::now() >= deadline) ||
            LockBefore(container.file.Descriptor(), LOCK_SH, deadline) != 0) {
            lock.error_ = LockError::Busy;
            break;
        }
        if (!StillAt(containerPath, container.key)) continue;
        lock.containerFile_ = std::move(container.file);
        break;
    }
    return lock;
}

WriteLock::WriteLock(WriteLock&& other) noexcept
    : folderKey_(std::exchange(other.folderKey_, {})),
      containerKey_(std::exchange(other.containerKey_, {})), lockPath_(std::move(other.lockPath_)),
      error_(other.error_), errno_(other.errno_) {}

WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
    if (this != &other) {
        Release();
        folderKey_ = std::exchange(other.folderKey_, {});
        containerKey_ = std::exchange(other.containerKey_, {});
        lockPath_ = std::move(other.lockPath_);
        error_ = other.error_;
        errno_ = other.errno_;
    }
    return *this;
}

void WriteLock::Release() {
    auto& holds = ThreadHolds();
    // The container first: taken last, given back first.
    for (std::string* key : {&containerKey_, &folderKey_}) {
        if (key->empty()) continue;
        auto held = holds.find(*key);
        key->clear();
        if (held != holds.end() && --held->second.count == 0)
            holds.erase(held); // closes the file, which releases its lock
    }
}

} // namespace visagist
