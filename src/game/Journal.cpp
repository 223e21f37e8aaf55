#include "game/Journal.h"

#include "common/ByteOrder.h"
#include "common/FileIo.h"
#include "common/FileUtil.h"
#include "game/Container.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <numeric>
#include <ranges>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace visagist {
namespace {

// Journal layout, little-endian. Header (64 bytes): "VSGJRNL2", u32 record count, u32 flags
// (bit 0: the enable table existed), u64 container length before the change, u64 its length
// after it, u64 inode of the container, u64 inode of the enable table, u64 the table's length,
// u32 CRC-32 of bytes 0–55, u32 zero.
// Each record: u8 target, three zero bytes, u32 length n, u64 position, u64 digest of the n
// bytes the change writes there, n old bytes, u32 CRC-32 of the record's head and old bytes.
// The journal is synced before the first byte of the files changes, so a record that fails its
// check means the files were never touched. The device number is not kept: the same disk may
// come back under another one after a reboot.
constexpr char Magic[8] = {'V', 'S', 'G', 'J', 'R', 'N', 'L', '2'};
constexpr std::size_t HeaderSize = 64, HeaderCrcAt = 56, RecordHeadSize = 24, RecordTailSize = 4;
constexpr std::uint32_t TableExisted = 1;
// A journal holds at most the old bytes of the two files, with a head and a check per range;
// anything larger is no journal of theirs.
constexpr std::int64_t JournalSlack = std::int64_t(1) << 20;

FileChangeHook changeHook = nullptr;

void Changing() {
    if (changeHook) changeHook();
}

// The CRC-32 of zlib (the PNG and gzip one), continued from crc; libdeflate's is the same sum,
// computed several times faster.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    return std::uint32_t(::libdeflate_crc32(crc, data, size));
}

// What a range holds once the change is written: two independent checks of its bytes.
std::uint64_t Digest(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t adler = ::libdeflate_adler32(1, data, size);
    return (std::uint64_t(Crc32(data, size)) << 32) | adler;
}

std::uint64_t InodeOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return 0;
    return std::uint64_t(st.st_ino);
}

bool Sync(const FileHandle& file) {
    Changing();
    return ::fsync(file.Descriptor()) == 0;
}

// The game's files are opened for writing without following a link at the file or at the
// enable table's folder: a planted link must not lead a write outside the game. The container
// itself may be a link the user made (the rebuild keeps it), checked by its identity instead.
FileHandle OpenEnableTableForWriting(const std::string& tablePath) {
    const std::size_t slash = tablePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : tablePath.substr(0, slash);
    const std::string name = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.IsOpen()) return FileHandle();
    FileHandle file(::openat(dir.Descriptor(), name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    dir.Close();
    errno = error;
    struct stat st {};
    if (file.IsOpen() && (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))) {
        errno = EINVAL;
        return FileHandle();
    }
    return file;
}

FileHandle OpenContainerForWriting(const std::string& containerPath) {
    FileHandle file(::open(containerPath.c_str(), O_RDWR | O_CLOEXEC));
    struct stat st {};
    if (file.IsOpen() && (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))) {
        errno = EINVAL;
        return FileHandle();
    }
    return file;
}

std::int64_t SizeOf(const FileHandle& file) {
    return file.IsOpen() ? file.Size() : 0;
}

// The journal's header at the start of out (HeaderSize bytes); the records follow it.
void StoreJournalHeader(const JournalContents& contents, std::size_t records, std::uint8_t* out) {
    std::memset(out, 0, HeaderSize);
    std::memcpy(out, Magic, 8);
    StoreLE32(out + 8, std::uint32_t(records));
    StoreLE32(out + 12, contents.TableExisted ? TableExisted : 0);
    StoreLE64(out + 16, std::uint64_t(contents.ContainerLength));
    StoreLE64(out + 24, std::uint64_t(contents.ContainerLengthAfter));
    StoreLE64(out + 32, contents.ContainerInode);
    StoreLE64(out + 40, contents.TableInode);
    StoreLE64(out + 48, std::uint64_t(contents.TableLength));
    StoreLE32(out + HeaderCrcAt, Crc32(out, HeaderCrcAt));
}

enum class ReadOutcome { Missing, Read, NotJournal, Failed };

// Reads the journal without blocking (a FIFO planted in its place is no journal) and without
// trusting its size: a file larger than the game's files could make it is no journal either.
ReadOutcome ReadJournal(const std::string& path, std::int64_t sizeLimit,
                        std::vector<std::uint8_t>& bytes, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        if (errno == ENOENT) return ReadOutcome::Missing;
        return errno == ELOOP ? ReadOutcome::NotJournal : ReadOutcome::Failed;
    }
    FileHandle file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < std::int64_t(HeaderSize) || st.st_size > sizeLimit)
        return ReadOutcome::NotJournal;
    char magic[8];
    if (!file.ReadAt(0, magic, 8) || std::memcmp(magic, Magic, 8) != 0)
        return ReadOutcome::NotJournal;
    bytes.resize(std::size_t(st.st_size));
    bytes.resize(file.ReadUpTo(0, bytes.data(), bytes.size()));
    return ReadOutcome::Read;
}

// A container of several names (hard links in several game folders) has no one place beside it
// where every folder finds the journal. While a change through one folder has its journal
// standing, that folder's real path is kept on the container itself, in an extended attribute
// that every name of the file shares, and whoever opens the container through another folder
// rolls the change back through that one first. A file system that keeps no such attributes
// leaves the change as for a container of one name.
constexpr const char* ChangingFolderAttribute = "user.visagist.changing";

bool HasOtherNames(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 1;
}

std::string RealFolder(const std::string& folder) {
    std::string real;
    if (char* path = ::realpath(folder.c_str(), nullptr)) {
        real = path;
        std::free(path);
        if (real.back() != '/') real += '/';
    }
    return real;
}

std::string ChangingFolderOf(int fd) {
    char value[PATH_MAX];
    const ssize_t size = ::fgetxattr(fd, ChangingFolderAttribute, value, sizeof value);
    return size > 0 ? std::string(value, std::size_t(size)) : std::string();
}

// Names the folder on the container, synced before the container's first write.
void MarkChangingFolder(int fd, const std::string& folder) {
    const std::string real = RealFolder(folder);
    if (real.empty()) return;
    Changing();
    if (::fsetxattr(fd, ChangingFolderAttribute, real.data(), real.size(), 0) != 0) return;
    Changing();
    ::fsync(fd);
}

void ClearChangingFolder(int fd) {
    Changing();
    ::fremovexattr(fd, ChangingFolderAttribute);
}

// The folder, other than gameDir, through which a change to the same container file was
// interrupted, or "" when there is none.
std::string FolderChangingThroughOtherName(const std::string& gameDir) {
    const std::string path = ContainerPath(gameDir);
    struct stat mine {};
    if (::stat(path.c_str(), &mine) != 0 || mine.st_nlink < 2) return {};
    FileHandle container = OpenGameFile(path, ModeRead);
    if (!container.IsOpen()) return {};
    const std::string other = ChangingFolderOf(container.Descriptor());
    if (other.empty() || other == RealFolder(gameDir)) return {};
    // Only a folder whose container is this very file.
    struct stat theirs {};
    if (::fstat(container.Descriptor(), &mine) != 0 ||
        ::stat(ContainerPath(other).c_str(), &theirs) != 0 || mine.st_dev != theirs.st_dev ||
        mine.st_ino != theirs.st_ino)
        return {};
    return other;
}

bool RemoveJournal(const std::string& gameDir) {
    Changing();
    const std::string path = JournalPath(gameDir);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    Changing();
    return SyncFolder(FolderOf(path)).Ok();
}

// The files a journal is checked against and written back into.
struct JournalFiles {
    FileHandle Container, Table;
    std::int64_t ContainerSize = -1, TableSize = 0;
};

std::int64_t JournalSizeLimit(std::int64_t containerSize, std::int64_t tableSize) {
    // Each record costs its head and check; a range is at least one byte.
    const std::int64_t bytes = std::max<std::int64_t>(containerSize, 0) + tableSize;
    return std::int64_t(HeaderSize) + bytes * (1 + std::int64_t(RecordHeadSize + RecordTailSize)) +
           JournalSlack;
}

enum class Fit { Applies, Stale, Mismatch };

// Whether the journal describes these files: the same container (its inode, a length between
// the one before the change and the one after it) and every recorded range holding either the
// bytes the change wrote there or the old ones. Only then may the old bytes go back.
Fit Fits(const JournalContents& journal, const JournalFiles& files, bool sameTable,
         std::vector<bool>& rangeChanged) {
    if (InodeOf(files.Container.Descriptor()) != journal.ContainerInode) return Fit::Stale;
    const std::int64_t low = std::min(journal.ContainerLength, journal.ContainerLengthAfter);
    const std::int64_t high = std::max(journal.ContainerLength, journal.ContainerLengthAfter);
    if (files.ContainerSize < low || files.ContainerSize > high) return Fit::Mismatch;
    rangeChanged.assign(journal.Records.size(), false);
    std::vector<std::uint8_t> now;
    for (std::size_t i = 0; i < journal.Records.size(); ++i) {
        const JournalRecord& record = journal.Records[i];
        const bool container = record.Target == ChangeTarget::Container;
        if (!container && !sameTable) continue;
        const FileHandle& file = container ? files.Container : files.Table;
        now.resize(record.Old.size());
        if (!file.ReadAt(record.Position, now.data(), now.size())) return Fit::Mismatch;
        if (now == record.Old) continue;
        if (Digest(now.data(), now.size()) != record.NewDigest) return Fit::Mismatch;
        rangeChanged[i] = true;
    }
    return Fit::Applies;
}

// Writes the old bytes back where the change had written, newest record first, and cuts off
// what was appended.
bool WriteBack(const std::vector<JournalRecord>& records, const std::vector<bool>& rangeChanged,
               std::int64_t containerLength, const FileHandle& container, const FileHandle& table) {
    for (std::size_t i = records.size(); i-- > 0;) {
        const JournalRecord& record = records[i];
        if (!rangeChanged[i]) continue;
        const FileHandle& file = record.Target == ChangeTarget::Container ? container : table;
        Changing();
        if (!file.WriteAt(record.Position, record.Old.data(), record.Old.size())) return false;
    }
    const std::int64_t size = container.Size();
    if (size < 0) return false;
    if (size > containerLength) {
        Changing();
        if (!container.Truncate(containerLength)) return false;
    }
    if (!Sync(container)) return false;
    return !table.IsOpen() || Sync(table);
}

} // namespace

std::optional<JournalContents> ParseJournal(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize || std::memcmp(data, Magic, 8) != 0 ||
        Crc32(data, HeaderCrcAt) != LoadLE32(data + HeaderCrcAt))
        return std::nullopt;
    JournalContents journal;
    const std::uint32_t count = LoadLE32(data + 8);
    journal.TableExisted = (LoadLE32(data + 12) & TableExisted) != 0;
    journal.ContainerLength = std::int64_t(LoadLE64(data + 16));
    journal.ContainerLengthAfter = std::int64_t(LoadLE64(data + 24));
    journal.ContainerInode = LoadLE64(data + 32);
    journal.TableInode = LoadLE64(data + 40);
    journal.TableLength = std::int64_t(LoadLE64(data + 48));
    if (journal.ContainerLength < 0 || journal.ContainerLengthAfter < 0 || journal.TableLength < 0)
        return std::nullopt;
    // Each record needs at least its head and check, so the count cannot exceed what the
    // bytes hold; nothing is reserved before that is known.
    if (std::uint64_t(count) > (size - HeaderSize) / (RecordHeadSize + RecordTailSize))
        return std::nullopt;
    journal.Records.reserve(count);
    std::size_t at = HeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - at < RecordHeadSize + RecordTailSize) return std::nullopt;
        const std::uint8_t* head = data + at;
        const std::uint8_t target = head[0];
        const std::size_t length = LoadLE32(head + 4);
        const std::uint64_t position = LoadLE64(head + 8);
        if (target > 1 || head[1] != 0 || head[2] != 0 || head[3] != 0 ||
            size - at - RecordHeadSize - RecordTailSize < length)
            return std::nullopt;
        // A range lies inside the file as it was before the change: what lies beyond was
        // appended by the change and is cut off, never written back.
        const std::int64_t limit = target == 0 ? journal.ContainerLength : journal.TableLength;
        if (position > std::uint64_t(limit) || length > std::uint64_t(limit) - position)
            return std::nullopt;
        const std::size_t recordSize = RecordHeadSize + length;
        if (Crc32(head, recordSize) != LoadLE32(head + recordSize)) return std::nullopt;
        journal.Records.push_back(
            {ChangeTarget(target), std::int64_t(position), LoadLE64(head + 16),
             std::vector<std::uint8_t>(head + RecordHeadSize, head + recordSize)});
        at += recordSize + RecordTailSize;
    }
    if (at != size) return std::nullopt;
    return journal;
}

void SetFileChangeHook(FileChangeHook hook) {
    changeHook = hook;
}

std::string JournalPath(const std::string& gameDir) {
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Beside the file a linked container leads to, as its lock is: a change made through one
    // game folder is rolled back by whoever opens another that links the same container.
    if (char* real = ::realpath(ContainerPath(folder).c_str(), nullptr)) {
        folder = FolderOf(real);
        std::free(real);
    }
    return folder + JournalFileName;
}

namespace {

struct Examined {
    JournalState State = JournalState::None;
    JournalContents Journal;
    JournalFiles Files;
    bool SameTable = false;
    std::vector<bool> RangeChanged;
    int ErrorNumber = 0;
};

// Reads the journal of the folder and sets it against the files, opened for reading or, to roll
// back, for writing.
Examined Examine(const std::string& gameDir, bool forWriting) {
    Examined examined;
    // Most openings find no journal: they open nothing else.
    struct stat journalStatus {};
    if (::lstat(JournalPath(gameDir).c_str(), &journalStatus) != 0 && errno == ENOENT)
        return examined;
    const auto failed = [&](JournalState state) {
        examined.State = state;
        examined.ErrorNumber = errno;
        return std::move(examined);
    };
    const std::string containerPath = ContainerPath(gameDir);
    examined.Files.Container =
        forWriting ? OpenContainerForWriting(containerPath) : OpenGameFile(containerPath, ModeRead);
    const bool containerMissing = !examined.Files.Container.IsOpen() && errno == ENOENT;
    const int containerError = errno;
    examined.Files.ContainerSize = SizeOf(examined.Files.Container);
    const std::string tablePath = EnableTablePath(gameDir);
    examined.Files.Table =
        forWriting ? OpenEnableTableForWriting(tablePath) : OpenGameFile(tablePath, ModeRead);
    examined.Files.TableSize = SizeOf(examined.Files.Table);
    if (examined.Files.ContainerSize < 0 || examined.Files.TableSize < 0)
        return failed(JournalState::Unreadable);

    std::vector<std::uint8_t> bytes;
    const std::int64_t limit =
        JournalSizeLimit(examined.Files.ContainerSize, examined.Files.TableSize);
    switch (ReadJournal(JournalPath(gameDir), limit, bytes, examined.ErrorNumber)) {
    case ReadOutcome::Missing:
        return examined;
    case ReadOutcome::Failed:
        examined.State = JournalState::Unreadable;
        return examined;
    case ReadOutcome::NotJournal:
        examined.State = JournalState::Torn;
        return examined;
    case ReadOutcome::Read:
        break;
    }
    std::optional<JournalContents> journal = ParseJournal(bytes.data(), bytes.size());
    if (!journal) {
        examined.State = JournalState::Torn;
        return examined;
    }
    examined.Journal = std::move(*journal);
    if (containerMissing) {
        examined.State = JournalState::Stale;
        return examined;
    }
    if (!examined.Files.Container.IsOpen()) {
        errno = containerError;
        return failed(JournalState::Unreadable);
    }
    // The enable table's old bytes go back only into the table they came from: one that was
    // removed or replaced since is left as it is, and the container is rolled back all the same.
    examined.SameTable = examined.Journal.TableExisted && examined.Files.Table.IsOpen() &&
                         InodeOf(examined.Files.Table.Descriptor()) == examined.Journal.TableInode;
    switch (Fits(examined.Journal, examined.Files, examined.SameTable, examined.RangeChanged)) {
    case Fit::Stale:
        examined.State = JournalState::Stale;
        break;
    case Fit::Mismatch:
        examined.State = JournalState::Mismatch;
        break;
    case Fit::Applies:
        examined.State = JournalState::Pending;
        break;
    }
    return examined;
}

} // namespace

JournalInspection InspectJournal(const std::string& gameDir) {
    const Examined examined = Examine(gameDir, false);
    JournalInspection inspection;
    inspection.State = examined.State;
    inspection.ErrorNumber = examined.ErrorNumber;
    if (examined.State != JournalState::Pending) return inspection;
    for (std::size_t i = 0; i < examined.Journal.Records.size(); ++i) {
        if (!examined.RangeChanged[i]) continue;
        ++inspection.Ranges;
        inspection.Bytes += std::int64_t(examined.Journal.Records[i].Old.size());
    }
    inspection.CutBytes =
        std::max<std::int64_t>(examined.Files.ContainerSize - examined.Journal.ContainerLength, 0);
    return inspection;
}

RecoveryResult RollBackInterruptedChange(const std::string& gameDir) {
    RecoveryResult result;
    Examined examined = Examine(gameDir, true);
    const auto removed = [&](RecoveryOutcome outcome) {
        result.Outcome = RemoveJournal(gameDir) ? outcome : RecoveryOutcome::Failed;
        if (result.Outcome == RecoveryOutcome::Failed) result.ErrorNumber = errno;
        return result;
    };
    switch (examined.State) {
    case JournalState::None:
        return result;
    case JournalState::Torn:
        return removed(RecoveryOutcome::TornRemoved);
    case JournalState::Stale:
        return removed(RecoveryOutcome::StaleRemoved);
    case JournalState::Mismatch:
        // The files changed since in a way the journal cannot account for: writing its old
        // bytes back would damage them. It stays, and every opening reports it.
        result.Outcome = RecoveryOutcome::Mismatch;
        return result;
    case JournalState::Unreadable:
        result.Outcome = RecoveryOutcome::Failed;
        result.ErrorNumber = examined.ErrorNumber;
        return result;
    case JournalState::Pending:
        break;
    }
    const FileHandle noTable;
    if (!WriteBack(examined.Journal.Records, examined.RangeChanged,
                   examined.Journal.ContainerLength, examined.Files.Container,
                   examined.SameTable ? examined.Files.Table : noTable)) {
        result.Outcome = RecoveryOutcome::Failed;
        result.ErrorNumber = errno;
        return result;
    }
    result.Ranges =
        std::size_t(std::count(examined.RangeChanged.begin(), examined.RangeChanged.end(), true));
    result = removed(RecoveryOutcome::RolledBack);
    const int container = examined.Files.Container.Descriptor();
    if (result.Ok() && examined.Files.Container.IsOpen() && HasOtherNames(container) &&
        ChangingFolderOf(container) == RealFolder(gameDir))
        ClearChangingFolder(container);
    return result;
}

ChangeResult LockFailureOf(const WriteLock& lock) {
    return {lock.Error() == LockError::Busy ? ChangeError::Busy : ChangeError::LockFailed,
            lock.ErrorNumber(), lock.LockPath()};
}

namespace {

ReadingRecovery RollBackFolderBeforeReading(const std::string& folder,
                                            std::chrono::milliseconds wait);

// A change through another name of the container, interrupted, rolled back through its folder.
ReadingRecovery RollBackThroughOtherName(const std::string& folder,
                                         std::chrono::milliseconds wait) {
    const std::string other = FolderChangingThroughOtherName(folder);
    return other.empty() ? ReadingRecovery{} : RollBackFolderBeforeReading(other, wait);
}

} // namespace

ReadingRecovery RollBackBeforeReading(const std::string& gameDir, std::chrono::milliseconds wait) {
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const ReadingRecovery throughOther = RollBackThroughOtherName(folder, wait);
    if (throughOther.HalfDone()) return throughOther;
    ReadingRecovery reading = RollBackFolderBeforeReading(folder, wait);
    if (reading.Recovery.Outcome == RecoveryOutcome::NoJournal && reading.Failure.Ok())
        reading.Recovery = throughOther.Recovery;
    return reading;
}

namespace {

ReadingRecovery RollBackFolderBeforeReading(const std::string& folder,
                                            std::chrono::milliseconds wait) {
    ReadingRecovery reading;
    // Reads write nothing unless a change was interrupted: a journal cut short or left by an
    // earlier file leaves the files as they were, and waits for the next change to remove it.
    const JournalState state = InspectJournal(folder).State;
    if (state == JournalState::None || state == JournalState::Torn || state == JournalState::Stale)
        return reading;
    const WriteLock lock = WriteLock::Acquire(folder, wait);
    if (!lock.Held()) {
        reading.Failure = LockFailureOf(lock);
        return reading;
    }
    reading.Recovery = RollBackInterruptedChange(folder);
    if (reading.Recovery.Outcome == RecoveryOutcome::Mismatch)
        reading.Failure = {ChangeError::JournalMismatch, 0, JournalPath(folder)};
    else if (!reading.Recovery.Ok())
        reading.Failure = {ChangeError::RecoveryFailed, reading.Recovery.ErrorNumber,
                           JournalPath(folder)};
    return reading;
}

} // namespace

GameChange GameChange::Open(const std::string& gameDir, std::chrono::milliseconds wait) {
    GameChange change;
    change.gameDir_ = gameDir;
    if (!change.gameDir_.empty() && change.gameDir_.back() != '/') change.gameDir_ += '/';
    // Before this folder's lock is taken: the rollback through the other folder takes the
    // container's lock, which this process would then hold already.
    const ReadingRecovery throughOther = RollBackThroughOtherName(change.gameDir_, wait);
    if (throughOther.HalfDone()) {
        change.status_ = throughOther.Failure;
        return change;
    }
    change.lock_ = WriteLock::Acquire(change.gameDir_, wait);
    if (!change.lock_.Held()) {
        change.status_ = LockFailureOf(change.lock_);
        return change;
    }
    change.recovery_ = RollBackInterruptedChange(change.gameDir_);
    if (change.recovery_.Outcome == RecoveryOutcome::NoJournal)
        change.recovery_ = throughOther.Recovery;
    if (change.recovery_.Outcome == RecoveryOutcome::Mismatch) {
        change.status_ = {ChangeError::JournalMismatch, 0, JournalPath(change.gameDir_)};
        return change;
    }
    if (!change.recovery_.Ok()) {
        change.status_ = {ChangeError::RecoveryFailed, change.recovery_.ErrorNumber,
                          JournalPath(change.gameDir_)};
        return change;
    }
    change.containerPath_ = ::visagist::ContainerPath(change.gameDir_);
    change.tablePath_ = ::visagist::EnableTablePath(change.gameDir_);
    change.container_ = OpenContainerForWriting(change.containerPath_);
    change.containerSize_ = change.container_.Size();
    if (!change.container_.IsOpen() || change.containerSize_ < 0) {
        change.status_ = {ChangeError::CannotOpen, errno, change.containerPath_};
        return change;
    }
    if (FileExists(change.tablePath_)) {
        change.table_ = OpenEnableTableForWriting(change.tablePath_);
        change.tableSize_ = change.table_.Size();
        if (!change.table_.IsOpen() || change.tableSize_ < 0) {
            change.status_ = {ChangeError::CannotOpen, errno, change.tablePath_};
            return change;
        }
    }
    return change;
}

std::int64_t GameChange::Length(ChangeTarget target) const {
    std::int64_t length = target == ChangeTarget::Container ? containerSize_ : tableSize_;
    for (const QueuedWrite& write : writes_)
        if (write.Target == target)
            length = std::max(length, write.Position + std::int64_t(write.Bytes.size()));
    return length;
}

bool GameChange::ReadAt(ChangeTarget target, std::int64_t position, void* buffer,
                        std::size_t count) const {
    if (position < 0 || !File(target).IsOpen() || position + std::int64_t(count) > Length(target))
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::int64_t end = position + std::int64_t(count);
    // Bytes a queued write covers whole (an image the change writes) need no read of the file:
    // the last write that covers them, and those queued after it, give them.
    auto covering = std::find_if(writes_.rbegin(), writes_.rend(), [&](const QueuedWrite& write) {
        return write.Target == target && write.Position <= position &&
               write.Position + std::int64_t(write.Bytes.size()) >= end;
    });
    auto overlaid = writes_.begin();
    if (covering != writes_.rend()) {
        overlaid = covering.base(); // the writes after the covering one
        std::memcpy(out, covering->Bytes.data() + (position - covering->Position), count);
    } else {
        const std::int64_t onDisk = target == ChangeTarget::Container ? containerSize_ : tableSize_;
        const std::int64_t fromDisk = std::clamp<std::int64_t>(onDisk - position, 0, count);
        if (fromDisk > 0 && !File(target).ReadAt(position, out, std::size_t(fromDisk)))
            return false;
        std::fill(out + fromDisk, out + count, 0);
    }
    for (const QueuedWrite& write : std::ranges::subrange(overlaid, writes_.end())) {
        if (write.Target != target) continue;
        const std::int64_t from = std::max(position, write.Position);
        const std::int64_t to = std::min(end, write.Position + std::int64_t(write.Bytes.size()));
        if (from < to)
            std::memcpy(out + (from - position), write.Bytes.data() + (from - write.Position),
                        std::size_t(to - from));
    }
    return true;
}

void GameChange::Write(ChangeTarget target, std::int64_t position, const void* data,
                       std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> buffer = TakeBuffer(count);
    buffer.assign(bytes, bytes + count);
    writes_.push_back({target, position, std::move(buffer)});
    queuedBytes_ += count;
}

namespace {
// Only buffers of images are kept, up to about two groups of them.
constexpr std::size_t SmallestKeptBuffer = std::size_t(16) << 10;
constexpr std::size_t MostKeptBytes = 2 * GroupCommitBytes;
} // namespace

std::vector<std::uint8_t> GameChange::TakeBuffer(std::size_t count) {
    if (count < SmallestKeptBuffer) return {};
    std::size_t best = spareBuffers_.size();
    for (std::size_t i = 0; i < spareBuffers_.size(); ++i) {
        const std::size_t have = spareBuffers_[i].capacity();
        if (have >= count &&
            (best == spareBuffers_.size() || have < spareBuffers_[best].capacity()))
            best = i;
    }
    if (best == spareBuffers_.size()) return {};
    std::vector<std::uint8_t> buffer = std::move(spareBuffers_[best]);
    spareBuffers_[best] = std::move(spareBuffers_.back());
    spareBuffers_.pop_back();
    spareBytes_ -= buffer.capacity();
    return buffer;
}

void GameChange::KeepBuffer(std::vector<std::uint8_t>&& buffer) {
    if (buffer.capacity() < SmallestKeptBuffer || spareBytes_ + buffer.capacity() > MostKeptBytes)
        return;
    spareBytes_ += buffer.capacity();
    spareBuffers_.push_back(std::move(buffer));
}

std::int64_t GameChange::Append(const void* data, std::size_t count) {
    const std::int64_t position = Length(ChangeTarget::Container);
    Write(ChangeTarget::Container, position, data, count);
    return position;
}

void GameChange::Discard() {
    DropWritesAfter(0);
}

void GameChange::DropWritesAfter(std::size_t count) {
    while (writes_.size() > count) {
        queuedBytes_ -= writes_.back().Bytes.size();
        KeepBuffer(std::move(writes_.back().Bytes));
        writes_.pop_back();
    }
}

ChangeResult GameChange::CommitIfLarge(std::size_t groupBytes) {
    if (queuedBytes_ < groupBytes) return {};
    return Commit();
}

std::vector<GameChange::MergedWrite> GameChange::MergedWrites() {
    // Queued writes that overlap or touch are joined into one range holding what the last of
    // them leaves there, so that each range is written by one call and holds, after a kill,
    // either its old bytes or its new ones. A range of one write is written from the queue.
    std::vector<std::size_t> order(writes_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const QueuedWrite &x = writes_[a], &y = writes_[b];
        return std::pair(x.Target, x.Position) < std::pair(y.Target, y.Position);
    });
    std::vector<MergedWrite> merged;
    std::vector<std::vector<std::size_t>> members;
    for (const std::size_t index : order) {
        const QueuedWrite& write = writes_[index];
        const std::int64_t end = write.Position + std::int64_t(write.Bytes.size());
        if (!merged.empty() && merged.back().Target == write.Target &&
            write.Position <= merged.back().End) {
            merged.back().End = std::max(merged.back().End, end);
            members.back().push_back(index);
        } else {
            merged.push_back({write.Target, write.Position, end, write.Bytes.data()});
            members.push_back({index});
        }
    }
    std::size_t joined = 0;
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (members[i].size() > 1) joined += std::size_t(merged[i].End - merged[i].Position);
    mergedBytes_.resize(joined);
    std::uint8_t* out = mergedBytes_.data();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (members[i].size() == 1) continue;
        MergedWrite& range = merged[i];
        std::sort(members[i].begin(), members[i].end()); // in the order they were queued
        for (const std::size_t index : members[i]) {
            const QueuedWrite& write = writes_[index];
            if (!write.Bytes.empty())
                std::memcpy(out + (write.Position - range.Position), write.Bytes.data(),
                            write.Bytes.size());
        }
        range.Data = out;
        out += range.End - range.Position;
    }
    return merged;
}

ChangeResult GameChange::Commit() {
    if (!Ok()) return status_;
    if (writes_.empty()) return {};
    const std::string journalPath = JournalPath(gameDir_);
    const auto fail = [&](ChangeError error, const std::string& path) {
        const ChangeResult result{error, errno, path};
        Discard();
        return result;
    };
    const auto pathOf = [&](ChangeTarget target) -> const std::string& {
        return target == ChangeTarget::Container ? containerPath_ : tablePath_;
    };

    for (const QueuedWrite& write : writes_) {
        if (write.Position < 0 || !File(write.Target).IsOpen()) {
            errno = EINVAL;
            return fail(ChangeError::WriteFailed, pathOf(write.Target));
        }
    }
    const std::vector<MergedWrite> ranges = MergedWrites();

    // The old bytes of every range inside the files as they are now, with a digest of what the
    // change writes there; appended bytes need no saving, the rollback cuts the container back
    // to its length. They are read straight into the journal's bytes, whose memory is kept from
    // one commit of a batch to the next.
    JournalContents journal;
    journal.TableExisted = table_.IsOpen();
    journal.ContainerLength = containerSize_;
    journal.ContainerLengthAfter = Length(ChangeTarget::Container);
    journal.ContainerInode = InodeOf(container_.Descriptor());
    journal.TableInode = InodeOf(table_.Descriptor());
    journal.TableLength = tableSize_;
    bool tableWritten = false;
    const auto savedBytes = [&](const MergedWrite& range) {
        const std::int64_t onDisk =
            range.Target == ChangeTarget::Container ? containerSize_ : tableSize_;
        return std::max<std::int64_t>(std::min(onDisk, range.End) - range.Position, 0);
    };
    std::size_t size = HeaderSize, records = 0;
    for (const MergedWrite& range : ranges) {
        if (range.Target == ChangeTarget::EnableTable) tableWritten = true;
        if (const std::int64_t saved = savedBytes(range); saved > 0) {
            size += RecordHeadSize + std::size_t(saved) + RecordTailSize;
            ++records;
        }
    }
    std::vector<std::uint8_t>& bytes = journalBytes_;
    bytes.resize(size);
    StoreJournalHeader(journal, records, bytes.data());
    std::uint8_t* head = bytes.data() + HeaderSize;
    for (const MergedWrite& range : ranges) {
        const std::size_t saved = std::size_t(savedBytes(range));
        if (saved == 0) continue;
        std::memset(head, 0, RecordHeadSize);
        head[0] = std::uint8_t(range.Target);
        StoreLE32(head + 4, std::uint32_t(saved));
        StoreLE64(head + 8, std::uint64_t(range.Position));
        StoreLE64(head + 16, Digest(range.Data, saved));
        if (!File(range.Target).ReadAt(range.Position, head + RecordHeadSize, saved))
            return fail(ChangeError::JournalFailed, pathOf(range.Target));
        StoreLE32(head + RecordHeadSize + saved, Crc32(head, RecordHeadSize + saved));
        head += RecordHeadSize + saved + RecordTailSize;
    }

    {
        Changing();
        const int fd = ::open(journalPath.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail(ChangeError::JournalFailed, journalPath);
        FileHandle file(fd);
        Changing();
        bool written = file.WriteAt(0, bytes.data(), bytes.size());
        written = written && Sync(file);
        Changing();
        written = written && file.Close() && SyncFolder(FolderOf(journalPath)).Ok();
        if (!written) {
            const int error = errno;
            RemoveJournal(gameDir_);
            errno = error;
            return fail(ChangeError::JournalFailed, journalPath);
        }
    }

    const bool otherNames = HasOtherNames(container_.Descriptor());
    if (otherNames) MarkChangingFolder(container_.Descriptor(), gameDir_);

    // From here on a failure rolls the files back from the records just journaled; when even
    // that fails, the journal stays and the next opening of the folder rolls back.
    const auto rollBack = [&](ChangeError error, const std::string& path) {
        const int cause = errno;
        const std::optional<JournalContents> written = ParseJournal(bytes.data(), bytes.size());
        if (written &&
            WriteBack(written->Records, std::vector<bool>(written->Records.size(), true),
                      containerSize_, container_, table_) &&
            RemoveJournal(gameDir_) && otherNames)
            ClearChangingFolder(container_.Descriptor());
        containerSize_ = std::max<std::int64_t>(container_.Size(), 0);
        errno = cause;
        return fail(error, path);
    };
    for (const MergedWrite& range : ranges) {
        Changing();
        if (!File(range.Target)
                 .WriteAt(range.Position, range.Data, std::size_t(range.End - range.Position)))
            return rollBack(ChangeError::WriteFailed, pathOf(range.Target));
    }
    if (!Sync(container_)) return rollBack(ChangeError::SyncFailed, containerPath_);
    if (tableWritten && !Sync(table_)) return rollBack(ChangeError::SyncFailed, tablePath_);
    if (!RemoveJournal(gameDir_)) return rollBack(ChangeError::SyncFailed, journalPath);
    if (otherNames) ClearChangingFolder(container_.Descriptor());

    containerSize_ = Length(ChangeTarget::Container);
    tableSize_ = Length(ChangeTarget::EnableTable);
    Discard();
    return {};
}

} // namespace visagist
