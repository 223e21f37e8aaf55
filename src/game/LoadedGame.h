// What loading a game produces and every window shares: the program's and the game's paths, the
// language, the listed rows with their icons, the entry-to-row map, and the four working images
// with the flag that says they hold a picture not yet written. No windows: the main window owns
// one and shows it, the other windows receive it.
#pragma once

#include "common/PortraitTypes.h"
#include "game/Container.h"
#include "game/IconSheet.h"
#include "game/PortraitList.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

// One row of the list.
struct GameRow {
    int Entry = 0;
    std::string Name;  // the owner's name as shown (UTF-8)
    int IconIndex = 0; // into the icons; BlankIcon for a row without a micro head
};

// The black square every row without a micro head shares.
constexpr int BlankIcon = 0;
// The row's entry has no micro head to show: its images are blank.
constexpr bool IsBlank(const GameRow& row) {
    return row.IconIndex == BlankIcon;
}

class LoadedGame {
public:
    // The program's own folder (ends with '/') and its settings file; the documents folder
    // where the game's edit data lies ("" when none).
    std::string ProgramDir;
    std::string IniPath;
    std::string DocumentsDir;
    // The loaded game: "" before loading.
    std::string GameDir; // ends with '/'
    std::string GameExeName;
    std::string ContainerPath;
    int GameLanguage = 0; // 1028, 1041, 2052 or 0
    std::uint16_t EntryCount = 0;

    // Sets the program's folder and the settings file inside it.
    void SetProgramDir(const std::string& programDir);

    // Takes the rows of a freshly read list: icon 0 is a black square, then one icon per row
    // with a micro head. Edited names are forgotten.
    void Load(PortraitList list);
    // No rows and no icons (the paths stay).
    void ClearRows();

    int RowCount() const { return int(rows_.size()); }
    const GameRow& Row(int row) const { return rows_.at(std::size_t(row)); }
    // The row that shows an entry; −1 when the entry is not listed or out of range.
    int RowOfEntry(int entry) const;
    void SetName(int row, std::string name); // marks the names as edited
    bool NamesChanged() const { return namesChanged_; }
    // The edited names are to be dropped, not offered for saving (the names file was reset).
    void DiscardNameEdits() { namesChanged_ = false; }
    void SetIconIndex(int row, int iconIndex);

    // Icons: the entries' micro heads at 32 × 32 (other sizes are scaled), 0 the black square.
    int IconCount() const { return icons_.Count(); }
    Bitmap Icon(int index) const { return icons_.Icon(index); } // a copy
    int AddIcon(const Bitmap& icon) { return icons_.Add(icon); }
    void ReplaceIcon(int index, const Bitmap& icon) { icons_.Replace(index, icon); }
    // Gives the row a new micro head: its own icon is replaced, a blank row gets a new one.
    void SetRowIcon(int row, const Bitmap& microHead);

    // The working images: the selected entry's textures as read, or a new picture to write.
    Bitmap& WorkingImage(PortraitType type) { return working_[std::size_t(SlotOf(type))]; }
    const Bitmap& WorkingImage(PortraitType type) const {
        return working_[std::size_t(SlotOf(type))];
    }
    // The working images hold a picture not yet written into the container.
    bool ImagePending = false;

private:
    std::vector<GameRow> rows_;
    std::vector<std::uint16_t> entryRow_; // list row of each entry, NotListed when not listed
    IconSheet icons_;
    std::array<Bitmap, SlotCount> working_;
    bool namesChanged_ = false;
};

} // namespace visagist
