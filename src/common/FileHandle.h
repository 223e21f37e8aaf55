// A descriptor owned for the length of one routine, with whole positioned reads and writes: the
// one place that closes a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace visagist {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // True only when every byte was read; a read that reaches past the end of the file is false.
    bool ReadAt(std::int64_t position, void* buffer, std::size_t count) const;
    // Reads what there is, up to count bytes; the number read (0 on failure).
    std::size_t ReadUpTo(std::int64_t position, void* buffer, std::size_t count) const;
    // True only when every byte was written.
    [[nodiscard]] bool WriteAt(std::int64_t position, const void* buffer, std::size_t count) const;
    std::int64_t Size() const; // −1 on failure
    [[nodiscard]] bool Truncate(std::int64_t size) const;
    bool Close(); // false when the close reported an error (a delayed write failure)

private:
    int fd_ = -1;
};

} // namespace visagist
