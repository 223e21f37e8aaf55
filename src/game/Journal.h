// All-or-nothing changes to the game's files. A change queues its writes to the container and
// the enable table; committing saves the old bytes of every range about to be written to a
// rollback journal beside the container and syncs it, writes, syncs, and removes the journal.
// Whoever opens the game folder next, to change it or only to read it, finds a journal that is
// still there and rolls the interrupted change back first, so that after a crash at any point
// the files hold, and every reader sees, either the old or the new state.
#pragma once

#include "common/FileHandle.h"
#include "game/WriteLock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace visagist {

// The journal beside the container: in the game folder, or beside the file a linked container
// leads to.
constexpr const char* JournalFileName = "visagist.journal";
std::string JournalPath(const std::string& gameDir);

// A batch (an import, the undo of one) commits whenever this many bytes are queued, paying one
// round of syncs per group; a crash rolls back at most the open group. The queue, the old bytes
// and the journal are held in memory during a commit: a few times this size.
constexpr std::size_t GroupCommitBytes = std::size_t(8) << 20;

enum class ChangeTarget : std::uint8_t { Container = 0, EnableTable = 1 };

enum class RecoveryOutcome {
    NoJournal,    // nothing was interrupted
    RolledBack,   // an interrupted change was undone; the files hold the state before it
    TornRemoved,  // the journal itself was cut short, so the files were never touched
    StaleRemoved, // the journal belongs to an earlier container file that was replaced since
    Mismatch,     // the files hold bytes the journal cannot account for: nothing was written,
                  // the journal stays
    Failed,       // the journal could not be read or applied; it stays for the next attempt
};

struct [[nodiscard]] RecoveryResult {
    RecoveryOutcome Outcome = RecoveryOutcome::NoJournal;
    std::size_t Ranges = 0; // ranges written back
    int ErrorNumber = 0;    // errno of a Failed
    bool Ok() const {
        return Outcome != RecoveryOutcome::Failed && Outcome != RecoveryOutcome::Mismatch;
    }
    bool Changed() const { return Outcome != RecoveryOutcome::NoJournal; }
};

enum class JournalState {
    None,
    Pending,    // an interrupted change: the rollback would restore the ranges below
    Torn,       // cut short, damaged or no journal at all: the files were never touched
    Stale,      // written for a container file that has been replaced since
    Mismatch,   // the container holds bytes in a recorded range that are neither the old ones
                // nor the ones the change wrote, or has a length the change never gave it
    Unreadable, // the journal or the files cannot be read
};

struct JournalInspection {
    JournalState State = JournalState::None;
    std::size_t Ranges = 0;    // ranges the rollback would write back
    std::int64_t Bytes = 0;    // their bytes
    std::int64_t CutBytes = 0; // appended bytes the rollback would cut off the container
    int ErrorNumber = 0;       // errno of an Unreadable
};

// A journal as read from its bytes. Ranges lie inside the files as they were before the change.
struct JournalRecord {
    ChangeTarget Target = ChangeTarget::Container;
    std::int64_t Position = 0;
    std::uint64_t NewDigest = 0; // of the bytes the change writes over the old ones
    std::vector<std::uint8_t> Old;
};
struct JournalContents {
    bool TableExisted = false;
    std::int64_t ContainerLength = 0, ContainerLengthAfter = 0, TableLength = 0;
    std::uint64_t ContainerInode = 0, TableInode = 0;
    std::vector<JournalRecord> Records;
};
// Nothing when the bytes are not one whole journal: a wrong magic, a failed check, a record
// beyond the recorded lengths of the files, bytes left over.
std::optional<JournalContents> ParseJournal(const std::uint8_t* data, std::size_t size);

// What the journal of the folder holds, without changing anything (for the check).
JournalInspection InspectJournal(const std::string& gameDir);

// Rolls back the interrupted change the journal describes. The caller holds the write lock.
RecoveryResult RollBackInterruptedChange(const std::string& gameDir);

enum class ChangeError {
    None,
    Busy,            // another Visagist holds the folder's write lock
    LockFailed,      // the lock file cannot be created
    RecoveryFailed,  // an interrupted change could not be rolled back
    JournalMismatch, // the journal does not fit the files: nothing was rolled back or changed
    CannotOpen,      // the container (or the existing enable table) cannot be opened
    JournalFailed,   // the journal cannot be written: nothing was changed
    WriteFailed,     // a write failed: the change was rolled back (or will be, by the next opening)
    SyncFailed,      // the files could not be flushed: rolled back as for WriteFailed
};

struct [[nodiscard]] ChangeResult {
    ChangeError Error = ChangeError::None;
    int ErrorNumber = 0; // errno of the failing call, when there is one
    std::string Path;    // the file concerned
    bool Ok() const { return Error == ChangeError::None; }
};

// Why a write lock could not be taken, as a change's failure (Busy or LockFailed, the lock file).
ChangeResult LockFailureOf(const WriteLock& lock);
// For everything that only reads a game folder: a journal of an interrupted change is rolled
// back under the write lock first, so that no reader sees half a change. Nothing is written when
// there is none. When the rollback cannot be done (a read-only folder, another writer, a journal
// that does not fit), Failure says why and the files hold a half-done change.
struct [[nodiscard]] ReadingRecovery {
    RecoveryResult Recovery;
    ChangeResult Failure;
    bool RolledBack() const { return Recovery.Outcome == RecoveryOutcome::RolledBack; }
    bool HalfDone() const { return !Failure.Ok(); }
};
ReadingRecovery RollBackBeforeReading(const std::string& gameDir,
                                      std::chrono::milliseconds wait = DefaultLockWait);

// One change, or a batch of changes committed in groups, under the folder's write lock.
class GameChange {
public:
    // Takes the write lock (waiting up to `wait`), rolls back an interrupted change, and opens
    // the container and, when it exists, the enable table for reading and writing.
    static GameChange Open(const std::string& gameDir,
                           std::chrono::milliseconds wait = DefaultLockWait);

    GameChange(GameChange&&) = default;
    GameChange& operator=(GameChange&&) = default;
    ~GameChange() = default; // queued writes that were not committed are dropped

    const ChangeResult& Status() const { return status_; } // of Open
    bool Ok() const { return status_.Ok(); }
    const RecoveryResult& Recovery() const { return recovery_; }
    const std::string& GameDir() const { return gameDir_; }
    const std::string& ContainerPath() const { return containerPath_; }
    const std::string& EnableTablePath() const { return tablePath_; }
    bool HasEnableTable() const { return table_.IsOpen(); }
    // The container as it is on disk (reads see no queued writes).
    const FileHandle& Container() const { return container_; }

    // Reads through the queued writes: what the file will hold once they are committed. False
    // when any byte lies beyond the end.
    bool ReadAt(ChangeTarget target, std::int64_t position, void* buffer, std::size_t count) const;
    // Length of the target including queued appends.
    std::int64_t Length(ChangeTarget target) const;

    // Queues a write; nothing reaches the files before Commit.
    void Write(ChangeTarget target, std::int64_t position, const void* data, std::size_t count);
    // Queues the bytes at the end of the container; returns their position.
    std::int64_t Append(const void* data, std::size_t count);
    std::size_t QueuedBytes() const { return queuedBytes_; }
    bool HasQueuedWrites() const { return !writes_.empty(); }
    void Discard();
    // How many writes are queued, and the queue cut back to such a count: the writes queued
    // after it are dropped (a step refused part-way takes back what it queued).
    std::size_t QueuedWrites() const { return writes_.size(); }
    void DropWritesAfter(std::size_t count);

    // Journals, writes and syncs every queued write, then removes the journal. On failure the
    // files are rolled back to their state before this commit.
    ChangeResult Commit();
    // For a batch: commits when the queued bytes reach the group size.
    ChangeResult CommitIfLarge(std::size_t groupBytes = GroupCommitBytes);

private:
    struct QueuedWrite {
        ChangeTarget Target;
        std::int64_t Position;
        std::vector<std::uint8_t> Bytes;
    };
    struct MergedWrite {
        ChangeTarget Target;
        std::int64_t Position, End;
        const std::uint8_t* Data; // End − Position bytes, in the queue or in mergedBytes_
    };
    std::vector<MergedWrite> MergedWrites();
    GameChange() = default;
    const FileHandle& File(ChangeTarget target) const {
        return target == ChangeTarget::Container ? container_ : table_;
    }

    WriteLock lock_;
    ChangeResult status_;
    RecoveryResult recovery_;
    std::string gameDir_, containerPath_, tablePath_;
    FileHandle container_, table_;
    std::int64_t containerSize_ = 0, tableSize_ = 0; // on disk
    std::vector<QueuedWrite> writes_;
    std::size_t queuedBytes_ = 0;
    // Memory kept from one commit of a batch to the next, so that each group does not map and
    // clear fresh memory for its writes, its joined ranges and its journal.
    std::vector<std::uint8_t> mergedBytes_, journalBytes_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_; // of committed writes
    std::size_t spareBytes_ = 0;
    std::vector<std::uint8_t> TakeBuffer(std::size_t count);
    void KeepBuffer(std::vector<std::uint8_t>&& buffer);
};

// Tests stop the program at each call that changes a file: the hook runs before every journal,
// container and enable-table write, sync, truncation and removal of a change or a rollback.
using FileChangeHook = void (*)();
void SetFileChangeHook(FileChangeHook hook);

} // namespace visagist
