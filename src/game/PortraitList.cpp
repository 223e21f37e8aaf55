#include "game/PortraitList.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"
#include "game/Container.h"
#include "game/FileHandle.h"
#include "game/OwnerNames.h"
#include "game/UniConv.h"
#include "game/VersionInfo.h"

namespace visagist {

namespace {

constexpr int FirstNewOfficer = 1200, LastNewOfficer = 1279;

bool IsNewOfficerEntry(int entry) {
    return entry >= FirstNewOfficer && entry <= LastNewOfficer;
}

std::string NewOfficerName(int entry) {
    return "新武将" + std::to_string(entry - (FirstNewOfficer - 1));
}

std::string ShownName(const FileHandle& dataBin, int entry, int systemLocale) {
    if (IsNewOfficerEntry(entry)) return NewOfficerName(entry);
    std::string name = ReadOwnerName(dataBin, entry, std::to_string(entry));
    if (systemLocale == LangTraditionalChinese) name = ToTraditionalChinese(name);
    return name;
}

} // namespace

std::string DefaultOwnerName(const std::string& programDir, int entry, int systemLocale) {
    FileHandle dataBin(DataBinPath(programDir), ModeRead);
    return ShownName(dataBin, entry, systemLocale ? systemLocale : SystemDefaultLocale());
}

PortraitList LoadPortraitList(const PortraitListOptions& options) {
    PortraitList list;
    const int systemLocale = options.SystemLocale ? options.SystemLocale : SystemDefaultLocale();
    list.GameDir = options.GameDir;
    list.GameExeName = ReadSetting(options.IniPath, settings::GameFile);
    list.ResFilePath = ResolveCaseInsensitive(list.GameDir + "resfiles_01.bin");
    TFileVersionInfo version;
    if (ReadVersionInfo(ResolveCaseInsensitive(list.GameDir + list.GameExeName), version))
        list.GameLanguage = version.LocaleLNG;
    list.ResFileSize = GetFileSize64(list.ResFilePath);

    // One routine, one opening of each file: the container, data.bin and the enable table.
    FileHandle container(list.ResFilePath, ModeRead);
    FileHandle dataBin(DataBinPath(options.ProgramDir), ModeRead);
    FileHandle enableTable;
    if (options.ApplyEnableChanges && FileExists(EnableTablePath(list.GameDir)))
        enableTable = FileHandle(EnableTablePath(list.GameDir), ModeReadWrite);

    PortraitSlot located;
    list.EntryCount = LocateSlot(container, 0, 0, located);
    list.EntryRow.assign(list.EntryCount, NotListed);
    int nextIcon = 1;
    for (int entry = 0; entry < list.EntryCount; ++entry) {
        if (options.Progress) options.Progress(entry, list.EntryCount);
        const bool hasSmallHead =
            LocateSlot(container, 0, entry, located) != 0 && located.ImageSize > BlankImageSize;
        if (!hasSmallHead && !options.ShowAllImages) {
            if (enableTable.IsOpen()) SetEnableBit(enableTable, entry, false);
            continue;
        }
        PortraitRow row;
        row.Entry = entry;
        row.Name = ShownName(dataBin, entry, systemLocale);
        for (int slot = 0; slot < SlotCount; ++slot) {
            PortraitSlot image;
            const bool found = LocateSlot(container, slot, entry, image) != 0;
            row.SlotSizes[slot] = found ? image.ImageSize : -1;
            row.ImageOffsets[slot] = found ? image.ImageOffset : -1;
            if (slot == 1 && found && image.ImageSize != BlankImageSize)
                row.MicroHead = ReadSlotBitmap(container, image.ImageOffset);
        }
        if (!row.MicroHead.Empty()) {
            row.IconIndex = nextIcon++;
            if (options.AutoEnable && enableTable.IsOpen()) SetEnableBit(enableTable, entry, true);
        }
        list.EntryRow[entry] = std::uint16_t(list.Rows.size());
        list.Rows.push_back(std::move(row));
    }

    for (const OfficerName& officer :
         ReadOfficerNames(options.DocumentsDir, options.IniPath, list.GameLanguage, systemLocale)) {
        if (officer.Portrait < list.EntryCount && list.EntryRow[officer.Portrait] != NotListed)
            list.Rows[list.EntryRow[officer.Portrait]].Name = officer.Name;
    }
    return list;
}

std::vector<int> SaveOwnerNames(const std::string& programDir,
                                const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<int> failed;
    for (const auto& [entryText, shownName] : rows) {
        long entry = -1;
        try {
            std::size_t used = 0;
            entry = std::stol(entryText, &used);
            if (used != entryText.size()) continue;
        } catch (const std::exception&) {
            continue;
        }
        // The entry's own number is what the list shows when no name is known.
        if (shownName == entryText) continue;
        std::string name = shownName;
        const bool onlySpaces =
            !name.empty() && name.size() <= 4 && name.find_first_not_of(' ') == std::string::npos;
        if (name == "NULL" || name == "null" || onlySpaces) name.clear();
        if (IsNewOfficerEntry(int(entry))) continue;
        if (!WriteOwnerName(programDir, int(entry), name)) failed.push_back(int(entry));
    }
    return failed;
}

} // namespace visagist
