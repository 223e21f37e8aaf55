// Loading the entry list of a game folder, and saving edited owner names: the window-free core
// of the main window's load and close.
#pragma once

#include "game/Check.h"
#include "game/EntryChanges.h"
#include "game/IconSheet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace visagist {

constexpr std::uint16_t NotListed = 0xFFFF;

struct PortraitRow {
    int Entry = 0;
    std::string Name;  // owner name as shown
    int IconIndex = 0; // into PortraitList::Icons: 0, the black square, when the micro head is
                       // blank or unreadable; 1, 2, …: micro heads in list order
    std::array<std::int64_t, 4> SlotSizes{};    // item-row sizes by slot, −1 when not located
    std::array<std::int64_t, 4> ImageOffsets{}; // absolute texture positions, −1 when not located
};

struct PortraitListOptions {
    std::string ProgramDir; // data.bin and the settings file live here
    std::string IniPath;
    std::string DocumentsDir;       // where the game's edit data is looked for ("" for none)
    std::string GameDir;            // ending with '/'
    bool ShowAllImages = false;     // list entries whose small head is blank too
    bool AutoEnable = false;        // switch on listed entries that have a micro head
    bool ApplyEnableChanges = true; // false: read only (the command-line list)
    bool ReadMicroHeads = true;     // false: rows without icons (IconIndex 0)
    int SystemLocale = 0;           // 0: the system's own
    std::function<void(int entry, int entryCount)> Progress;
    // When set, each row is handed over as soon as it is complete, in list order, instead of
    // being kept in PortraitList::Rows (which then stays empty): a caller that only prints the
    // rows keeps none of them in memory.
    std::function<void(PortraitRow&& row)> TakeRow;
};

// Why a list holds no entries, or stopped part-way.
enum class ListProblem {
    None,
    CannotOpen,   // the container cannot be opened: ErrorNumber says why
    NotContainer, // the file does not begin with "LINK"
    Damaged,      // the container's tables keep the list from loading: Damage says where
    NoEntries,    // the container holds no entries
    OutOfMemory,  // memory ran out part-way: the list holds the rows made until then
};

struct PortraitList {
    std::string GameDir, GameExeName, ContainerPath;
    std::int64_t ContainerSize = 0;
    int GameLanguage = 0; // 1028, 1041, 2052 or 0
    std::uint16_t EntryCount = 0;
    std::vector<std::uint16_t> EntryRow; // list row of each entry, NotListed when not listed
    std::vector<PortraitRow> Rows;
    IconSheet Icons; // the rows' micro heads
    // An entry's enable bit could not be switched: the enable table could not be read, the
    // table has no bit for the entry, or the change failed (EnableChange says why; nothing of it
    // was written then).
    bool EnableChangesFailed = false;
    EntryChangeResult EnableChange;
    ListProblem Problem = ListProblem::None;
    int ErrorNumber = 0;                // for CannotOpen
    std::optional<CheckFinding> Damage; // for Damaged: the first finding that keeps it unread
};

// Reads the container of options.GameDir and names its entries. Entries whose small head is
// blank are not listed (unless ShowAllImages) and are switched off; with AutoEnable, listed
// entries with a micro head are switched on (both only with ApplyEnableChanges; a change that
// fails is reported in EnableChangesFailed). A list without entries, or one stopped because memory
// ran out, says why in Problem.
PortraitList LoadPortraitList(const PortraitListOptions& options);

// The name shown for an entry before the edit data is consulted: "新武将" + (entry − 1199) for
// entries 1200 to 1279, else the data.bin name or the entry number.
std::string DefaultOwnerName(const std::string& programDir, int entry, int systemLocale);

// Stores edited names as the window's close does: rows (entry, name) in list order; a name
// equal to the entry number is skipped, "NULL", "null" or one to four spaces clear the name,
// entries 1200 to 1279 are never stored. With the game folder, the names changed are one step of
// its change history. Returns the entries whose name could not be written.
std::vector<int> SaveOwnerNames(const std::string& programDir,
                                const std::vector<std::pair<int, std::string>>& rows,
                                const std::string& gameDir = "");

} // namespace visagist
