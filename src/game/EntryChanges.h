// Changes to portrait entries as single all-or-nothing steps, the one way to change the game's
// files: each command first locates and checks every image it will touch (every set an image
// set, the container's tables holding together, every target's bytes and rows its own, not
// shared with a table, another block or another entry's image), queues its writes on a
// GameChange, and commits them through the rollback journal under the folder's write lock.
#pragma once

#include "game/Container.h"
#include "game/HistoryOutcome.h"
#include "game/Journal.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace visagist {

enum class EntryError {
    None,
    NotFound,         // the image cannot be located: no "LINK", too few blocks or entries, or
                      // the slot's block is not an image set
    Damaged,          // the container's tables cannot be read whole or do not hold together
    NotOwnBytes,      // the image shares bytes with a table or another image: no write there
    PositionTooLarge, // an appended image would lie beyond what a 32-bit position reaches
    NoEnableTable,    // Data/KAODATA.S12 does not exist
    EnableTableShort, // it has no bit for the entry
    Change,           // the lock, the journal or a write failed: see ChangeResult
    BackupFailed,     // the backup of the game's own image could not be saved: nothing written
};

struct [[nodiscard]] EntryChangeResult {
    EntryError Error = EntryError::None;
    int Slot = -1;           // the image set the error concerns, −1 for none
    std::string Path;        // for BackupFailed: the Backup folder
    ChangeResult Change;     // for EntryError::Change
    RecoveryResult Recovery; // an interrupted change that opening the folder rolled back
    HistoryOutcome History = HistoryOutcome::Off; // the change's undo step
    bool Ok() const { return Error == EntryError::None; }
};

// Queues entry changes on an open GameChange, checking each one against the container as it
// will be once the queued writes are committed. A refused step queues nothing.
class EntryWriter {
public:
    explicit EntryWriter(GameChange& change) : change_(change) {}

    // The located image, seen through the queued writes; nullopt when it cannot be located.
    std::optional<LocatedImage> Locate(int slot, int entry) const;
    // The texture of a located image as the queued writes leave it; empty when it is no
    // readable texture (the blank image among them).
    Bitmap ReadSlotBitmap(const LocatedImage& located) const;
    // The picture cut or padded to the slot's edge: in place over a full texture of that edge,
    // else appended as a new texture with a new info row and the entry switched on.
    EntryError WriteSlotBitmap(const Bitmap& picture, int slot, int entry);
    // The image turned into the 48-byte blank image (the entry is not switched off here).
    EntryError BlankSlot(int slot, int entry);
    // The two entries' item rows of the slot exchanged.
    EntryError SwapSlot(int slot, int a, int b);
    // Where the image's stored bytes lie in the container, and its visible size: NotFound, or
    // Damaged when they lie beyond the file or are larger than any image of the game. Read
    // them, a piece at a time if need be, with GameChange::ReadAt, through the queued writes.
    struct BytesPlace {
        std::int64_t Position = 0, Size = 0;
        VisibleSize Shown{};
    };
    EntryError LocateSlotBytes(int slot, int entry, BytesPlace& place) const;
    // The image's stored bytes and visible size, seen through the queued writes.
    EntryError ReadSlotBytes(int slot, int entry, std::vector<std::uint8_t>& bytes,
                             VisibleSize& shown) const;
    // Stored bytes put back as the entry's image with their visible size: in place over an
    // image of the same size whose bytes are its own, else appended. The enable bit stays.
    EntryError WriteSlotBytes(const std::vector<std::uint8_t>& bytes, VisibleSize shown, int slot,
                              int entry);
    // The entry's enable bit; a missing table or one without the entry's bit is refused.
    EntryError SetEnableBit(int entry, bool on);
    // The same, doing nothing where the table is missing or too short (as a side effect of an
    // append or a blank).
    void SetEnableBitIfPresent(int entry, bool on);

    // A point in the queue, and the queue brought back to it: a step of several writes that is
    // refused part-way takes back what it had queued.
    std::size_t Mark() const { return change_.QueuedWrites(); }
    void RollBackTo(std::size_t mark);

private:
    struct Region {
        std::int64_t Begin, End;
        int Set = -1, Entry = -1; // an image; −1 for a header, a table or another block
        int TableOf = -1;         // the set whose item or info table this is
    };
    EntryError LoadRegions();
    EntryError EnsureRegions();
    // The image's bytes from begin to end, and the rows a step writes, belong to nothing else.
    EntryError OwnBytes(int slot, int entry, std::int64_t begin, std::int64_t end);
    EntryError OwnRows(const LocatedImage& located, int slot);
    void MoveImage(int slot, int entry, std::int64_t begin, std::int64_t end);

    GameChange& change_;
    std::optional<std::vector<Region>> regions_;        // read once, kept up to date with the queue
    std::vector<std::vector<std::size_t>> imageRegion_; // [set][entry] → index in regions_
};

// The commands: each opens the game folder (taking the lock, rolling back an interrupted
// change), checks everything, then writes everything in one commit, or nothing.

// The pictures (by slot; an empty picture leaves that slot alone) written into the entry.
EntryChangeResult WriteEntryImages(const std::string& gameDir, int entry,
                                   const std::array<const Bitmap*, SlotCount>& pictures);
// All four images blanked and the entry switched off.
EntryChangeResult BlankEntry(const std::string& gameDir, int entry);
// The images of two entries exchanged in all four sets.
EntryChangeResult SwapEntryImages(const std::string& gameDir, int a, int b);
EntryChangeResult SetEntryEnabled(const std::string& gameDir, int entry, bool on);
// Several entries switched in one change, as loading the list does: every bit the table holds is
// written, and the first refusal (no table, an entry beyond the table) is reported.
struct EnableSwitch {
    int Entry;
    bool On;
};
EntryChangeResult SetEntriesEnabled(const std::string& gameDir,
                                    const std::vector<EnableSwitch>& switches);

} // namespace visagist
