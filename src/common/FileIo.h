// Reading and writing files: positioned reads and writes that finish what they start, the one
// atomic file writer, whole-file reads and folder helpers. Failures carry a reason (IoError),
// the errno behind it and the path, so that each window and the command-line tool can say it in
// the user's language.
#pragma once

#include "common/TemporaryFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

enum class IoError {
    None,
    NotFound,     // the file or a folder on its path is missing
    NoPermission, // access denied
    ReadOnly,     // the file system is mounted read-only
    NoSpace,      // the disk or the quota is full
    NotAFile,     // a folder, a device or a pipe where a regular file was wanted
    TooLarge,     // larger than the caller's limit
    Truncated,    // the file ended before the bytes asked for
    Exists,       // the name was taken (a write that must not replace)
    Other,        // any other system error: see ErrorNumber
};

struct [[nodiscard]] IoResult {
    IoError Error = IoError::None;
    int ErrorNumber = 0; // the system's error number behind Error, 0 when none
    std::string Path;    // the file the failure concerns

    bool Ok() const { return Error == IoError::None; }
    static IoResult Success() { return {}; }
    // The reason of the current errno for the path (ENOENT → NotFound, EROFS → ReadOnly, …).
    static IoResult FromErrno(int error, std::string path);
    static IoResult Failed(IoError error, std::string path) { return {error, 0, std::move(path)}; }
};

IoError IoErrorFromErrno(int error);

// English text of a failure: "cannot write /x/y: the file system is read-only".
// what is the verb phrase ("cannot write"); the command-line tool's text.
std::string IoErrorText(IoError error);
std::string DescribeIoFailure(const IoResult& result, const std::string& what);

// Reads exactly count bytes at position, retrying interrupted and partial reads. False when the
// file ends first (errno is then 0) or a read fails (errno kept).
bool PreadAll(int fd, void* buffer, std::size_t count, std::int64_t position);
// Reads what there is, up to count bytes: the number read (a failure ends the count).
std::size_t PreadUpTo(int fd, void* buffer, std::size_t count, std::int64_t position);
// Writes exactly count bytes at position, retrying interrupted and partial writes. False with
// errno set when a write fails (EIO for a write that made no progress).
[[nodiscard]] bool PwriteAll(int fd, const void* buffer, std::size_t count, std::int64_t position);
// Appends at the descriptor's current position, with the same retries.
[[nodiscard]] bool WriteAll(int fd, const void* buffer, std::size_t count);

// The whole regular file, refused when larger than maxBytes.
IoResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::uint64_t maxBytes = std::uint64_t(1) << 30);

// A new file written under a temporary name in the target's folder and put in place by Commit:
// synced, renamed, and the folder synced, so a crash or a failure leaves either the old file or
// the new one, never a mixture. Destroyed without Commit, the temporary file goes.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside path. The new file takes the old one's permissions
    // when there is one, else mode (narrowed by the umask).
    IoResult Open(const std::string& path, unsigned mode = 0644);
    // The same under a fixed temporary name (one a later run recognises as a left-over): an
    // existing file of that name is removed first, never followed if it is a link.
    IoResult OpenNamed(const std::string& path, const std::string& temporaryPath,
                       unsigned mode = 0644);
    int Descriptor() const { return fd_; }
    const std::string& TemporaryPath() const { return tempPath_; }
    const std::string& TargetPath() const { return path_; }

    IoResult Write(const void* data, std::size_t size); // appends
    // Syncs and closes the temporary file (Commit does it when not done): a failure here is a
    // failed write, one in Commit after it a failed replacement.
    IoResult Flush();
    // Replaces any file of the target's name.
    IoResult Commit();
    // The same without syncing the folder: for many files put into one folder, whose caller
    // syncs it once after the last (SyncFolder).
    IoResult CommitLeavingFolderUnsynced();
    // Gives the target name only if nobody holds it: Exists (and nothing changed) otherwise.
    IoResult CommitNew();
    void Abandon(); // removes the temporary file

private:
    IoResult Finish(bool replace, bool syncFolder = true);
    void KeepPermissions(unsigned mode);

    int fd_ = -1;
    std::string path_;
    std::string tempPath_;
    TemporaryHold hold_; // tells a later run that the temporary file is not abandoned
};

// A file and its companion as one unit (a JPEG and its alpha side file): both are synced, then
// the companion is put in place and the file last, so that whatever stops the program, the new
// file never stands beside an old companion or none. Should the file's rename fail after all,
// the companion's old contents go back under its name (or the new one goes when there was none).
IoResult CommitPair(AtomicFile& companion, AtomicFile& file, bool syncFolder = true);
// Tests stop the program at each step of CommitPair that changes a name.
using PairCommitHook = void (*)();
void SetPairCommitHook(PairCommitHook hook);

// Whole-file writes through AtomicFile.
IoResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                             unsigned mode = 0644);
inline IoResult WriteFileAtomically(const std::string& path,
                                    const std::vector<std::uint8_t>& bytes) {
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

// Folders. Paths use '/'; a folder path may end with '/' or not.
std::string FolderOf(const std::string& path);   // the folder part, ending with '/' ("" for a name)
std::string FileNameOf(const std::string& path); // the part after the last '/'
// folder + '/' + name, with exactly one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// Creates the folder (its parent must exist); an existing folder is success.
IoResult EnsureFolder(const std::string& folder);
// Makes the folder's entries (a rename, a new name) durable.
IoResult SyncFolder(const std::string& folder);
// Flushes a file's contents to the disk.
IoResult SyncFile(const std::string& path);

} // namespace visagist
