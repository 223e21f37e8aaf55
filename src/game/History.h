// The change history of a game folder. Every change the program makes to the portraits records
// a step in the program's own folder (History/, one folder per game folder, found again by the
// game folder's real path), holding what puts the entries back: their images as stored
// (compressed), their enable bits and owner names, and a digest of what the step left there.
// Undo and redo are entry changes of their own, under the write lock and through the rollback
// journal; they work on entries, not file offsets, so a rebuild in between does not matter, and
// they refuse an entry that no longer holds what the step left there.
#pragma once

#include "common/FileIo.h"
#include "game/EntryChanges.h"
#include "game/HistoryOutcome.h"
#include "game/Journal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace visagist {

constexpr const char* HistoryFolderName = "History/";

enum class StepKind : std::uint8_t {
    Replace = 1, // images written from pictures (the replace command, the maker)
    Restore = 2, // images written back from backups
    Delete = 3,  // images blanked, entry switched off
    Swap = 4,    // two entries' images exchanged
    Switch = 5,  // an enable bit changed (Detail 1: on, 0: off)
    Import = 6,  // a batch import
    Rename = 7,  // owner names saved
};

// Turns the history on for this process: steps go below programDir, bounded by the settings
// HistorySteps (0 turns the history off) and HistoryMegabytes of iniPath.
void UseChangeHistory(const std::string& programDir, const std::string& iniPath);
// The same with the bounds given.
void UseChangeHistory(const std::string& programDir, int steps, std::int64_t bytes);
void StopChangeHistory();
bool ChangeHistoryOn();
// The most a step may take (bytes, as stored), 0 while the history is off.
std::int64_t ChangeHistoryBytes();

// The folder of one game folder's history: programDir + "History/" + a name made from the game
// folder's real path.
std::string HistoryFolderPath(const std::string& programDir, const std::string& gameDir);

struct StepSummary {
    std::uint64_t Id = 0;
    StepKind Kind = StepKind::Replace;
    int Detail = 0;           // for Switch: 1 on, 0 off
    std::int64_t Time = 0;    // seconds since 1970
    std::int64_t Bytes = 0;   // what the step's files take
    int EntryCount = 0;       // entries the step touched
    std::vector<int> Entries; // the first of them (at most eight), in the order touched
    bool Done = true;         // false: undone, can be redone
};

// Records the step of one change while the change holds the write lock: Note each entry before
// any of its writes are queued, Finish once the last commit succeeded. A recorder that is not
// finished leaves no step.
class StepRecorder {
public:
    StepRecorder(GameChange& change, StepKind kind, int detail = 0);
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    bool On() const { return state_ != nullptr; }
    // The images of the slots in slotMask (bit n: slot n), the enable bit and, with name, the
    // owner name, as they are now. An entry noted again adds only what it had not noted.
    void Note(int entry, unsigned slotMask, bool name = false);
    void SetDetail(int detail); // for a count known only at the end
    // Optional, just before the change's last commit, when a failed commit leaves the files as
    // they were: the step is written as the queued writes will leave the entries and synced
    // while the commit syncs the game's files. Finish, after a successful commit, then only
    // names it; a recorder that is not finished leaves no step.
    void Prepare();
    HistoryOutcome Finish();

    struct State;
    struct Sealing;

private:
    std::unique_ptr<Sealing> Seal();
    std::unique_ptr<State> state_;
    std::unique_ptr<Sealing> sealing_;
};

enum class HistoryError {
    None,
    Off,           // the history is off
    NothingToUndo, // no step left to take back
    NothingToRedo,
    Unreadable,     // the history or the step's files cannot be read (Io)
    EntriesChanged, // the step's entries no longer hold what it left there (Conflicts)
    Entry,          // an image cannot be located or written (Entry, Slot, Conflicts[0].Entry)
    Change,         // the lock, the journal or a write failed (Change)
    StoreFailed,    // the history could not be written (Io); the files were not changed
};

// An entry that holds something the step did not leave there.
struct EntryConflict {
    int Entry = 0;
    int Slot = -1;        // the image set; −1 the enable bit, −2 the owner name
    bool Missing = false; // the image cannot be located at all
};

struct [[nodiscard]] HistoryResult {
    HistoryError Error = HistoryError::None;
    int Steps = 0;    // steps taken back or done again
    StepSummary Step; // the last step handled (or the one refused)
    std::vector<EntryConflict> Conflicts;
    EntryError Entry = EntryError::None;
    int Slot = -1;
    ChangeResult Change;
    RecoveryResult Recovery;
    IoResult Io;
    bool Ok() const { return Error == HistoryError::None; }
    // For HistoryError::Entry: the refusal as an entry change gives it, and the entry it
    // concerns (−1 when none is known).
    EntryChangeResult EntryFailure() const {
        EntryChangeResult failure;
        failure.Error = Entry;
        failure.Slot = Slot;
        return failure;
    }
    int FailedEntry() const { return Conflicts.empty() ? -1 : Conflicts[0].Entry; }
};

struct HistoryListing {
    HistoryError Error = HistoryError::None; // None, Off or Unreadable
    IoResult Io;
    std::vector<StepSummary> Steps; // oldest first
};
HistoryListing ReadHistory(const std::string& gameDir);

// Takes back the last `steps` done steps, newest first, each as one change; stops at the first
// that is refused. A large step commits in groups of about groupBytes, ended between entries,
// each entry with its enable bit: a crash in between leaves some of its entries put back, each
// whole, and undoing again finishes it. Progress gets the images written of the step.
using HistoryProgress = std::function<void(int done, int total)>;
HistoryResult UndoSteps(const std::string& gameDir, int steps = 1,
                        const HistoryProgress& progress = {},
                        std::size_t groupBytes = GroupCommitBytes);
// Does again the last `steps` undone steps, oldest first.
HistoryResult RedoSteps(const std::string& gameDir, int steps = 1,
                        const HistoryProgress& progress = {},
                        std::size_t groupBytes = GroupCommitBytes);

} // namespace visagist
