/*
 * Advance hands whole windows to the disk as the file grows and waits for the oldest once more
 * than four are under way. The end of what it waited for goes into settled_, which wakes FlushLoop
 * on its own thread. Errors from both threads meet in error_, where the first one stays until
 * Finish has joined the helper and returns it. A last part shorter than a window is left to the
 * caller's fsync.
 */
#include "common/WriteBehind.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace visagist {

namespace {

constexpr std::size_t WindowsInFlight = 4;

// Errors that only say the file system offers no such call: the closing fsync does the work.
bool NotOffered(int error) {
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

WriteBehind::WriteBehind(int fd, std::int64_t window) : fd_(fd), window_(window) {}

WriteBehind::~WriteBehind() {
    Finish();
}

void WriteBehind::Advance(std::int64_t end) {
    while (end - started_ >= window_) {
        if (::sync_file_range(fd_, started_, window_, SYNC_FILE_RANGE_WRITE) != 0) Note(errno);
        inFlight_.push_back(started_);
        started_ += window_;
        // With 32 MiB windows, Advance(160 MiB) on a new file starts the fifth window, at 128 MiB,
        // then waits for the one at 0 and sets settled_ to 32 MiB.
        if (inFlight_.size() <= WindowsInFlight) continue;
        const std::int64_t oldest = inFlight_.front();
        inFlight_.pop_front();
        if (::sync_file_range(fd_, oldest, window_,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            Note(errno);
        {
            const std::lock_guard lock(mutex_);
            settled_ = oldest + window_;
        }
        if (!flusher_.joinable() && !noFlusher_) {
            try {
                flusher_ = std::thread([this] { FlushLoop(); });
            } catch (const std::system_error&) {
                noFlusher_ = true; // no thread to spare: the closing fsync does the flushing
            }
        }
        wake_.notify_one();
    }
}

void WriteBehind::FlushLoop() {
    std::int64_t flushed = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || settled_ > flushed; });
        if (stop_) return;
        // Taken before unlocking: a window that settles during the fdatasync may not be covered by
        // it, so it has to bring another round.
        const std::int64_t target = settled_;
        lock.unlock();
        const int result = ::fdatasync(fd_);
        const int error = result == 0 ? 0 : errno;
        lock.lock();
        if (error != 0 && !NotOffered(error) && error_ == 0) error_ = error;
        flushed = target;
    }
}

void WriteBehind::Note(int error) {
    if (NotOffered(error)) return;
    const std::lock_guard lock(mutex_);
    if (error_ == 0) error_ = error;
}

int WriteBehind::Finish() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, or the helper could test the old value, miss the notify and sleep
        // on while join waits for it.
        stop_ = true;
    }
    wake_.notify_one();
    if (flusher_.joinable()) flusher_.join();
    const std::lock_guard lock(mutex_);
    return error_;
}

} // namespace visagist
