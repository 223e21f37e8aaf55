/*
 * Keeps a loaded portrait list in memory: Load moves in its rows, icons and entry-to-row table,
 * and the setters then edit single rows.
 */
#include "game/LoadedGame.h"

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
    // Must precede the icons_ assignment below, since it empties the sheet.
    ClearRows();
    rows_.reserve(list.Rows.size());
    for (PortraitRow& row : list.Rows)
        rows_.push_back({row.Entry, std::move(row.Name), row.IconIndex});
    icons_ = std::move(list.Icons);
}

void LoadedGame::ClearRows() {
    rows_.clear();
    icons_ = IconSheet();
    namesChanged_ = false;
}

int LoadedGame::RowOfEntry(int entry) const {
    if (entry < 0 || std::size_t(entry) >= entryRow_.size()) return -1;
    const std::uint16_t row = entryRow_[std::size_t(entry)];
    // ClearRows leaves entryRow_ filled, so after it an entry mapped to row 3 gives -1 because 3
    // >= 0.
    return row == NotListed || row >= rows_.size() ? -1 : int(row);
}

void LoadedGame::SetName(int row, std::string name) {
    // A row of -1 turns into a huge index, so at() throws before namesChanged_ is set.
    rows_.at(std::size_t(row)).Name = std::move(name);
    namesChanged_ = true;
}

void LoadedGame::SetIconIndex(int row, int iconIndex) {
    rows_.at(std::size_t(row)).IconIndex = iconIndex;
}

void LoadedGame::SetRowIcon(int row, const Bitmap& microHead) {
    // A blank row takes the index AddIcon returns.
    if (!IsBlank(Row(row)))
        ReplaceIcon(Row(row).IconIndex, microHead);
    else
        SetIconIndex(row, AddIcon(microHead));
}

} // namespace visagist
