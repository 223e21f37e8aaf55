// Replacing an entry's four images from pictures: the rules of the replace command without its
// window (the window asks the questions and refreshes the view).
#pragma once

#include "game/EntryChanges.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

// The picture cut or padded (never scaled) to what is written into the slot: the small, micro
// and medium heads to their visible size (opaque when opaqueHeads), then to their texture edge;
// the half-body to 512 × 512 with its alpha kept.
Bitmap PrepareSlotPicture(int slot, const Bitmap& picture, bool opaqueHeads);

// Multiplies the half-body's alpha by the mask (maskPath "" for the built-in one); the colours
// stay as they were.
void ApplyHalfBodyMask(Bitmap& halfBody, const std::string& maskPath,
                       const std::string& iniPath = "");

// The mask file to use: "" for the built-in mask, else the setting MaskBitmap (default
// "mask.bmp"), taken relative to the program folder when it holds no path separator.
std::string MaskFilePath(const std::string& iniPath, const std::string& programDir,
                         bool useDefaultMask);

// An appended image could reach beyond what the game supports: the container is within
// 1,300,000 bytes of 2 GiB and the entry is blank (its images would be appended).
bool NearContainerLimit(std::int64_t containerSize, bool entryIsBlank);

// The pictures named by the sibling rule: for ".../face_3.png" (or "-3") the four files
// face_1 … face_4 with the same extension, in type order, when all four exist; else only the
// chosen path at its own type. Entries of types not given are "".
std::array<std::string, 4> SiblingPictureFiles(const std::string& chosenPath, int chosenType);

struct ReplaceRequest {
    std::string ProgramDir; // the Backup folder lives here
    std::string IniPath;
    std::string ContainerPath;
    int Entry = 0;
    std::array<Bitmap, 4> Pictures; // in slot order: small head, micro head, half-body, medium
    bool OpaqueHeads = true;        // only the half-body keeps its alpha
    bool UseMask = false;
    std::string MaskPath; // "" for the built-in mask
};

// One change under the game folder's write lock: backs up the images of one of the game's own
// portraits that have no backup yet, then writes the four prepared pictures together. When
// anything is refused or fails (a backup that cannot be written: BackupFailed, with the Backup
// folder as Path), nothing is written and the backups it saved are removed again.
EntryChangeResult ReplaceEntryImages(const ReplaceRequest& request);

} // namespace visagist
