// The loaded game's rows, entry-to-row map, icons and working images.
#include "game/LoadedGame.h"

#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

// Rows are appended in the order given, so a row's number is its position in `rows`; entries left
// out keep NotListed. {0, 2, 5} out of 6 gives the map 0, -, 1, -, -, 2. Each entry must be below
// `entries`, because EntryRow is indexed without a check.
PortraitList ListOf(std::uint16_t entries, const std::vector<std::pair<int, bool>>& rows) {
    PortraitList list;
    list.EntryCount = entries;
    list.EntryRow.assign(entries, NotListed);
    for (const auto& [entry, withIcon] : rows) {
        PortraitRow row;
        row.Entry = entry;
        row.Name = "n" + std::to_string(entry);
        if (withIcon) row.IconIndex = list.Icons.Add(Bitmap(32, 32));
        // Read before the push_back, while the size still equals the number this row is about to
        // get.
        list.EntryRow[std::size_t(entry)] = std::uint16_t(list.Rows.size());
        list.Rows.push_back(std::move(row));
    }
    return list;
}

TEST(LoadedGame, TypesAndSlots) {
    const std::pair<PortraitType, int> cases[] = {{PortraitType::SmallHead, 0},
                                                  {PortraitType::MicroHead, 1},
                                                  {PortraitType::HalfBody, 2},
                                                  {PortraitType::MediumHead, 3}};
    for (const auto& [type, slot] : cases) {
        EXPECT_EQ(SlotOf(type), slot);
        EXPECT_EQ(TypeOfSlot(slot), type);
    }
}

TEST(LoadedGame, RowsIconsAndEntryMap) {
    LoadedGame game;
    game.Load(ListOf(6, {{0, true}, {2, false}, {5, true}}));
    ASSERT_EQ(game.RowCount(), 3);
    EXPECT_EQ(game.IconCount(), 3); // the black square, then entries 0 and 5
    EXPECT_EQ(game.Row(0).IconIndex, 1);
    EXPECT_EQ(game.Row(1).IconIndex, 0);
    EXPECT_EQ(game.Row(2).IconIndex, 2);
    // Entry 1 exists but has no row, 6 is one past the last of six entries and -1 lies below the
    // first; all three answer -1.
    const std::pair<int, int> rows[] = {{0, 0}, {1, -1}, {2, 1}, {5, 2}, {6, -1}, {-1, -1}};
    for (const auto& [entry, row] : rows)
        EXPECT_EQ(game.RowOfEntry(entry), row) << entry;

    // A blank row gets an icon of its own; a row with an icon has it replaced.
    game.SetRowIcon(1, Bitmap(32, 32));
    EXPECT_EQ(game.Row(1).IconIndex, 3);
    game.SetRowIcon(0, MakeSolidImage(16, 16, MakeRgb(0, 0, 255)));
    EXPECT_EQ(game.Row(0).IconIndex, 1);
    EXPECT_EQ(game.Icon(1), MakeSolidImage(32, 32, MakeRgb(0, 0, 255))) << "scaled to 32 × 32";
    EXPECT_EQ(game.Icon(2), Bitmap(32, 32)) << "the other icons stay";

    EXPECT_FALSE(game.NamesChanged());
    game.SetName(2, "x");
    EXPECT_TRUE(game.NamesChanged());
    // One row without an icon replaces everything, so the icon count drops from four to the black
    // square alone.
    game.Load(ListOf(1, {{0, false}}));
    EXPECT_FALSE(game.NamesChanged()) << "a fresh load forgets edits";
    EXPECT_EQ(game.IconCount(), 1);
}

TEST(LoadedGame, WorkingImagesByType) {
    LoadedGame game;
    // The image is assigned through the returned reference, and filling one type must leave the
    // others empty.
    game.WorkingImage(PortraitType::HalfBody) = Bitmap(512, 512);
    EXPECT_EQ(game.WorkingImage(PortraitType::HalfBody).Width(), 512);
    EXPECT_TRUE(game.WorkingImage(PortraitType::MicroHead).Empty());
}

} // namespace
} // namespace visagist
