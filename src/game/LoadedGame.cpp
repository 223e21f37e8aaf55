#include "game/LoadedGame.h"

#include "imaging/PixelOps.h"

#include <utility>

namespace visagist {

void LoadedGame::SetProgramDir(const std::string& programDir) {
    ProgramDir = programDir;
    IniPath = programDir + "visagist.Ini";
}

void LoadedGame::Load(PortraitList list) {
    GameExeName = std::move(list.GameExeName);
    ContainerPath = std::move(list.ContainerPath);
    GameLanguage = list.GameLanguage;
    EntryCount = list.EntryCount;
    entryRow_ = std::move(list.EntryRow);
    ClearRows();
    rows_.reserve(list.Rows.size());
    for (PortraitRow& row : list.Rows) {
        int icon = BlankIcon;
        if (row.IconIndex != BlankIcon) icon = AddIcon(std::move(row.MicroHead));
        rows_.push_back({row.Entry, std::move(row.Name), icon});
    }
}

void LoadedGame::ClearRows() {
    rows_.clear();
    icons_.clear();
    icons_.push_back(MakeSolidImage(32, 32, MakeRgb(0, 0, 0)));
    namesChanged_ = false;
}

int LoadedGame::RowOfEntry(int entry) const {
    if (entry < 0 || std::size_t(entry) >= entryRow_.size()) return -1;
    const std::uint16_t row = entryRow_[std::size_t(entry)];
    return row == NotListed || row >= rows_.size() ? -1 : int(row);
}

void LoadedGame::SetName(int row, std::string name) {
    rows_.at(std::size_t(row)).Name = std::move(name);
    namesChanged_ = true;
}

void LoadedGame::SetIconIndex(int row, int iconIndex) {
    rows_.at(std::size_t(row)).IconIndex = iconIndex;
}

int LoadedGame::AddIcon(Bitmap icon) {
    icons_.push_back(std::move(icon));
    return int(icons_.size()) - 1;
}

void LoadedGame::ReplaceIcon(int index, Bitmap icon) {
    if (index < 0 || index >= IconCount()) return;
    icons_[std::size_t(index)] = std::move(icon);
}

void LoadedGame::SetRowIcon(int row, Bitmap microHead) {
    if (!IsBlank(Row(row)))
        ReplaceIcon(Row(row).IconIndex, std::move(microHead));
    else
        SetIconIndex(row, AddIcon(std::move(microHead)));
}

} // namespace visagist
