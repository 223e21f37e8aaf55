// Backups of the game's own portraits: before an image is replaced for the first time, the
// entry's textures are saved as 32-bit BMP files in the program's Backup folder, named
// "%0.4d_%d.Bak" (entry, type 1 to 4). A backup is never overwritten; a restore writes it back
// into the container and only then removes it.
#pragma once

#include "game/Container.h"
#include "game/HistoryOutcome.h"
#include "game/Journal.h"
#include "imaging/ImageFiles.h"

#include <array>
#include <functional>
#include <string>

namespace visagist {

constexpr const char* BackupFolder = "Backup/";
constexpr const char* BackupExtension = ".Bak";

// programDir + folder + "%0.4d_%d" + extension: at least four digits of the entry (all of them
// above 9999), then the type 1 to 4. The folder is matched without regard to letter case.
std::string BackupFilePath(const std::string& programDir, int entry, int type,
                           const std::string& folder = BackupFolder,
                           const std::string& extension = BackupExtension);

enum class BackupOutcome {
    Skipped,      // an extended entry: no backup is taken
    Saved,        // the texture was saved now
    AlreadySaved, // a backup of this type exists and was kept as it is
    Blank,        // the image is blank (50 bytes or less): nothing to save
    NotFound,     // the container has no image of this entry in the slot's set
    Unreadable,   // the texture could not be read from the container
    WriteFailed,  // the backup file could not be written; none was left behind
};

struct [[nodiscard]] BackupReport {
    bool Extended = false; // built-in flag 0: not one of the game's own portraits
    // The game folder's write lock could not be taken (every slot is then WriteFailed).
    ChangeResult Lock;
    std::array<BackupOutcome, SlotCount> Slots{};
    bool Ok() const;
};

// Saves the entry's images that have no backup yet, unless the entry is an extended one (its
// built-in flag in programDir's data.bin is 0; a missing data.bin counts as built-in).
BackupReport BackupEntry(const std::string& programDir, const std::string& containerPath, int entry,
                         const std::string& folder = BackupFolder,
                         const std::string& extension = BackupExtension);

// The backup of one image (the batch import backs up only what it replaces), for a caller that
// has checked the entry's built-in flag and reads the image through its own queued writes:
// readImage is called only when no backup of the type exists yet; an empty picture is
// Unreadable.
BackupOutcome BackupSlotPicture(const std::string& programDir, int entry, int slot,
                                const std::function<Bitmap()>& readImage);

enum class RestoreOutcome {
    NoBackup,     // no backup of this type
    Restored,     // written back into the container, backup removed
    Unreadable,   // the backup is no readable BMP picture: the restore stopped here
    NotTried,     // an earlier backup was unreadable; this one stays for a later restore
    WriteFailed,  // the container could not be written; the backup stays
    RemoveFailed, // written back, but the backup file could not be removed
};

struct [[nodiscard]] RestoreReport {
    std::array<RestoreOutcome, SlotCount> Slots{};
    HistoryOutcome History = HistoryOutcome::Off; // the restore's undo step
    bool Ok() const;
    bool AnyBackup() const; // some type had a backup
};

// Writes every backup of the entry back into the container (a blank image gets a new texture
// appended and the entry switched on) and removes each backup once its image is safely written.
// A backup beyond the pixel budget is refused as unreadable before its pixels are allocated.
RestoreReport RestoreEntry(const std::string& programDir, const std::string& containerPath,
                           int entry, std::uint64_t maxPixels = DefaultMaxPixels);

} // namespace visagist
