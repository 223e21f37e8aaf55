/*
 * Reads whole files and byte ranges, writes files so that a target name changes only once its new
 * bytes are synced, and turns errno values into reasons with text. An AtomicFile goes through Open
 * or OpenNamed, then Write calls, then a commit, and each commit ends in Finish; Flush may come
 * earlier and leaves only the name to change. Its state lies in fd_ and tempPath_: both set while
 * writing, only tempPath_ after Flush, neither when idle. CommitPair builds on this to place two
 * files in a fixed order. ReadWholeFile looks its path up without regard to case, while the
 * writers take theirs exactly as given.
 */
#include "common/FileIo.h"

#include "common/FileHandle.h"
#include "common/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

// ENOTDIR joins ENOENT because a plain file in the middle of a path also means the target cannot
// be there, and a used-up quota counts as a full disk. What falls to Other keeps its detail only
// in the errno that FromErrno stores beside the reason.
IoError IoErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return IoError::None;
    case ENOENT:
    case ENOTDIR:
        return IoError::NotFound;
    case EACCES:
    case EPERM:
        return IoError::NoPermission;
    case EROFS:
        return IoError::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return IoError::NoSpace;
    case EISDIR:
        return IoError::NotAFile;
    case EFBIG:
        return IoError::TooLarge;
    case EEXIST:
        return IoError::Exists;
    default:
        return IoError::Other;
    }
}

IoResult IoResult::FromErrno(int error, std::string path) {
    IoResult result{IoErrorFromErrno(error), error, std::move(path)};
    // PreadUpTo sets errno to 0 at the end of a file, so a failure passed on with 0 would
    // otherwise read as success. With this line FromErrno never returns an Ok result.
    if (result.Error == IoError::None) result.Error = IoError::Truncated; // a short read
    return result;
}

std::string IoErrorText(IoError error) {
    switch (error) {
    case IoError::None:
        return "no error";
    case IoError::NotFound:
        return "no such file or folder";
    case IoError::NoPermission:
        return "permission denied";
    case IoError::ReadOnly:
        return "the file system is read-only";
    case IoError::NoSpace:
        return "no space left on the disk";
    case IoError::NotAFile:
        return "not a regular file";
    case IoError::TooLarge:
        return "the file is too large";
    case IoError::Truncated:
        return "the file is shorter than expected";
    case IoError::Exists:
        return "the file already exists";
    case IoError::Other:
        return "input/output error";
    }
    // Reached only for a value outside the enum; the switch has no default, so a compiler that
    // checks enum switches can point out a reason added without a text.
    return "unknown error";
}

std::string DescribeIoFailure(const IoResult& result, const std::string& what) {
    // The named reasons keep their fixed English text whatever errno lay behind them; only Other
    // needs the system's own words. A result from Failed carries 0 and so has no system text to
    // give.
    std::string reason = result.Error == IoError::Other && result.ErrorNumber != 0
                             ? std::string(std::strerror(result.ErrorNumber))
                             : IoErrorText(result.Error);
    return what + " " + result.Path + ": " + reason;
}

std::size_t PreadUpTo(int fd, void* buffer, std::size_t count, std::int64_t position) {
    // Returns without touching errno, so a caller that needs a reason must check these arguments
    // itself, as PreadAll does.
    if (fd < 0 || position < 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Each round asks for the remainder only: with 100 bytes wanted at position 10 and 60
        // already read, the next call asks for 40 bytes at 70. pread leaves the descriptor's own
        // offset alone.
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // pread sets no errno at the end of a file, so a stale value is cleared here; that is
            // how a caller tells a short file from a failed read.
            if (n == 0) errno = 0;
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

bool PreadAll(int fd, void* buffer, std::size_t count, std::int64_t position) {
    if (fd < 0 || position < 0) {
        errno = EBADF;
        return false;
    }
    return PreadUpTo(fd, buffer, count, position) == count;
}

// Writes every byte, at position or (position < 0) at the current offset, retrying interrupted
// and partial writes.
static bool WriteEvery(int fd, const void* buffer, std::size_t count, std::int64_t position) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = position < 0
                              ? ::write(fd, in + done, count - done)
                              : ::pwrite(fd, in + done, count - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno and could repeat for ever, so it ends the
            // loop as an I/O error.
            if (n == 0) errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool PwriteAll(int fd, const void* buffer, std::size_t count, std::int64_t position) {
    // A negative position must be stopped here, since WriteEvery would take it as a request to
    // write at the current offset.
    if (fd < 0 || position < 0) {
        errno = EBADF;
        return false;
    }
    return WriteEvery(fd, buffer, count, position);
}

bool WriteAll(int fd, const void* buffer, std::size_t count) {
    return WriteEvery(fd, buffer, count, -1);
}

IoResult ReadWholeFile(const std::string& rawPath, std::vector<std::uint8_t>& bytes,
                       std::uint64_t maxBytes) {
    bytes.clear();
    const std::string path = ResolveCaseInsensitive(rawPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IoResult::FromErrno(errno, path);
    struct stat st;
    IoResult result;
    // Type and size come from the open descriptor, not the path, so they belong to the very file
    // that is read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        result = IoResult::FromErrno(errno, path);
    else if (!S_ISREG(st.st_mode))
        result = IoResult::Failed(IoError::NotAFile, path);
    else if (std::uint64_t(st.st_size) > maxBytes)
        result = IoResult::Failed(IoError::TooLarge, path);
    if (!result.Ok()) {
        ::close(fd);
        return result;
    }
    bytes.resize(std::size_t(st.st_size));
    // A file that shrinks while we read it gives no content rather than a shorter one.
    if (!PreadAll(fd, bytes.data(), bytes.size(), 0)) {
        result = IoResult::FromErrno(errno, path);
        bytes.clear();
    }
    ::close(fd);
    return result;
}

AtomicFile::~AtomicFile() {
    Abandon();
}

IoResult AtomicFile::Open(const std::string& path, unsigned mode) {
    // An object can be opened again; a temporary file left from an earlier, uncommitted use is
    // removed first.
    Abandon();
    path_ = path;
    tempPath_ = path + ".XXXXXX";
    // mkostemp overwrites the six X characters in place, so tempPath_ afterwards holds the real
    // name. The file lies beside the target because rename and link do not work across file
    // systems.
    fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        tempPath_.clear();
        return IoResult::FromErrno(error, path);
    }
    hold_.Take(fd_, tempPath_);
    KeepPermissions(mode);
    return IoResult::Success();
}

IoResult AtomicFile::OpenNamed(const std::string& path, const std::string& temporaryPath,
                               unsigned mode) {
    Abandon();
    path_ = path;
    if (::unlink(temporaryPath.c_str()) != 0 && errno != ENOENT)
        return IoResult::FromErrno(errno, temporaryPath);
    // O_EXCL makes the open fail if the name has come back since the unlink, so the bytes go into
    // a file created by this call.
    fd_ = ::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return IoResult::FromErrno(errno, temporaryPath);
    // Set only after the open succeeded: otherwise Abandon could delete a file that this object
    // did not create.
    tempPath_ = temporaryPath;
    hold_.Take(fd_, tempPath_);
    KeepPermissions(mode);
    return IoResult::Success();
}

// The old file's permissions when there is one, else mode under the umask (mkstemp gives 0600).
void AtomicFile::KeepPermissions(unsigned mode) {
    struct stat old;
    if (::stat(path_.c_str(), &old) == 0) {
        ::fchmod(fd_, old.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is put back straight away. fchmod
        // ignores the umask, hence the masking by hand: mode 0644 under umask 027 becomes 0640.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, mode_t(mode) & ~mask);
    }
}

IoResult AtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return IoResult::FromErrno(EBADF, path_);
    // A failed write leaves the temporary file open; Abandon, another Open or the destructor
    // removes it.
    if (!WriteAll(fd_, data, size)) return IoResult::FromErrno(errno, path_);
    return IoResult::Success();
}

IoResult AtomicFile::Commit() {
    return Finish(true);
}
IoResult AtomicFile::CommitLeavingFolderUnsynced() {
    return Finish(true, false);
}
IoResult AtomicFile::CommitNew() {
    return Finish(false);
}

// A failed sync or close abandons the temporary file, so a later commit finds tempPath_ empty and
// fails with EBADF. After success tempPath_ stays, which lets Finish go straight to placing the
// name, while Write refuses with EBADF.
IoResult AtomicFile::Flush() {
    if (fd_ < 0) return IoResult::FromErrno(EBADF, tempPath_);
    if (::fsync(fd_) != 0) {
        const int error = errno;
        Abandon();
        return IoResult::FromErrno(error, path_);
    }
    const int closed = ::close(fd_);
    // Cleared before the result is looked at, since Abandon would otherwise close the same number
    // a second time.
    fd_ = -1;
    if (closed != 0) { // a delayed write failure
        const int error = errno;
        Abandon();
        return IoResult::FromErrno(error, path_);
    }
    return IoResult::Success();
}

IoResult AtomicFile::Finish(bool replace, bool syncFolder) {
    // Nothing was opened, or the file has already been committed or abandoned.
    if (tempPath_.empty()) return IoResult::FromErrno(EBADF, path_);
    if (fd_ >= 0)
        if (auto flushed = Flush(); !flushed.Ok()) return flushed;
    int placed;
    if (replace) {
        placed = ::rename(tempPath_.c_str(), path_.c_str());
    } else {
        // A hard link never replaces; file systems without links get renameat2's guard.
        placed = ::link(tempPath_.c_str(), path_.c_str());
        // EEXIST is final, the name being taken; other errors may only mean that links are not
        // offered, so the rename that refuses to replace gets its turn.
        if (placed != 0 && errno != EEXIST)
            placed =
                ::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // Neither is offered here: check, then rename (a race is left only on such systems).
            struct stat taken;
            // lstat also counts a link with a missing target as a taken name, where stat would
            // report nothing there.
            if (::lstat(path_.c_str(), &taken) == 0)
                errno = EEXIST;
            else
                placed = ::rename(tempPath_.c_str(), path_.c_str());
        }
    }
    // Saved because the unlink in Abandon can overwrite errno.
    const int error = placed == 0 ? 0 : errno;
    Abandon(); // after a link the temporary name still exists
    if (placed != 0) return IoResult::FromErrno(error, path_);
    // Makes the new name itself durable; the file's bytes are already synced either way.
    if (syncFolder) (void)SyncFolder(FolderOf(path_));
    return IoResult::Success();
}

// Each step checks its own field, so this works for an idle, an open and a flushed object, and a
// second call changes nothing.
void AtomicFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    hold_.Forget(); // after the name is gone: a later run never takes a live file as abandoned
}

namespace {

PairCommitHook pairCommitHook = nullptr;

void ChangingPair() {
    if (pairCommitHook) pairCommitHook();
}

} // namespace

void SetPairCommitHook(PairCommitHook hook) {
    pairCommitHook = hook;
}

IoResult CommitPair(AtomicFile& companion, AtomicFile& file, bool syncFolder) {
    // Both files are synced before a name changes, so a full disk or a write error shows up while
    // the old pair is still whole. A file already flushed has no descriptor and is skipped.
    for (AtomicFile* each : {&companion, &file})
        if (each->Descriptor() >= 0)
            if (IoResult flushed = each->Flush(); !flushed.Ok()) return flushed;
    const std::string companionPath = companion.TargetPath();
    // A second name for the old companion, so that it can be put back.
    std::string kept;
    struct stat old {};
    if (::stat(companionPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        kept = companionPath + ".XXXXXX";
        ChangingPair();
        // mkstemp serves to find a free name; its empty file has to go again because link refuses
        // a name that exists. The link shares the old companion's data, so nothing is copied, and
        // that data survives when the new companion takes over the name.
        if (!FileHandle(::mkstemp(kept.data())).IsOpen() || ::unlink(kept.c_str()) != 0 ||
            ::link(companionPath.c_str(), kept.c_str()) != 0)
            return IoResult::FromErrno(errno, companionPath);
    }
    ChangingPair();
    IoResult placed = companion.CommitLeavingFolderUnsynced();
    if (placed.Ok()) {
        ChangingPair();
        placed = file.CommitLeavingFolderUnsynced();
        if (!placed.Ok()) {
            ChangingPair();
            // With an old companion, renaming kept over the name brings it back; without one, the
            // new companion is removed. placed keeps the file's error, so the caller learns why
            // the pair failed.
            if (!kept.empty() ? ::rename(kept.c_str(), companionPath.c_str()) == 0
                              : ::unlink(companionPath.c_str()) == 0)
                kept.clear();
        }
    }
    ChangingPair();
    // Drops the extra name after a success, and also when the companion could not be placed and
    // the old one never left its name.
    if (!kept.empty()) ::unlink(kept.c_str());
    if (syncFolder) {
        (void)SyncFolder(FolderOf(companionPath));
        // A pair split over two folders needs both synced; a shared folder is synced once.
        if (FolderOf(file.TargetPath()) != FolderOf(companionPath))
            (void)SyncFolder(FolderOf(file.TargetPath()));
    }
    return placed;
}

IoResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                             unsigned mode) {
    AtomicFile file;
    // On an early return the destructor of file removes the temporary, and the target stays as it
    // was.
    if (auto opened = file.Open(path, mode); !opened.Ok()) return opened;
    if (auto written = file.Write(data, size); !written.Ok()) return written;
    return file.Commit();
}

// Keeping the slash lets FolderOf and FileNameOf add up to the original path: "a/b.txt" gives "a/"
// and "b.txt", "/x" gives "/" and "x", and "a/b/" has an empty file name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder returns name untouched, so a name with a leading slash stays absolute.
    if (folder.empty()) return name;
    std::string joined = folder;
    // The size check keeps the root's own slash, so "/" and "b" give "/b", while "a//" and "/b"
    // give "a/b".
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/')
        ++start;
    if (joined != "/") joined += '/';
    return joined + name.substr(start);
}

IoResult EnsureFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? IoResult::Success()
                                   : IoResult::Failed(IoError::NotAFile, folder);
    if (::mkdir(folder.c_str(), 0755) == 0) return IoResult::Success();
    // Kept because the stat below may overwrite errno.
    const int error = errno;
    if (error == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return IoResult::Success(); // made by someone else meanwhile
    return IoResult::FromErrno(error, folder);
}

static IoResult SyncOpened(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return IoResult::FromErrno(errno, path);
    // The descriptor is closed even when the sync failed, and the sync's error is then reported
    // ahead of the close's.
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (synced != 0 || closed != 0) return IoResult::FromErrno(synced ? synced : closed, path);
    return IoResult::Success();
}

IoResult SyncFolder(const std::string& folder) {
    // FolderOf returns an empty string for a bare name, which stands for the current folder here.
    return SyncOpened(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

IoResult SyncFile(const std::string& path) {
    return SyncOpened(path, O_RDONLY);
}

} // namespace visagist
