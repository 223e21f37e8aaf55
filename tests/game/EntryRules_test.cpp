/*
 * Checks the rules that decide how an entry is shown and treated: its row colour, whether it can
 * be deleted, whether a backup exists and what its four pictures look like. Tests that need files
 * build a fresh game folder from one small three-entry container and then alter a single thing,
 * such as an item row, the side file or a backup file. The rule is then asked through the folder's
 * paths, so each answer comes from what is on disk.
 */
#include "game/EntryRules.h"

#include "GameFolder.h"
#include "support/ContainerWriter.h"

#include <cstdio>
#include <filesystem>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// Entries 0..2: entry 0 full in every set, entry 1 blank in every set, entry 2 a small head only.
fx::ContainerSpec ThreeEntries() {
    // The seed 10 * slot + entry + 1 differs for each full image (entry 0 of slot 2 gets 21, entry
    // 2 of slot 0 gets 3), so a picture read from the wrong place shows up as wrong pixels.
    fx::ContainerSpec spec;
    spec.sets.resize(4);
    for (int slot = 0; slot < 4; ++slot) {
        const auto& shape = fx::kStandardSlots[std::size_t(slot)];
        for (int entry = 0; entry < 3; ++entry) {
            const bool full = entry == 0 || (entry == 2 && slot == 0);
            if (full)
                spec.sets[std::size_t(slot)].images.push_back(
                    {fx::TextureBytes(shape.edge, std::uint32_t(10 * slot + entry + 1)),
                     shape.shownWidth, shape.shownHeight});
            else
                spec.sets[std::size_t(slot)].images.push_back({fx::BlankImageBytes(), 1, 1});
        }
    }
    return spec;
}

// Moves the image of the entry in the set to an absolute position by its item row (the row
// holds the position relative to the set's block).
void MoveImageTo(GameFolder& game, int slot, int entry, std::uint64_t position) {
    // Only the row changes and the file keeps its size, so an image can be said to lie beyond 2
    // GiB without a file that large. The position must not be below the block's offset, or the
    // unsigned subtraction wraps.
    Bytes container = game.Container();
    fx::SetU32(container, game.layout.itemRowOffsets[std::size_t(slot)][std::size_t(entry)],
               std::uint32_t(position - game.layout.blockOffsets[std::size_t(slot)]));
    fx::WriteFileBytes(game.containerPath, container);
}

// %04d pads but never cuts: entry 7 of type 1 gives "0007_1.Bak", entry 12345 of type 3 gives
// "12345_3.Bak".
std::string BackupName(int entry, int type) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d_%d.Bak", entry, type);
    return name;
}

} // namespace

TEST(EntryRules, RowColourAtTheTwoGibLimitAndForExtendedEntries) {
    constexpr std::uint64_t limit = std::uint64_t(1) << 31;
    struct Case {
        const char* name;
        int movedSlot;          // -1: no image moved
        std::uint64_t position; // where the moved image is said to lie
        bool builtIn;           // the entry's built-in flag in data.bin
        bool withSideFile;
        RowColour expected;
    };
    // The image's start decides, not its end: at 2147483647 the row is still Plain although the
    // texture would run past the limit, and one byte further it is BeyondLimit. One image beyond
    // the limit is enough, whichever slot it is in.
    const Case cases[] = {
        {"own portrait", -1, 0, true, true, RowColour::Plain},
        {"extended entry", -1, 0, false, true, RowColour::Extended},
        {"last byte below the limit", 3, limit - 1, true, true, RowColour::Plain},
        {"at the limit", 3, limit, true, true, RowColour::BeyondLimit},
        {"half-body beyond", 2, limit + 4096, true, true, RowColour::BeyondLimit},
        {"beyond wins over extended", 0, limit, false, true, RowColour::BeyondLimit},
        {"no side file: not extended", -1, 0, false, false, RowColour::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game(ThreeEntries());
        if (c.withSideFile)
            fx::WriteFileBytes(game.programDir + "data.bin",
                               fx::DataBinBytes({}, [&](int e) { return e != 0 || c.builtIn; }));
        if (c.movedSlot >= 0) MoveImageTo(game, c.movedSlot, 0, c.position);
        EXPECT_EQ(RowColourOf(game.programDir, game.containerPath, 0), c.expected);
    }
}

TEST(EntryRules, OnlyEntriesWithANamePlaceAreDeletable) {
    // The name places run from 0 to 1999, so both sides of the upper edge are asked, and -1 stands
    // for no entry.
    for (const auto& [entry, deletable] :
         {std::pair{0, true}, {1999, true}, {2000, false}, {4000, false}, {-1, false}})
        EXPECT_EQ(Deletable(entry), deletable) << entry;
}

TEST(EntryRules, HasBackupFindsAnyTypeInAFolderOfAnyLetterCase) {
    struct Case {
        const char* folder;
        int entry, type;
        int asked;
        bool expected;
    };
    // The refused cases are near misses: a neighbouring number, 70 when 7 is asked, and a folder
    // whose name merely begins with "Backup". Matching by prefix or by loose digits would accept
    // some of them.
    const Case cases[] = {
        {"Backup", 7, 1, 7, true},  {"backup", 7, 4, 7, true},   {"BACKUP", 12345, 3, 12345, true},
        {"Backup", 7, 2, 8, false}, {"Backup", 70, 2, 7, false}, {"Backups", 7, 1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + BackupName(c.entry, c.type));
        GameFolder game(ThreeEntries());
        fx::WriteFileBytes(game.programDir + c.folder + "/" + BackupName(c.entry, c.type),
                           Bytes(64, 1));
        EXPECT_EQ(HasBackup(game.programDir, c.asked), c.expected);
    }
    GameFolder empty(ThreeEntries());
    EXPECT_FALSE(HasBackup(empty.programDir, 0)); // no Backup folder at all
}

TEST(EntryRules, ReadEntryImagesGivesBlackSquaresForBlankImages) {
    GameFolder game(ThreeEntries());
    for (int entry : {1, 2}) {
        SCOPED_TRACE(entry);
        const auto images = ReadEntryImages(game.containerPath, entry);
        ASSERT_TRUE(images.has_value());
        for (int slot = 0; slot < 4; ++slot) {
            const Bitmap& picture = (*images)[std::size_t(slot)];
            const int edge = fx::kStandardSlots[std::size_t(slot)].edge;
            ASSERT_EQ(picture.Width(), edge);
            ASSERT_EQ(picture.Height(), edge);
            // Entry 2 mixes both kinds: only its slot 0 holds a texture. A blank image is stored
            // as 1 by 1 but must still come back at the slot's full edge.
            const bool full = entry == 2 && slot == 0;
            // The texture's first pixel (BGRA) against black.
            const Bytes texture = fx::TextureBytes(edge, std::uint32_t(10 * slot + entry + 1));
            const std::uint8_t* pixel = picture.Row(0);
            // Alpha is left out, since the rule tested here is about black colour channels only.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(pixel[channel], full ? texture[44 + std::size_t(channel)] : 0)
                    << "slot " << slot << " channel " << channel;
        }
    }
    EXPECT_FALSE(ReadEntryImages(game.containerPath, 3).has_value()); // beyond the last entry
    EXPECT_FALSE(ReadEntryImages(game.gameDir + "missing.bin", 0).has_value());
}
