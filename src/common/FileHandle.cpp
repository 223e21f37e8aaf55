/*
 * Wraps one descriptor in positioned reads and writes that name their own offset, so calls share
 * no file position, only fd_, where a negative value means nothing is open.
 */
#include "common/FileHandle.h"

#include "common/FileIo.h"

#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

FileHandle::~FileHandle() {
    // The result is lost here; a writer that must learn of a late error calls Close itself first.
    Close();
}

bool FileHandle::Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    // Forgotten even after a failed close, since the number may already belong to another file.
    fd_ = -1;
    return result == 0;
}

bool FileHandle::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    return fd_ >= 0 && position >= 0 && ReadUpTo(position, buffer, count) == count;
}

std::size_t FileHandle::ReadUpTo(std::int64_t position, void* buffer, std::size_t count) const {
    return PreadUpTo(fd_, buffer, count, position);
}

bool FileHandle::WriteAt(std::int64_t position, const void* buffer, std::size_t count) const {
    return PwriteAll(fd_, buffer, count, position);
}

std::int64_t FileHandle::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool FileHandle::Truncate(std::int64_t size) const {
    return fd_ >= 0 && ::ftruncate(fd_, off_t(size)) == 0;
}

} // namespace visagist
