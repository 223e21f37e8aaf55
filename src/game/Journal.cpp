#include "game/Journal.h"

#include "common/ByteOrder.h"
#include "common/FileIo.h"
#include "common/FileUtil.h"
#include "game/Container.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace visagist {
namespace {

// Journal layout, little-endian. Header (64 bytes): "VSGJRNL1", u32 record count, u32 flags
// (bit 0: the enable table existed), u64 container length before the change, u64 device and
// u64 inode of the container, of the enable table, u32 CRC-32 of bytes 0–55, u32 zero.
// Each record: u8 target, three zero bytes, u32 length n, u64 position, n old bytes, u32 CRC-32
// of the 16 record-header bytes and the old bytes. The journal is synced before the first byte
// of the files changes, so a record that fails its check means the files were never touched.
constexpr char Magic[8] = {'V', 'S', 'G', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t HeaderSize = 64, RecordHeadSize = 16, RecordTailSize = 4;
constexpr std::uint32_t TableExisted = 1;

FileChangeHook changeHook = nullptr;

void Changing() {
    if (changeHook) changeHook();
}

// The CRC-32 of zlib (the PNG and gzip one), continued from crc.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    return std::uint32_t(::crc32_z(crc, data, size));
}

struct Identity {
    std::uint64_t Device = 0, Inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

bool Sync(const FileHandle& file) {
    Changing();
    return ::fsync(file.Descriptor()) == 0;
}

struct Record {
    ChangeTarget Target;
    std::int64_t Position;
    std::vector<std::uint8_t> Old;
};

struct ParsedJournal {
    bool Valid = false;
    std::uint32_t Flags = 0;
    std::int64_t ContainerLength = 0;
    Identity Container, Table;
    std::vector<Record> Records;
};

ParsedJournal Parse(const std::vector<std::uint8_t>& bytes) {
    ParsedJournal parsed;
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic, 8) != 0 ||
        Crc32(bytes.data(), 56) != LoadLE32(bytes.data() + 56))
        return parsed;
    const std::uint32_t count = LoadLE32(bytes.data() + 8);
    parsed.Flags = LoadLE32(bytes.data() + 12);
    parsed.ContainerLength = std::int64_t(LoadLE64(bytes.data() + 16));
    parsed.Container = {LoadLE64(bytes.data() + 24), LoadLE64(bytes.data() + 32)};
    parsed.Table = {LoadLE64(bytes.data() + 40), LoadLE64(bytes.data() + 48)};
    if (parsed.ContainerLength < 0) return parsed;
    std::size_t at = HeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < RecordHeadSize) return parsed;
        const std::uint8_t* head = bytes.data() + at;
        const std::uint8_t target = head[0];
        const std::size_t length = LoadLE32(head + 4);
        const std::int64_t position = std::int64_t(LoadLE64(head + 8));
        if (target > 1 || position < 0 ||
            bytes.size() - at - RecordHeadSize < std::uint64_t(length) + RecordTailSize)
            return parsed;
        const std::size_t recordSize = RecordHeadSize + length;
        if (Crc32(head, recordSize) != LoadLE32(head + recordSize)) return parsed;
        parsed.Records.push_back(
            {ChangeTarget(target), position,
             std::vector<std::uint8_t>(head + RecordHeadSize, head + recordSize)});
        at += recordSize + RecordTailSize;
    }
    parsed.Valid = true;
    return parsed;
}

std::vector<std::uint8_t> Serialise(const std::vector<Record>& records, std::uint32_t flags,
                                    std::int64_t containerLength, Identity container,
                                    Identity table) {
    std::vector<std::uint8_t> out(HeaderSize, 0);
    std::memcpy(out.data(), Magic, 8);
    StoreLE32(out.data() + 8, std::uint32_t(records.size()));
    StoreLE32(out.data() + 12, flags);
    StoreLE64(out.data() + 16, std::uint64_t(containerLength));
    StoreLE64(out.data() + 24, container.Device);
    StoreLE64(out.data() + 32, container.Inode);
    StoreLE64(out.data() + 40, table.Device);
    StoreLE64(out.data() + 48, table.Inode);
    StoreLE32(out.data() + 56, Crc32(out.data(), 56));
    for (const Record& record : records) {
        const std::size_t at = out.size();
        out.resize(at + RecordHeadSize + record.Old.size() + RecordTailSize, 0);
        std::uint8_t* head = out.data() + at;
        head[0] = std::uint8_t(record.Target);
        StoreLE32(head + 4, std::uint32_t(record.Old.size()));
        StoreLE64(head + 8, std::uint64_t(record.Position));
        if (!record.Old.empty())
            std::memcpy(head + RecordHeadSize, record.Old.data(), record.Old.size());
        const std::size_t recordSize = RecordHeadSize + record.Old.size();
        StoreLE32(head + recordSize, Crc32(head, recordSize));
    }
    return out;
}

enum class ReadOutcome { Missing, Read, Failed };

ReadOutcome ReadJournal(const std::string& path, std::vector<std::uint8_t>& bytes, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    FileHandle file(fd);
    const std::int64_t size = file.Size();
    if (size < 0) {
        error = errno;
        return ReadOutcome::Failed;
    }
    bytes.resize(std::size_t(size));
    bytes.resize(file.ReadUpTo(0, bytes.data(), bytes.size()));
    return ReadOutcome::Read;
}

bool RemoveJournal(const std::string& gameDir) {
    Changing();
    if (::unlink(JournalPath(gameDir).c_str()) != 0 && errno != ENOENT) return false;
    Changing();
    return bool(SyncFolder(gameDir));
}

// Writes the old bytes back, newest record first, and cuts off what was appended.
bool WriteBack(const std::vector<Record>& records, std::int64_t containerLength,
               const FileHandle& container, const FileHandle& table) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const FileHandle& file = record->Target == ChangeTarget::Container ? container : table;
        Changing();
        if (!file.WriteAt(record->Position, record->Old.data(), record->Old.size())) return false;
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

void SetFileChangeHook(FileChangeHook hook) {
    changeHook = hook;
}

std::string JournalPath(const std::string& gameDir) {
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + JournalFileName;
}

JournalInspection InspectJournal(const std::string& gameDir) {
    JournalInspection inspection;
    std::vector<std::uint8_t> bytes;
    int error = 0;
    switch (ReadJournal(JournalPath(gameDir), bytes, error)) {
    case ReadOutcome::Missing:
        return inspection;
    case ReadOutcome::Failed:
        inspection.State = JournalState::Unreadable;
        return inspection;
    case ReadOutcome::Read:
        break;
    }
    const ParsedJournal parsed = Parse(bytes);
    if (!parsed.Valid) {
        inspection.State = JournalState::Torn;
        return inspection;
    }
    FileHandle container(ContainerPath(gameDir), ModeRead);
    if (!container.IsOpen() || IdentityOf(container.Descriptor()) != parsed.Container) {
        inspection.State = JournalState::Stale;
        return inspection;
    }
    inspection.State = JournalState::Pending;
    inspection.Ranges = parsed.Records.size();
    for (const Record& record : parsed.Records)
        inspection.Bytes += std::int64_t(record.Old.size());
    return inspection;
}

RecoveryResult RollBackInterruptedChange(const std::string& gameDir) {
    RecoveryResult result;
    std::vector<std::uint8_t> bytes;
    int error = 0;
    switch (ReadJournal(JournalPath(gameDir), bytes, error)) {
    case ReadOutcome::Missing:
        return result;
    case ReadOutcome::Failed:
        result.Outcome = RecoveryOutcome::Failed;
        result.ErrorNumber = error;
        return result;
    case ReadOutcome::Read:
        break;
    }
    const auto removed = [&](RecoveryOutcome outcome) {
        result.Outcome = RemoveJournal(gameDir) ? outcome : RecoveryOutcome::Failed;
        if (result.Outcome == RecoveryOutcome::Failed) result.ErrorNumber = errno;
        return result;
    };
    const ParsedJournal parsed = Parse(bytes);
    if (!parsed.Valid) return removed(RecoveryOutcome::TornRemoved);

    FileHandle container(ContainerPath(gameDir), ModeReadWrite);
    if (!container.IsOpen() && errno != ENOENT) {
        result.Outcome = RecoveryOutcome::Failed;
        result.ErrorNumber = errno;
        return result;
    }
    if (!container.IsOpen() || IdentityOf(container.Descriptor()) != parsed.Container)
        return removed(RecoveryOutcome::StaleRemoved);
    // The enable table's old bytes go back only into the table they came from: one that was
    // removed or replaced since is left as it is, and the container is rolled back all the same.
    std::vector<Record> records;
    FileHandle table(EnableTablePath(gameDir), ModeReadWrite);
    const bool sameTable = table.IsOpen() && IdentityOf(table.Descriptor()) == parsed.Table;
    if (!sameTable) table = FileHandle();
    for (const Record& record : parsed.Records)
        if (record.Target == ChangeTarget::Container || sameTable) records.push_back(record);
    if (!WriteBack(records, parsed.ContainerLength, container, table)) {
        result.Outcome = RecoveryOutcome::Failed;
        result.ErrorNumber = errno;
        return result;
    }
    result.Ranges = records.size();
    return removed(RecoveryOutcome::RolledBack);
}

ChangeResult LockFailureOf(const WriteLock& lock) {
    return {lock.Error() == LockError::Busy ? ChangeError::Busy : ChangeError::LockFailed,
            lock.ErrorNumber(), lock.LockPath()};
}

GameChange GameChange::Open(const std::string& gameDir, std::chrono::milliseconds wait) {
    GameChange change;
    change.gameDir_ = gameDir;
    if (!change.gameDir_.empty() && change.gameDir_.back() != '/') change.gameDir_ += '/';
    change.lock_ = WriteLock::Acquire(change.gameDir_, wait);
    if (!change.lock_.Held()) {
        change.status_ = LockFailureOf(change.lock_);
        return change;
    }
    change.recovery_ = RollBackInterruptedChange(change.gameDir_);
    if (!change.recovery_.Ok()) {
        change.status_ = {ChangeError::RecoveryFailed, change.recovery_.ErrorNumber,
                          JournalPath(change.gameDir_)};
        return change;
    }
    change.containerPath_ = ::visagist::ContainerPath(change.gameDir_);
    change.tablePath_ = ::visagist::EnableTablePath(change.gameDir_);
    change.container_ = FileHandle(change.containerPath_, ModeReadWrite);
    change.containerSize_ = change.container_.Size();
    if (!change.container_.IsOpen() || change.containerSize_ < 0) {
        change.status_ = {ChangeError::CannotOpen, errno, change.containerPath_};
        return change;
    }
    if (FileExists(change.tablePath_)) {
        change.table_ = FileHandle(change.tablePath_, ModeReadWrite);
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
    const std::int64_t onDisk = target == ChangeTarget::Container ? containerSize_ : tableSize_;
    const std::int64_t fromDisk = std::clamp<std::int64_t>(onDisk - position, 0, count);
    if (fromDisk > 0 && !File(target).ReadAt(position, out, std::size_t(fromDisk))) return false;
    std::fill(out + fromDisk, out + count, 0);
    for (const QueuedWrite& write : writes_) {
        if (write.Target != target) continue;
        const std::int64_t begin = std::max(position, write.Position);
        const std::int64_t end = std::min(position + std::int64_t(count),
                                          write.Position + std::int64_t(write.Bytes.size()));
        if (begin < end)
            std::memcpy(out + (begin - position), write.Bytes.data() + (begin - write.Position),
                        std::size_t(end - begin));
    }
    return true;
}

void GameChange::Write(ChangeTarget target, std::int64_t position, const void* data,
                       std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    writes_.push_back({target, position, std::vector<std::uint8_t>(bytes, bytes + count)});
    queuedBytes_ += count;
}

std::int64_t GameChange::Append(const void* data, std::size_t count) {
    const std::int64_t position = Length(ChangeTarget::Container);
    Write(ChangeTarget::Container, position, data, count);
    return position;
}

void GameChange::Discard() {
    writes_.clear();
    queuedBytes_ = 0;
}

void GameChange::DropWritesAfter(std::size_t count) {
    while (writes_.size() > count) {
        queuedBytes_ -= writes_.back().Bytes.size();
        writes_.pop_back();
    }
}

ChangeResult GameChange::CommitIfLarge(std::size_t groupBytes) {
    if (queuedBytes_ < groupBytes) return {};
    return Commit();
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

    // The old bytes of every range inside the files as they are now; appended bytes need no
    // saving, the rollback cuts the container back to its length.
    std::vector<Record> records;
    bool tableWritten = false;
    for (const QueuedWrite& write : writes_) {
        const FileHandle& file = File(write.Target);
        const std::string& path =
            write.Target == ChangeTarget::Container ? containerPath_ : tablePath_;
        if (write.Target == ChangeTarget::EnableTable) tableWritten = true;
        if (write.Position < 0 || !file.IsOpen()) {
            errno = EINVAL;
            return fail(ChangeError::WriteFailed, path);
        }
        const std::int64_t onDisk =
            write.Target == ChangeTarget::Container ? containerSize_ : tableSize_;
        const std::int64_t saved = std::clamp<std::int64_t>(
            std::min(onDisk, write.Position + std::int64_t(write.Bytes.size())) - write.Position, 0,
            std::int64_t(write.Bytes.size()));
        Record record{write.Target, write.Position, std::vector<std::uint8_t>(std::size_t(saved))};
        if (saved > 0 && !file.ReadAt(write.Position, record.Old.data(), record.Old.size()))
            return fail(ChangeError::JournalFailed, path);
        if (saved > 0) records.push_back(std::move(record));
    }
    const std::vector<std::uint8_t> journal =
        Serialise(records, table_.IsOpen() ? TableExisted : 0, containerSize_,
                  IdentityOf(container_.Descriptor()), IdentityOf(table_.Descriptor()));

    {
        Changing();
        const int fd = ::open(journalPath.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail(ChangeError::JournalFailed, journalPath);
        FileHandle file(fd);
        Changing();
        bool written = file.WriteAt(0, journal.data(), journal.size());
        written = written && Sync(file);
        Changing();
        written = written && file.Close() && bool(SyncFolder(gameDir_));
        if (!written) {
            const int error = errno;
            RemoveJournal(gameDir_);
            errno = error;
            return fail(ChangeError::JournalFailed, journalPath);
        }
    }

    // From here on a failure rolls the files back from the records just journaled; when even
    // that fails, the journal stays and the next opening of the folder rolls back.
    const auto rollBack = [&](ChangeError error, const std::string& path) {
        const int cause = errno;
        if (WriteBack(records, containerSize_, container_, table_)) RemoveJournal(gameDir_);
        containerSize_ = std::max<std::int64_t>(container_.Size(), 0);
        errno = cause;
        return fail(error, path);
    };
    for (const QueuedWrite& write : writes_) {
        Changing();
        if (!File(write.Target).WriteAt(write.Position, write.Bytes.data(), write.Bytes.size()))
            return rollBack(ChangeError::WriteFailed,
                            write.Target == ChangeTarget::Container ? containerPath_ : tablePath_);
    }
    if (!Sync(container_)) return rollBack(ChangeError::SyncFailed, containerPath_);
    if (tableWritten && !Sync(table_)) return rollBack(ChangeError::SyncFailed, tablePath_);
    if (!RemoveJournal(gameDir_)) return rollBack(ChangeError::SyncFailed, journalPath);

    containerSize_ = Length(ChangeTarget::Container);
    tableSize_ = Length(ChangeTarget::EnableTable);
    Discard();
    return {};
}

} // namespace visagist
