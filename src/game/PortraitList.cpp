#include "game/PortraitList.h"

#include "common/FileHandle.h"
#include "common/FileIo.h"
#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"
#include "game/Container.h"
#include "game/ContainerTables.h"
#include "game/EntryChanges.h"
#include "game/History.h"
#include "game/Journal.h"
#include "game/OwnerNames.h"
#include "game/SideFileTables.h"
#include "game/TextEncoding.h"
#include "game/VersionInfo.h"
#include "game/WriteLock.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <optional>

namespace visagist {

namespace {

constexpr int FirstNewOfficer = 1200, LastNewOfficer = 1279;

bool IsNewOfficerEntry(int entry) {
    return entry >= FirstNewOfficer && entry <= LastNewOfficer;
}

std::string NewOfficerName(int entry) {
    return "新武将" + std::to_string(entry - (FirstNewOfficer - 1));
}

std::string ShownName(const OwnerNameTable& names, int entry, int systemLocale) {
    if (IsNewOfficerEntry(entry)) return NewOfficerName(entry);
    std::string name = names.Name(entry, std::to_string(entry));
    if (systemLocale == LangTraditionalChinese) name = ToTraditionalChinese(name);
    return name;
}

} // namespace

std::string DefaultOwnerName(const std::string& programDir, int entry, int systemLocale) {
    return ShownName(OwnerNameTable(programDir), entry,
                     systemLocale ? systemLocale : SystemDefaultLocale());
}

namespace {

// Why a container gave no entries, in the check's words: the first finding that keeps the
// tables from being read.
void DiagnoseEmptyList(PortraitList& list) {
    const CheckReport report = CheckGameFolder(list.GameDir, 16);
    for (const CheckFinding& finding : report.Findings) {
        switch (finding.Problem) {
        case CheckProblem::CannotOpen:
            list.Problem = ListProblem::CannotOpen;
            return;
        case CheckProblem::NotContainer:
            list.Problem = ListProblem::NotContainer;
            return;
        case CheckProblem::HeaderCut:
        case CheckProblem::TooFewBlocks:
        case CheckProblem::BlockOutside:
        case CheckProblem::SetNotImageSet:
        case CheckProblem::TablesOutside:
        case CheckProblem::EntryCountsDiffer:
            list.Problem = ListProblem::Damaged;
            list.Damage = finding;
            return;
        default:
            break;
        }
    }
    list.Problem = ListProblem::NoEntries;
}

void ReadPortraitList(const PortraitListOptions& options, PortraitList& list);

} // namespace

PortraitList LoadPortraitList(const PortraitListOptions& options) {
    PortraitList list;
    try {
        ReadPortraitList(options, list);
    } catch (const std::bad_alloc&) {
        // The rows made so far stay; the entries after the last of them count as not read.
        list.Problem = ListProblem::OutOfMemory;
        int entries = 0;
        for (int entry = 0; entry < int(list.EntryRow.size()); ++entry)
            if (list.EntryRow[std::size_t(entry)] != NotListed) entries = entry + 1;
        list.EntryCount = std::uint16_t(entries);
        list.EntryRow.resize(std::size_t(entries));
    }
    return list;
}

namespace {

void ReadPortraitList(const PortraitListOptions& options, PortraitList& list) {
    const int systemLocale = options.SystemLocale ? options.SystemLocale : SystemDefaultLocale();
    list.GameDir = options.GameDir;
    list.GameExeName = ReadSetting(options.IniPath, settings::GameExecutable);
    list.ContainerPath = ContainerPath(list.GameDir);
    VersionInfo version; // (the reading finds the file in any letter case)
    if (ReadVersionInfo(list.GameDir + list.GameExeName, version))
        list.GameLanguage = version.Language;

    // One routine, one opening and one read of each file: the container's tables, data.bin's
    // names and the enable table, read as one state under the shared lock.
    ReadLock readLock = ReadLock::Acquire(list.GameDir);
    FileHandle container = OpenGameFile(list.ContainerPath, ModeRead);
    if (!container.IsOpen()) {
        list.Problem = ListProblem::CannotOpen;
        list.ErrorNumber = errno;
        return;
    }
    list.ContainerSize = std::max<std::int64_t>(container.Size(), 0);
    const OwnerNameTable names(options.ProgramDir);
    // The enable table is read here; the bits that differ are switched afterwards in one change.
    std::vector<std::uint8_t> enableTable;
    const bool changeEnableBits =
        options.ApplyEnableChanges && FileExists(EnableTablePath(list.GameDir));
    const bool tableRead =
        changeEnableBits && ReadWholeFile(EnableTablePath(list.GameDir), enableTable).Ok();
    if (changeEnableBits && !tableRead) list.EnableChangesFailed = true;
    std::vector<EnableSwitch> switches;
    const auto switchEntry = [&](int entry, bool on) {
        if (!tableRead) return;
        const std::int64_t position = EnableBitPosition(entry);
        if (position >= std::int64_t(enableTable.size())) {
            list.EnableChangesFailed = true; // the table has no bit for the entry
            return;
        }
        if (((enableTable[std::size_t(position)] & EnableBitMask(entry)) != 0) != on)
            switches.push_back({entry, on});
    };

    // Every table is read once; the lookups below then cost no reads.
    const ContainerTables tables(container);
    // The list numbers its entries in 16 bits.
    if (const std::optional<LocatedImage> first = tables.Locate(0, 0))
        list.EntryCount = std::uint16_t(first->SetEntries);
    if (list.EntryCount == 0) {
        readLock = ReadLock();
        DiagnoseEmptyList(list);
        return;
    }
    list.EntryRow.assign(list.EntryCount, NotListed);
    if (!options.TakeRow) list.Rows.reserve(list.EntryCount);

    // The game's edit data names its user-made officers' entries; a later record wins.
    std::map<int, std::string> officerNames;
    for (OfficerName& officer :
         ReadOfficerNames(options.DocumentsDir, options.IniPath, list.GameLanguage, systemLocale))
        officerNames[officer.Portrait] = std::move(officer.Name);

    // The icons of every listed entry with a micro head, in one block taken before the first.
    const auto listed = [&](int entry) {
        const std::optional<LocatedImage> smallHead = tables.Locate(0, entry);
        return options.ShowAllImages || (smallHead && !IsBlank(*smallHead));
    };
    const auto microHead = [&](int entry) -> std::optional<LocatedImage> {
        std::optional<LocatedImage> image = tables.Locate(SlotOf(PortraitType::MicroHead), entry);
        if (!options.ReadMicroHeads || !image || IsBlank(*image)) return std::nullopt;
        return image;
    };
    int iconCount = 0;
    for (int entry = 0; entry < list.EntryCount && options.ReadMicroHeads; ++entry)
        iconCount += listed(entry) && microHead(entry);
    list.Icons = IconSheet(iconCount);

    std::uint16_t rowCount = 0;
    for (int entry = 0; entry < list.EntryCount; ++entry) {
        if (options.Progress) options.Progress(entry, list.EntryCount);
        if (!listed(entry)) {
            switchEntry(entry, false);
            continue;
        }
        PortraitRow row;
        row.Entry = entry;
        const auto officer = officerNames.find(entry);
        row.Name =
            officer != officerNames.end() ? officer->second : ShownName(names, entry, systemLocale);
        for (int slot = 0; slot < SlotCount; ++slot) {
            const std::optional<LocatedImage> image = tables.Locate(slot, entry);
            row.SlotSizes[slot] = image ? image->ImageSize : -1;
            row.ImageOffsets[slot] = image ? image->ImageOffset : -1;
        }
        if (const std::optional<LocatedImage> image = microHead(entry)) {
            // Read straight into the block; a texture of another size is read whole and scaled.
            if (tables.ReadMicroHead(image->ImageOffset, list.Icons.AddPixels())) {
                row.IconIndex = list.Icons.Count() - 1;
            } else {
                list.Icons.DropLast();
                const Bitmap texture = tables.ReadTexture(image->ImageOffset);
                if (!texture.Empty()) row.IconIndex = list.Icons.Add(texture);
            }
        }
        if (row.IconIndex != 0 && options.AutoEnable) switchEntry(entry, true);
        list.EntryRow[entry] = rowCount++;
        if (options.TakeRow)
            options.TakeRow(std::move(row));
        else
            list.Rows.push_back(std::move(row));
    }

    // Switched under the folder's write lock and through the journal, like every other change.
    // While an interrupted change could not be rolled back the files are left alone.
    readLock = ReadLock();
    if (!switches.empty() && InspectJournal(list.GameDir).State != JournalState::Pending) {
        list.EnableChange = SetEntriesEnabled(list.GameDir, switches);
        if (!list.EnableChange.Ok()) list.EnableChangesFailed = true;
    }
}

} // namespace

std::vector<int> SaveOwnerNames(const std::string& programDir,
                                const std::vector<std::pair<int, std::string>>& rows,
                                const std::string& gameDir) {
    std::vector<int> failed;
    // The game folder's write lock keeps the step whole beside another program's changes.
    std::optional<GameChange> change;
    std::optional<StepRecorder> step;
    if (!gameDir.empty()) {
        change.emplace(GameChange::Open(gameDir));
        step.emplace(*change, StepKind::Rename);
    }
    for (const auto& [entry, shownName] : rows) {
        if (entry < 0) continue;
        // The entry's own number is what the list shows when no name is known.
        if (shownName == std::to_string(entry)) continue;
        std::string name = shownName;
        const bool onlySpaces =
            !name.empty() && name.size() <= 4 && name.find_first_not_of(' ') == std::string::npos;
        if (name == "NULL" || name == "null" || onlySpaces) name.clear();
        if (IsNewOfficerEntry(entry)) continue;
        if (step) step->Note(entry, 0, true);
        if (!WriteOwnerName(programDir, entry, name)) failed.push_back(entry);
    }
    if (step) (void)step->Finish();
    return failed;
}

} // namespace visagist
