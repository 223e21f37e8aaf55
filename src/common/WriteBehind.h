// Write-back of a long file written front to back, overlapped with the writing: each finished
// window of the file is handed to the disk at once, older windows are waited for as the writing
// goes on (so the dirty pages stay few), and a helper thread flushes the disk's cache behind
// them. The closing fsync then has little left to do.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace visagist {

class WriteBehind {
public:
    static constexpr std::int64_t DefaultWindow = std::int64_t(32) << 20;

    // fd: the file being written, open for writing; window: bytes handed to the disk at a time.
    explicit WriteBehind(int fd, std::int64_t window = DefaultWindow);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The bytes before end have been written.
    void Advance(std::int64_t end);
    // Stops the helper thread; then the first error a write-back reported, 0 when none (the
    // caller's fsync may not see an error that a write-back already reported).
    int Finish();

private:
    void FlushLoop();
    void Note(int error);

    int fd_;
    std::int64_t window_;
    std::int64_t started_ = 0;          // write-back was started for the bytes before this
    std::deque<std::int64_t> inFlight_; // starts of windows handed to the disk, oldest first
    std::mutex mutex_;
    std::condition_variable wake_;
    std::int64_t settled_ = 0; // the bytes before this have reached the disk
    bool stop_ = false;
    int error_ = 0;
    std::thread flusher_; // started and joined by the writing thread only
    bool noFlusher_ = false;
};

} // namespace visagist
