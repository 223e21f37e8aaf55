#include "common/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {
namespace {

// The random part of a temporary name: a dot and six characters.
constexpr std::size_t SuffixSize = 7;

// The paths the signal handlers remove. A slot is Free, being Filled by its writer, or Held; the
// handlers read only Held slots, whose path no one changes until the slot is freed.
enum SlotState : int { Free, Filling, Held };
struct Slot {
    std::atomic<int> State{Free};
    char Path[PATH_MAX]{};
};
// All zero at compile time, so the half megabyte stays untouched until a writer takes a slot:
// set up at start, it cost every run 128 page faults.
constinit std::array<Slot, 128> Slots{};

void RemoveAndRaise(int signalNumber) {
    for (Slot& slot : Slots)
        if (slot.State.load() == Held) ::unlink(slot.Path);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Takes the lock of an abandoned file: a writer that still lives holds it.
bool LockIfAbandoned(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

std::string TemporaryTarget(const std::string& fileName) {
    if (fileName.size() <= SuffixSize || fileName[fileName.size() - SuffixSize] != '.') return {};
    for (std::size_t i = fileName.size() - SuffixSize + 1; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return {};
    }
    return fileName.substr(0, fileName.size() - SuffixSize);
}

bool IsAbandonedTemporary(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool abandoned = LockIfAbandoned(fd);
    ::close(fd);
    return abandoned;
}

int ClearAbandonedTemporaries(const std::string& folder,
                              const std::function<bool(const std::string& target)>& ofTarget) {
    std::string prefix = folder.empty() ? std::string("./") : folder;
    if (prefix.back() != '/') prefix += '/';
    DIR* dir = ::opendir(prefix.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        const std::string target = TemporaryTarget(name);
        if (target.empty() || item->d_type == DT_DIR || (ofTarget && !ofTarget(target))) continue;
        const std::string path = prefix + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Removed only while locked, and only if the name still is this file.
        struct stat opened, named;
        if (LockIfAbandoned(fd) && ::fstat(fd, &opened) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

void TemporaryHold::Take(int fd, const std::string& path) {
    Forget();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (path.size() >= PATH_MAX) return;
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        int free = Free;
        if (!Slots[i].State.compare_exchange_strong(free, Filling)) continue;
        std::memcpy(Slots[i].Path, path.c_str(), path.size() + 1);
        Slots[i].State.store(Held);
        slot_ = int(i);
        return;
    }
}

void TemporaryHold::Forget() {
    if (slot_ >= 0) Slots[std::size_t(slot_)].State.store(Free);
    slot_ = -1;
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void RemoveTemporariesOnSignals() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = RemoveAndRaise;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signalNumber, &handler, nullptr);
    }
}

} // namespace visagist
