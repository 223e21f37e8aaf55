/*
 * Rebuilds a container in two passes over the same tables and swaps the copy in with one rename.
 * RebuildResFile first runs the Walker without an output, which checks every table and range and
 * adds up the new size, then runs it again with a NewFile that receives the copy. In both passes
 * newEnd_ gives the planned end of the new file, so positions are known before the data is
 * written, and the second pass compares that plan with what it wrote. Block rows are written as
 * zeros first and patched once each block is in place. The old file is opened for reading only,
 * and the temporary file must be complete and synced before the rename.
 */
#include "game/Rebuild.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace visagist {
namespace {

// Layout in bytes: the file header holds LINK, then the block count at offset 4; 8-byte block rows
// (position, size) follow. An image set has a 32-byte header, 8-byte item rows (position relative
// to the set, size), 12-byte info rows, then the images. With 3 blocks the first block of a new
// file starts at 16 + 3 * 8 = 40.
constexpr std::int64_t FileHeaderSize = 16;
constexpr std::int64_t SetHeaderSize = 32;
constexpr std::int64_t ItemRowSize = 8;
constexpr std::int64_t InfoRowSize = 12;
// Images larger than this get PaddingSize zero bytes after them; an image of exactly 48 bytes gets
// none.
constexpr std::int64_t BlankSize = 48;
constexpr std::int64_t PaddingSize = 4;
// Every position and size the file stores is an unsigned 32-bit number, so the new file must
// stay below 4 GiB.
constexpr std::int64_t MaxNewSize = UINT32_MAX;

constexpr std::size_t CopyBufferSize = std::size_t(4) << 20;
// One chunk is 8192 * 8 = 65536 bytes, so a reader's memory stays bounded however long the table
// is.
constexpr std::size_t RowsPerChunk = 8192;
// Images at least this large are copied inside the kernel instead of through the buffer.
constexpr std::int64_t DirectCopyThreshold = 64 << 10;

// Reads little-endian whatever the host's byte order: 10 27 00 00 (hex) gives 0x2710 = 10000. Each
// byte is widened before its shift, because shifting a promoted int by 24 could reach the sign
// bit.
std::uint32_t U32At(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Keeps the low 32 bits and drops the rest without notice, so callers must pass values that
// CheckNewEnd has already bounded.
void PutU32(std::uint8_t* bytes, std::uint64_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
}

// True only when all n bytes were read; a short file leaves errno at 0.
bool ReadAt(int fd, void* data, std::size_t n, std::int64_t pos) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (n > 0) {
        // pread leaves the descriptor's own offset alone, so the block reader, the item readers
        // and the image copies can share one descriptor and interleave freely. It may return fewer
        // bytes than asked, hence the loop.
        const ssize_t got = ::pread(fd, bytes, n, pos);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = 0;
            return false;
        }
        bytes += got;
        n -= std::size_t(got);
        pos += got;
    }
    return true;
}

bool WriteAt(int fd, const void* data, std::size_t n, std::int64_t pos) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, bytes, n, pos);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that makes no progress sets no errno. EIO is put in its place because
            // ErrnoText takes 0 to mean a short input file.
            if (put == 0) errno = EIO;
            return false;
        }
        bytes += put;
        n -= std::size_t(put);
        pos += put;
    }
    return true;
}

std::string ErrnoText(int error) {
    return error == 0 ? std::string("the file is shorter than expected") : std::strerror(error);
}

struct Failure {
    RebuildError Error;
    std::string Reason;
};

// Consecutive 8-byte rows of a table (block table, item table), read a chunk at a time.
class RowReader {
public:
    // Does not own fd, and does not check the row count against the file size; the callers do that
    // before they construct a reader.
    RowReader(int fd, std::int64_t tablePos, std::int64_t rowCount)
        : fd_(fd), nextPos_(tablePos), left_(rowCount) {}

    // False when the file ends early (it changed since it was checked) or cannot be read.
    bool Next(std::uint32_t& first, std::uint32_t& second) {
        // Both are 0 at the start, so the first call loads a chunk. For 20000 rows the loads are
        // 8192, 8192 and 3616 rows; a call after the last row returns false.
        if (at_ == have_) {
            const std::int64_t rows = std::min<std::int64_t>(left_, RowsPerChunk);
            if (rows <= 0) return false;
            chunk_.resize(std::size_t(rows) * ItemRowSize);
            if (!ReadAt(fd_, chunk_.data(), chunk_.size(), nextPos_)) return false;
            nextPos_ += rows * ItemRowSize;
            left_ -= rows;
            at_ = 0;
            have_ = chunk_.size();
        }
        first = U32At(&chunk_[at_]);
        second = U32At(&chunk_[at_ + 4]);
        at_ += ItemRowSize;
        return true;
    }

private:
    int fd_;
    std::int64_t nextPos_;
    std::int64_t left_;
    std::vector<std::uint8_t> chunk_;
    std::size_t at_ = 0, have_ = 0;
};

// The new file, written front to back through one buffer; large runs bypass it.
class NewFile {
public:
    explicit NewFile(int fd) : fd_(fd) { buffer_.reserve(CopyBufferSize); }

    // Counts buffered bytes too, so it is the logical end of the new file and not what has reached
    // the disk.
    std::int64_t Size() const { return flushedEnd_ + std::int64_t(buffer_.size()); }
    bool ReadFailed() const { return readFailed_; }
    int ErrorNumber() const { return error_; }

    bool Append(const void* data, std::size_t n) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (n > 0) {
            // A full buffer is flushed when more data arrives, not when it fills up, so the last
            // bytes stay in memory until someone calls Flush. There is no flush on destruction;
            // Walker::Run does the final one.
            if (buffer_.size() == CopyBufferSize && !Flush()) return false;
            const std::size_t take = std::min(n, CopyBufferSize - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + take);
            bytes += take;
            n -= take;
        }
        return true;
    }

    bool AppendZeros(std::int64_t n) {
        // Larger runs go out in pieces of this block: 10000 zeros are appended as 4096, 4096 and
        // 1808.
        static const std::uint8_t zeros[4096] = {};
        while (n > 0) {
            const std::size_t take = std::size_t(std::min<std::int64_t>(n, sizeof zeros));
            if (!Append(zeros, take)) return false;
            n -= std::int64_t(take);
        }
        return true;
    }

    // Copies n bytes of the input file from pos to the end of the new file.
    bool CopyFrom(int in, std::int64_t pos, std::int64_t n) {
        if (n >= DirectCopyThreshold && kernelCopy_) {
            // The kernel copy writes straight to the file at flushedEnd_, so bytes still in the
            // buffer must go out first or they would be overwritten and end up out of order.
            if (!Flush()) return false;
            while (n > 0) {
                // The call advances the offsets it is given, so it gets copies; pos, n and
                // flushedEnd_ move by the count it returns, which may be less than requested.
                loff_t from = pos, to = flushedEnd_;
                const ssize_t moved = ::copy_file_range(
                    in, &from, fd_, &to,
                    std::size_t(std::min<std::int64_t>(n, std::int64_t(1) << 30)), 0);
                if (moved < 0 && errno == EINTR) continue;
                if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                                  errno == EINVAL || errno == EBADF)) {
                    // The flag stays off for the rest of this NewFile, so later images do not try
                    // again. pos and n already account for what was moved, and the loop below
                    // carries on from there.
                    kernelCopy_ = false; // not offered between these files: copy through memory
                    break;
                }
                if (moved < 0) return Fail(errno, false);
                if (moved == 0) return Fail(0, true);
                pos += moved;
                n -= moved;
                flushedEnd_ += moved;
            }
        }
        while (n > 0) {
            if (buffer_.size() == CopyBufferSize && !Flush()) return false;
            const std::size_t take = std::size_t(
                std::min<std::int64_t>(n, std::int64_t(CopyBufferSize - buffer_.size())));
            // Reads directly into the tail of the buffer, which saves a second copy. If the read
            // fails, the tail is cut off again so that Size does not count bytes that never
            // arrived.
            const std::size_t at = buffer_.size();
            buffer_.resize(at + take);
            if (!ReadAt(in, buffer_.data() + at, take, pos)) {
                buffer_.resize(at);
                return Fail(errno, true);
            }
            pos += std::int64_t(take);
            n -= std::int64_t(take);
        }
        return true;
    }

    // Overwrites bytes already appended (the block table rows).
    bool Patch(std::int64_t at, const void* data, std::size_t n) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The range must lie below Size(), and it may be on disk, in the buffer or across both.
        // With flushedEnd_ at 100, patching 8 bytes at 96 writes 4 to the file and puts the other
        // 4 at buffer offset 0.
        if (at < flushedEnd_) {
            const std::size_t head = std::size_t(std::min<std::int64_t>(n, flushedEnd_ - at));
            if (!WriteAt(fd_, bytes, head, at)) return Fail(errno, false);
            bytes += head;
            n -= head;
            at += std::int64_t(head);
        }
        if (n > 0) std::memcpy(buffer_.data() + (at - flushedEnd_), bytes, n);
        return true;
    }

    bool Flush() {
        if (buffer_.empty()) return true;
        // On failure the buffer and flushedEnd_ keep their values; the counters move only after
        // the whole buffer is written.
        if (!WriteAt(fd_, buffer_.data(), buffer_.size(), flushedEnd_)) return Fail(errno, false);
        flushedEnd_ += std::int64_t(buffer_.size());
        buffer_.clear();
        return true;
    }

private:
    // Records the error and which file it concerns, and returns false so that callers can fail in
    // a single statement.
    bool Fail(int error, bool reading) {
        error_ = error;
        readFailed_ = reading;
        return false;
    }

    int fd_;
    std::vector<std::uint8_t> buffer_;
    // Bytes before this offset are in the file, and buffer_ holds the ones that follow directly.
    // Each append, copy and patch relies on that.
    std::int64_t flushedEnd_ = 0;
    bool kernelCopy_ = true;
    bool readFailed_ = false;
    int error_ = 0;
};

// One walk over the container. Without a new file it only checks every table and range and
// computes the new size; with one it also writes the copy, checking the same things again.
class Walker {
public:
    Walker(int in, std::int64_t fileSize, const std::string& path)
        : in_(in), fileSize_(fileSize), path_(path) {}

    std::optional<Failure> Run(NewFile* out, const std::string& outPath,
                               const RebuildProgressFn& progress, std::int64_t expectedSize) {
        out_ = out;
        outPath_ = outPath;
        progress_ = &progress;
        expectedSize_ = expectedSize;

        std::uint8_t header[FileHeaderSize];
        if (fileSize_ < 4 || !ReadAt(in_, header, 4, 0) || std::memcmp(header, "LINK", 4) != 0)
            return Failure{RebuildError::NotContainer,
                           path_ + ": not a portrait container (it does not begin with LINK)"};
        // A file that begins with LINK but has fewer than 16 bytes is reported as damaged, not as
        // something other than a container.
        if (fileSize_ < FileHeaderSize || !ReadAt(in_, header, FileHeaderSize, 0))
            return Damaged("the file header is cut short");
        // Held in 64 bits so that the products below cannot wrap: even the largest 32-bit count
        // gives a table of about 34 GB, which the size check then rejects.
        const std::int64_t blockCount = U32At(header + 4);
        if (FileHeaderSize + ItemRowSize * blockCount > fileSize_)
            return Damaged("the block table of " + std::to_string(blockCount) +
                           " blocks runs past the end of the file");

        // Assigned, not added to, so a second Run on the same Walker starts its plan afresh.
        newEnd_ = FileHeaderSize + ItemRowSize * blockCount;
        // This also limits the block count to 536870909, which is why the cast of k to int in the
        // loop loses nothing.
        if (auto failure = CheckNewEnd("the block table")) return failure;
        // The rows are reserved as zeros because an image set's new size is known only once its
        // items have been walked; CopyBlock fills in each row afterwards.
        if (out_ &&
            (!out_->Append(header, FileHeaderSize) || !out_->AppendZeros(ItemRowSize * blockCount)))
            return WriteFailure();

        RowReader blocks(in_, FileHeaderSize, blockCount);
        for (std::int64_t k = 0; k < blockCount; ++k) {
            std::uint32_t position, size;
            if (!blocks.Next(position, size)) return ReadFailure();
            if (auto failure = CopyBlock(int(k), position, size)) return failure;
        }
        if (out_) {
            if (!out_->Flush()) return WriteFailure();
            // The second pass reads all the tables again, so a total that differs from the first
            // pass means the input changed in between.
            if (out_->Size() != expectedSize_) return Changed();
        }
        return std::nullopt;
    }

    std::int64_t NewSize() const { return newEnd_; }

private:
    std::optional<Failure> CopyBlock(int k, std::int64_t position, std::int64_t size) {
        const std::string name = "block " + std::to_string(k);
        const std::int64_t newPosition = newEnd_;
        std::uint8_t head[SetHeaderSize];
        // Clamped because the position comes from the file: in a file of 1000 bytes, position 980
        // leaves 20 bytes to read, and position 1200 leaves none.
        const std::int64_t headSize =
            std::clamp<std::int64_t>(fileSize_ - position, 0, SetHeaderSize);
        if (headSize > 0 && !ReadAt(in_, head, std::size_t(headSize), position))
            return ReadFailure();
        // The content decides the kind of block. For an image set the size in the old block row is
        // not used; CopyImageSet works out a new one.
        const bool imageSet = headSize >= 4 && std::memcmp(head, "LINK", 4) == 0;

        std::int64_t newSize = size;
        if (imageSet) {
            auto failure = CopyImageSet(k, position, head, headSize, newSize);
            if (failure) return failure;
        } else {
            // An empty block may have any position, even one past the end, since nothing is read
            // for it beyond the probe above.
            if (size > 0 && position + size > fileSize_)
                return Damaged(name + " claims " + std::to_string(size) + " bytes at " +
                               std::to_string(position) + ", beyond the end of the file");
            newEnd_ += size;
            if (auto failure = CheckNewEnd(name)) return failure;
            if (out_) {
                if (!out_->CopyFrom(in_, position, size)) return CopyFailure();
                if (!Report(k, 1, false)) return Cancelled();
            }
        }

        if (out_) {
            std::uint8_t row[ItemRowSize];
            PutU32(row, std::uint64_t(newPosition));
            PutU32(row + 4, std::uint64_t(newSize));
            // Row k lies at 16 + 8 * k, so row 3 is at byte 40. By now it may be on disk or still
            // in the buffer; Patch handles both.
            if (!out_->Patch(FileHeaderSize + ItemRowSize * k, row, sizeof row))
                return WriteFailure();
        }
        return std::nullopt;
    }

    // Plans the whole set from its item table, then copies it. Two entries of 48 and 100 bytes:
    // the tables end at 32 + 2 * 20 = 72, the images start at 72 and 120, and the second takes 100
    // + 4 bytes, so setSize is 224. The 4-byte trailer follows, and the next block starts 228
    // bytes after this one.
    std::optional<Failure> CopyImageSet(int k, std::int64_t setPos, const std::uint8_t* head,
                                        std::int64_t headSize, std::int64_t& setSize) {
        const std::string name = "image set " + std::to_string(k);
        if (headSize < SetHeaderSize) return Damaged(name + ": header cut short");
        const std::int64_t entries = U32At(head + 4);
        const std::int64_t itemTable = U32At(head + 8);
        const std::int64_t infoTable = U32At(head + 16);
        // The copy keeps the header and writes the tables where the game keeps them, so a header
        // that points elsewhere would no longer describe its own tables.
        if (itemTable != SetHeaderSize || infoTable != SetHeaderSize + ItemRowSize * entries)
            return Damaged(name + ": its tables are not at the usual positions");
        const std::int64_t tablesEnd = SetHeaderSize + (ItemRowSize + InfoRowSize) * entries;
        if (setPos + tablesEnd > fileSize_)
            return Damaged(name + ": tables of " + std::to_string(entries) +
                           " entries run past the end of the file");

        const std::int64_t setStart = newEnd_;
        newEnd_ += tablesEnd;
        if (auto failure = CheckNewEnd(name)) return failure;
        if (out_ && !out_->Append(head, SetHeaderSize)) return WriteFailure();

        // Item table: every new position follows from the sizes alone.
        {
            RowReader items(in_, setPos + SetHeaderSize, entries);
            for (std::int64_t t = 0; t < entries; ++t) {
                std::uint32_t relative, size;
                if (!items.Next(relative, size)) return ReadFailure();
                // The sum runs from left to right in 64 bits, so a large relative position plus a
                // large size cannot wrap round and pass the check.
                if (setPos + relative + size > fileSize_)
                    return Damaged(name + ": image " + std::to_string(t) +
                                   " lies outside the file");
                const std::int64_t newRelative = newEnd_ - setStart;
                // The padding rule must match the one in the copy loop below, or the positions
                // written here would drift from where the images land. Entries that share bytes in
                // the old file each get their own copy, so a rebuilt file can also come out
                // larger.
                newEnd_ += size + (size > BlankSize ? PaddingSize : 0);
                if (auto failure = CheckNewEnd(name)) return failure;
                if (out_) {
                    std::uint8_t row[ItemRowSize];
                    PutU32(row, std::uint64_t(newRelative));
                    PutU32(row + 4, size);
                    if (!out_->Append(row, sizeof row)) return WriteFailure();
                }
            }
        }
        // Taken before the trailer is added, so the block row describes the set without it, while
        // the next block still starts after it.
        setSize = newEnd_ - setStart;
        newEnd_ += sizeof ImageSetTrailer;
        if (auto failure = CheckNewEnd(name)) return failure;
        if (!out_) return std::nullopt;

        if (!out_->CopyFrom(in_, setPos + SetHeaderSize + ItemRowSize * entries,
                            InfoRowSize * entries))
            return CopyFailure();
        // The item table is read a second time because the old positions are needed now and the
        // first walk did not keep them; memory use thus does not grow with the entry count.
        RowReader items(in_, setPos + SetHeaderSize, entries);
        static const std::uint8_t padding[PaddingSize] = {};
        for (std::int64_t t = 0; t < entries; ++t) {
            std::uint32_t relative, size;
            if (!items.Next(relative, size)) return ReadFailure();
            // The same row passed this check a moment ago, so a failure here means the input
            // changed, not that it is damaged.
            if (setPos + relative + size > fileSize_) return Changed();
            if (!out_->CopyFrom(in_, setPos + relative, size)) return CopyFailure();
            if (size > BlankSize && !out_->Append(padding, PaddingSize)) return WriteFailure();
            if (!Report(k, t + 1, true)) return Cancelled();
        }
        // The item table written above must still describe what was copied.
        if (out_->Size() - setStart != setSize) return Changed();
        if (!out_->Append(ImageSetTrailer, sizeof ImageSetTrailer)) return WriteFailure();
        return std::nullopt;
    }

    std::optional<Failure> CheckNewEnd(const std::string& where) const {
        // Run after each growth of newEnd_, in the first pass as well, so an oversized result is
        // refused before a temporary file exists.
        if (newEnd_ <= MaxNewSize) return std::nullopt;
        return Damaged("the rebuilt file would grow past 4 GiB at " + where +
                       ", so its positions would not fit in 32 bits");
    }

    bool Report(int k, std::int64_t entry, bool imageSet) const {
        // An empty callback means nobody is watching, and the copy goes on.
        if (!*progress_) return true;
        RebuildProgress step;
        step.Block = k + 1;
        step.Entry = entry;
        step.ImageSet = imageSet;
        // Includes bytes still in the buffer, so progress can run slightly ahead of the disk.
        step.BytesWritten = out_->Size();
        step.NewSize = expectedSize_;
        return (*progress_)(step);
    }

    Failure Damaged(const std::string& what) const {
        return {RebuildError::Damaged, path_ + ": damaged container: " + what};
    }
    Failure ReadFailure() const {
        // Takes the reason from errno, so it must be called straight after the failed read, before
        // another call can change it.
        return {RebuildError::WriteFailed, "cannot read " + path_ + ": " + ErrnoText(errno)};
    }
    Failure WriteFailure() const {
        return {RebuildError::WriteFailed,
                "cannot write " + outPath_ + ": " + ErrnoText(out_->ErrorNumber())};
    }
    // CopyFrom touches both files, so the flag it left decides which one the message names.
    Failure CopyFailure() const { return out_->ReadFailed() ? ReadFailure() : WriteFailure(); }
    Failure Changed() const {
        return {RebuildError::WriteFailed, path_ + " changed while it was being rebuilt"};
    }
    Failure Cancelled() const {
        return {RebuildError::Cancelled, "rebuild of " + path_ + " stopped"};
    }

    int in_;
    std::int64_t fileSize_;
    // The path as the caller gave it, used in messages; the descriptor belongs to the resolved
    // target and is not closed here.
    std::string path_;
    NewFile* out_ = nullptr;
    std::string outPath_;
    // Points to the caller's callback, which must outlive the Run that uses it.
    const RebuildProgressFn* progress_ = nullptr;
    std::int64_t expectedSize_ = 0;
    std::int64_t newEnd_ = 0;
};

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    // Hands the descriptor over and leaves -1 behind, so the destructor does not close it again.
    // That matters because the number may by then belong to another file.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string FolderPart(const std::string& path) {
    // Keeps the slash: /a/b/c gives /a/b/, and a bare name gives the current folder.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

RebuildResult Failed(RebuildError error, std::string reason, std::int64_t oldSize = 0) {
    RebuildResult result;
    result.Error = error;
    result.Reason = std::move(reason);
    result.OldSize = oldSize;
    return result;
}

} // namespace

RebuildResult RebuildResFile(const std::string& path, const RebuildProgressFn& progress) {
    // Rebuild the file a link points to, so that the link stays and the new file sits beside it.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return Failed(RebuildError::CannotOpen, "cannot open " + path + ": " + ErrnoText(errno));
    const std::string target = real;
    std::free(real);

    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Failed(RebuildError::CannotOpen, "cannot open " + path + ": " + ErrnoText(errno));
    FileCloser inCloser(in);
    struct stat oldStat {};
    // Checks the open descriptor and not the path, so the type, size and mode belong to the very
    // file that will be read.
    if (::fstat(in, &oldStat) != 0 || !S_ISREG(oldStat.st_mode))
        return Failed(RebuildError::CannotOpen, "cannot open " + path + ": not a regular file");
    const std::int64_t oldSize = oldStat.st_size;

    Walker walker(in, oldSize, path);
    // The checking pass: without an output the progress callback is not called and the expected
    // size is not looked at. A damaged container ends here with nothing created or removed.
    if (auto failure = walker.Run(nullptr, "", progress, 0))
        return Failed(failure->Error, failure->Reason, oldSize);
    const std::int64_t newSize = walker.NewSize();

    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    const std::string tempPath = target + RebuildTempSuffix;
    const std::string folder = FolderPart(target);
    // A left-over temporary file from an interrupted rebuild is ours to replace; unlinking it
    // first also keeps a planted link from redirecting the write.
    if (::unlink(tempPath.c_str()) != 0 && errno != ENOENT)
        return Failed(RebuildError::TempFile,
                      "cannot remove the old " + tempPath + ": " + ErrnoText(errno), oldSize);

    struct statvfs space {};
    // The old file keeps its space until the rename, so the whole new size must fit beside it. If
    // the query itself fails the rebuild goes on, and a full disk then shows up as a write error.
    if (::statvfs(folder.c_str(), &space) == 0) {
        const unsigned long long available =
            (unsigned long long)space.f_bavail * (unsigned long long)space.f_frsize;
        if (available < (unsigned long long)newSize)
            return Failed(RebuildError::NoSpace,
                          "not enough free space beside " + path + ": the new file needs " +
                              std::to_string(newSize) + " bytes, " + std::to_string(available) +
                              " are free",
                          oldSize);
    }

    // O_EXCL makes creation fail if something took the name after the unlink, instead of opening a
    // file that is not ours.
    const int out = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           oldStat.st_mode & 0777);
    if (out < 0)
        return Failed(RebuildError::TempFile, "cannot create " + tempPath + ": " + ErrnoText(errno),
                      oldSize);
    FileCloser outCloser(out);
    auto abandon = [&](RebuildError error, std::string reason) {
        ::close(outCloser.Release());
        ::unlink(tempPath.c_str());
        // Callers build the reason before the call, so the close and unlink here cannot alter the
        // errno it was made from.
        return Failed(error, std::move(reason), oldSize);
    };
    ::fchmod(out, oldStat.st_mode & 07777); // the creation mode was narrowed by the umask

    {
        NewFile newFile(out);
        if (auto failure = walker.Run(&newFile, tempPath, progress, newSize))
            return abandon(failure->Error, failure->Reason);
    }
    // The data must reach the disk before the rename does; otherwise a crash could leave the
    // container's name on an incomplete file.
    if (::fsync(out) != 0)
        return abandon(RebuildError::WriteFailed,
                       "cannot write " + tempPath + ": " + ErrnoText(errno));
    // Some file systems report a delayed write error only on close, so the result counts while the
    // old file is still in place.
    if (::close(outCloser.Release()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failed(RebuildError::WriteFailed,
                      "cannot write " + tempPath + ": " + ErrnoText(error), oldSize);
    }
    ::close(inCloser.Release());

    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno before the message is built.
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failed(RebuildError::ReplaceFailed,
                      "cannot put the new file in place of " + path + ": " + ErrnoText(error),
                      oldSize);
    }
    // Makes the rename itself durable; the new file is already complete either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported: the rename has already happened and the
    // new container is in use.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    RebuildResult result;
    result.OldSize = oldSize;
    result.NewSize = newSize;
    return result;
}

} // namespace visagist
