// What the windows need to know about one entry, read afresh from the files each time: its four
// images, the colour its row is listed in, and whether a backup of it is waiting.
#pragma once

#include "game/LoadedGame.h"
#include "imaging/Bitmap.h"

#include <array>
#include <optional>
#include <string>

namespace visagist {

// The entry's textures by slot; blank and unreadable images are black squares of the slot's
// size. None when the container has no such entry.
std::optional<std::array<Bitmap, SlotCount>> ReadEntryImages(const std::string& containerPath,
                                                             int entry);

// The micro head as the container holds it; empty when blank, unreadable or missing.
Bitmap ReadMicroHead(const std::string& containerPath, int entry);

enum class RowColour {
    Plain,       // the list's own colour
    Extended,    // not one of the game's own portraits (built-in flag 0): blue
    BeyondLimit, // an image lies at or beyond 2 GiB, where the game cannot reach it: red
};
// BeyondLimit wins over Extended.
RowColour RowColourOf(const std::string& programDir, const std::string& containerPath, int entry);

// Whether the delete command may blank the entry: entries 0 to 1999, the ones with an owner-name
// place; the entries from 2000 on are not deleted.
bool Deletable(int entry);

// Some type of the entry has a backup in the program's Backup folder.
bool HasBackup(const std::string& programDir, int entry);

} // namespace visagist
