// Importing picture files in bulk: each file whose name says an entry and a portrait type
// ("DDDD_*_T.EEE") replaces that one image of the container. Pictures are decoded ahead on worker
// threads; the writes stay on the calling thread, in row order, committed in groups through the
// game folder's rollback journal under its write lock.
#pragma once

#include "game/EntryChanges.h"
#include "game/Journal.h"
#include "imaging/ImageFiles.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace visagist {

constexpr int LargestImportEntry = 1999;

struct ImportTarget {
    int Entry = 0; // 0 to 1999: the number the name begins with
    int Type = 1;  // 1 to 4: the digit after the last "_" or "-" of the stem
};

// The target a file name follows the pattern to, when its extension is the given one (".PNG";
// letters compared without regard to case): the name begins with a decimal number from 0 to
// 1999 (leading zeros allowed), and its stem ends with "_" or "-" and a digit from 1 to 4.
std::optional<ImportTarget> ParseImportFileName(const std::string& fileName,
                                                const std::string& extension);

struct ImportRow {
    std::string FileName; // without folder
    int Entry = 0;
    int Type = 1;
    bool Ticked = true; // only ticked rows are imported
};

// The regular files of the folder (symbolic links, folders and devices are skipped) whose names
// follow the pattern with the extension of the kind (0 to 3: BMP, PNG, JPEG, TGA), sorted by name.
// Rows come ticked.
std::vector<ImportRow> FindImportFiles(const std::string& folder, int kind);

// The state of a row's target image in the container.
enum class TargetState {
    Full,    // an image that the import overwrites in place
    Blank,   // the blank image: the import appends a new texture (and the entry's other images)
    Missing, // the container has no such entry, or the image cannot be located
};
TargetState InspectTarget(const std::string& containerPath, int entry, int type);

enum class ImportStatus { NotImported, Imported, Failed };

enum class ImportRowError {
    None,
    Unticked,          // not chosen: not imported
    FileMissing,       // the file is gone: not imported
    PictureUnreadable, // the file gives no picture (Picture says why): nothing was changed
    OutsideContainer,  // the container has no such entry: nothing was changed
    NotLocated,        // the image cannot be located in the container: nothing was changed
    BackupFailed,      // the backup asked for could not be written: the image was left as it is
    WriteRefused,      // the image's bytes are not its own or the container is full (Entry)
    CommitFailed,      // its group of writes could not be committed and was rolled back
    Stopped,           // the run was stopped before this row
};

struct [[nodiscard]] ImportRowResult {
    ImportStatus Status = ImportStatus::NotImported;
    ImportRowError Error = ImportRowError::None;
    PictureError Picture = PictureError::None; // for PictureUnreadable
    std::string Detail;                        // the decoder's words, where it has them
    std::uint64_t Width = 0, Height = 0;       // the picture's stated size, for TooLarge
    EntryError Entry = EntryError::None;       // for WriteRefused
    int Slot = -1;                             // the image set WriteRefused concerns
    // Imported, but the backup asked for was not taken: the old image could not be read.
    bool BackupMissed = false;

    // A WriteRefused row as the refusal of its entry's change, for the texts of entry changes.
    EntryChangeResult Refusal() const {
        EntryChangeResult refused;
        refused.Error = Entry;
        refused.Slot = Slot;
        return refused;
    }
};

struct ImportProgress {
    int Done = 0;  // ticked rows handled so far
    int Total = 0; // ticked rows
    int Row = 0;   // the row just handled
};

struct ImportRequest {
    std::string Folder; // the files' folder, ending with '/'
    std::string ContainerPath;
    std::string ProgramDir; // its Backup folder and data.bin
    std::vector<ImportRow> Rows;
    // Save an image once before it is overwritten, when its entry's built-in flag is 1.
    bool Backup = false;
    // MaxPixels is the budget of all the decoding threads together (SharedBudget, when given, is
    // used instead of one of that size).
    PictureOptions Pictures;
    unsigned Jobs = 0; // decoding threads; 0: one per processor
    // Bytes queued per group of writes: each group costs a journal and its flushes; the queue,
    // the old bytes and the journal are held in memory during the commit.
    std::size_t GroupBytes = GroupCommitBytes;
    // How long to wait for another writer of the game folder to finish.
    std::chrono::milliseconds LockWait = DefaultLockWait;
    // After every ticked row; false stops the run before the next row.
    std::function<bool(const ImportProgress&)> Progress;
};

enum class ImportRunError {
    None,
    NotAContainer, // the container cannot be read
    ChangeFailed,  // the game folder could not be opened for changes, or a commit failed (Change)
};

struct [[nodiscard]] ImportResult {
    std::vector<ImportRowResult> Rows; // one per request row, in the same order
    int Done = 0;                      // ticked rows handled, missing files and failures included
    int Imported = 0;
    int Failed = 0;
    bool Stopped = false;
    ImportRunError Error = ImportRunError::None;
    ChangeResult Change; // for ChangeFailed: the lock, the roll back of an earlier run, a commit
    HistoryOutcome History = HistoryOutcome::Off; // the run's undo step
    bool Ok() const { return Error == ImportRunError::None && Failed == 0; }
};

ImportResult ImportFiles(const ImportRequest& request);

// The most the undo step of importing the request's ticked rows can take: the stored bytes of
// the images they would replace, before the history compresses them (an entry replaced twice
// is counted once).
std::int64_t ImportUndoBytesAtMost(const ImportRequest& request);

} // namespace visagist
