/*
 * Owns one file descriptor and moves bytes at explicit positions, so no call depends on where an
 * earlier one stopped. ReadAt is the all-or-nothing form of ReadUpTo. After Close, reads, writes
 * and resizes fail without a system call. The store functions put the low byte first on any
 * machine.
 */
#include "game/FileHandle.h"

#include "game/Container.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

FileHandle::FileHandle(const std::string& path, std::uint8_t mode)
    : fd_(OpenGameFile(path, mode)) {}

FileHandle::~FileHandle() { Close(); }

bool FileHandle::Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    // Cleared even when close fails, so the destructor cannot close a number that another file may
    // have by then.
    fd_ = -1;
    return result == 0;
}

bool FileHandle::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    return fd_ >= 0 && position >= 0 && ReadUpTo(position, buffer, count) == count;
}

std::size_t FileHandle::ReadUpTo(std::int64_t position, void* buffer, std::size_t count) const {
    if (fd_ < 0 || position < 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) and a read error both end the loop; the caller sees only a short count.
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

bool FileHandle::WriteAt(std::int64_t position, const void* buffer, std::size_t count) const {
    if (fd_ < 0 || position < 0) return false;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, in + done, count - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        // Earlier rounds may have written already, so false can leave part of the bytes in the
        // file.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::int64_t FileHandle::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool FileHandle::Truncate(std::int64_t size) const {
    return fd_ >= 0 && ::ftruncate(fd_, off_t(size)) == 0;
}

void StoreLE32(std::uint8_t* bytes, std::uint32_t value) {
    // 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = std::uint8_t(value >> (8 * i));
}

void StoreLE16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = std::uint8_t(value);
    bytes[1] = std::uint8_t(value >> 8);
}

} // namespace visagist
