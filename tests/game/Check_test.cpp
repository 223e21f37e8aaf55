// The check of a game folder on a table of damaged containers, each damage made by hand at the
// byte level, and on sound ones with abandoned bytes, where the reclaimable bytes must agree with
// what the rebuild really gives back.
#include "game/Check.h"

#include "GameFolder.h"
#include "common/FileIo.h"
#include "game/EntryChanges.h"
#include "game/Journal.h"
#include "game/Rebuild.h"
#include "support/ContainerWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// A row holds two 32-bit numbers: the image's position, counted from the start of its set and not
// of the file, and at + 4 the image's size in bytes.
std::size_t ItemRow(const fx::ContainerLayout& layout, int set, int entry) {
    return std::size_t(layout.itemRowOffsets[set][entry]);
}

// The problem is reported about the place (as the first or, for overlaps, the second party).
bool Has(const CheckReport& report, CheckProblem problem, int set, int entry) {
    // One damage can bring several findings in an order the test does not fix, so the list is
    // searched. Set and entry must agree on the same side: the set of one party is never paired
    // with the entry of the other.
    for (const CheckFinding& f : report.Findings)
        if (f.Problem == problem && ((f.Where.Set == set && f.Where.Entry == entry) ||
                                     (f.Other.Set == set && f.Other.Entry == entry)))
            return true;
    return false;
}

} // namespace

// Asks two things of each damaged container: that the check names the expected problem at the
// expected place, and that its forecast of a refused rebuild matches what RebuildContainer then
// does.
TEST(Check, FindsEachDamageOfTheContainerAndItsTables) {
    struct Case {
        const char* what;
        std::function<void(Bytes&, const fx::ContainerLayout&)> damage;
        CheckProblem problem;
        // -1 means no particular place: set -1 with entry -1 is the container as a whole, and a
        // set with entry -1 is a problem of the set and not of one image.
        int set, entry;
        // True where the header, the tables or an image cannot be found where they are claimed to
        // be; the other damages still leave enough for a rebuild to go through.
        bool rebuildRefuses;
    };
    using L = const fx::ContainerLayout&;
    // Block rows of eight bytes start at byte 16, position first and size at + 4, so 16 + 8 + 4 is
    // the size of block 1 and 16 + 16 + 4 that of block 2. Byte 38 of an image holds both edges as
    // powers of two, one in each half byte: 0x77 claims 128 x 128 and 0x55 claims 32 x 32.
    const Case cases[] = {
        {"no LINK", [](Bytes& b, L) { b[0] = 'X'; }, CheckProblem::NotContainer, -1, -1, true},
        {"block table past the end", [](Bytes& b, L) { fx::SetU32(b, 4, 1u << 24); },
         CheckProblem::HeaderCut, -1, -1, true},
        {"three blocks", [](Bytes& b, L) { fx::SetU32(b, 4, 3); }, CheckProblem::TooFewBlocks, -1,
         -1, false},
        {"set 2 without LINK", [](Bytes& b, L l) { b[l.blockOffsets[2]] = 'X'; },
         CheckProblem::SetNotImageSet, 2, -1, false},
        {"set 1 claims a million entries",
         [](Bytes& b, L l) { fx::SetU32(b, l.blockOffsets[1] + 4, 1000000); },
         CheckProblem::TablesOutside, 1, -1, true},
        {"set 3 info table moved",
         [](Bytes& b, L l) {
             // The position of the info table is stored 16 bytes into the set. One info row is 12
             // bytes long, so after the shift the row of entry 1 would be taken for that of entry
             // 0.
             const std::size_t at = l.blockOffsets[3] + 16;
             fx::SetU32(b, at, fx::GetU32(b, at) + 12);
         },
         CheckProblem::TablesMisplaced, 3, -1, true},
        {"image past the end",
         [](Bytes& b, L l) {
             // The row's size stays as it was, so the image begins 100 bytes before the end of the
             // file and runs past it. Subtracting the block offset makes the position relative to
             // the set.
             fx::SetU32(b, ItemRow(l, 3, 1), std::uint32_t(b.size() - l.blockOffsets[3] - 100));
         },
         CheckProblem::ImageOutside, 3, 1, true},
        {"image below the blank size",
         [](Bytes& b, L l) { fx::SetU32(b, ItemRow(l, 0, 0) + 4, 20); },
         CheckProblem::ImageTooSmall, 0, 0, false},
        {"dimension byte disagrees with the size",
         [](Bytes& b, L l) { b[l.imageOffsets[2][0] + 38] = 0x77; },
         CheckProblem::ImageSizeMismatch, 2, 0, false},
        {"a texture header's size field disagrees with its row",
         [](Bytes& b, L l) { fx::SetU32(b, l.imageOffsets[3][0] + 8, 1234); },
         CheckProblem::HeaderSizeMismatch, 3, 0, false},
        {"a blank image with the dimension byte of a texture",
         [](Bytes& b, L l) { b[l.imageOffsets[1][2] + 38] = 0x55; }, CheckProblem::BlankDimension,
         1, 2, false},
        {"an info row wider than the set's texture",
         [](Bytes& b, L l) { fx::SetU16(b, l.infoRowOffsets[0][1] + 4, 65); },
         CheckProblem::InfoRowImpossible, 0, 1, false},
        {"a block shorter than its tables", [](Bytes& b, L) { fx::SetU32(b, 16 + 8 + 4, 40); },
         CheckProblem::BlockSizeImpossible, 1, -1, false},
        {"a block past the end of the file",
         [](Bytes& b, L) { fx::SetU32(b, 16 + 16 + 4, std::uint32_t(b.size())); },
         CheckProblem::BlockSizeImpossible, 2, -1, false},
        {"two entries share one texture",
         [](Bytes& b, L l) {
             // Position and size are both copied, so the two rows name exactly the same bytes. The
             // finding has two parties, and Has accepts entry 0 as either.
             fx::SetU32(b, ItemRow(l, 1, 1), fx::GetU32(b, ItemRow(l, 1, 0)));
             fx::SetU32(b, ItemRow(l, 1, 1) + 4, fx::GetU32(b, ItemRow(l, 1, 0) + 4));
         },
         CheckProblem::ImagesOverlap, 1, 0, false},
        {"image inside the item table",
         [](Bytes& b, L l) {
             // Position 32 lies among the set's item rows. The size of 48 is that of a blank
             // image, so the row is not at fault for being too small.
             fx::SetU32(b, ItemRow(l, 0, 1), 32);
             fx::SetU32(b, ItemRow(l, 0, 1) + 4, 48);
         },
         CheckProblem::ImageOverlapsTable, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game(ThreeEntryGame());
        game.ChangeContainer(c.damage);

        const CheckReport report = CheckGameFolder(game.gameDir);
        EXPECT_FALSE(report.Clean());
        EXPECT_TRUE(Has(report, c.problem, c.set, c.entry))
            << "first finding: "
            << int(report.Findings.empty() ? -1 : int(report.Findings[0].Problem));
        // A negative RebuiltSize is the report's way of saying that a rebuild would refuse. The
        // report must be taken before the rebuild below, which rewrites the container when it
        // succeeds.
        EXPECT_EQ(report.RebuiltSize < 0, c.rebuildRefuses);
        // A rebuild agrees about what it refuses.
        EXPECT_EQ(!RebuildContainer(game.containerPath).Ok(), c.rebuildRefuses);
    }
}

TEST(Check, FindsSetsOfDifferentSizeAndTheEnableTableAndJournalProblems) {
    {
        fx::ContainerSpec spec = fx::StandardContainer(3);
        // Sets 0 to 2 keep three entries and set 3 is left with two, so the finding is expected at
        // set 3 with no entry.
        spec.sets[3].images.pop_back();
        GameFolder game(spec);
        EXPECT_TRUE(Has(CheckGameFolder(game.gameDir), CheckProblem::EntryCountsDiffer, 3, -1));
    }
    struct Case {
        const char* what;
        std::function<void(const GameFolder&)> damage;
        CheckProblem problem;
    };
    // The enable bits begin at byte 12, so a table of 12 bytes ends just before the bit of entry
    // 0.
    const Case cases[] = {
        {"no enable table", [](const GameFolder& g) { fs::remove(g.tablePath); },
         CheckProblem::EnableTableMissing},
        {"enable table without a bit for entry 0",
         [](const GameFolder& g) { fx::WriteFileBytes(g.tablePath, Bytes(12, 0)); },
         CheckProblem::EnableTableShort},
        {"a journal cut short",
         [](const GameFolder& g) { fx::WriteFileBytes(JournalPath(g.gameDir), Bytes(30, 1)); },
         CheckProblem::JournalTorn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game(fx::StandardContainer(3));
        c.damage(game);
        const CheckReport report = CheckGameFolder(game.gameDir);
        // One problem must give exactly one finding. The ASSERT also ends the test before
        // Findings[0] could be read from an empty list.
        ASSERT_EQ(report.FindingCount, 1);
        EXPECT_EQ(report.Findings[0].Problem, c.problem);
        EXPECT_EQ(report.Reclaimable(), 0); // the container itself is sound
    }
}

TEST(Check, ASoundFolderIsCleanAndTheReclaimableBytesAreWhatARebuildGivesBack) {
    struct Case {
        const char* what;
        std::function<void(Bytes&, const fx::ContainerLayout&)> change;
        std::int64_t reclaimable;
    };
    using L = const fx::ContainerLayout&;
    const Case cases[] = {
        {"as the game lays it out", [](Bytes&, L) {}, 0},
        {"abandoned bytes at the end", [](Bytes& b, L) { b.resize(b.size() + 5000, 0xEE); }, 5000},
        // A replacement of a blank image appends a texture; the rebuild keeps it and adds the
        // four zero bytes after it, while the blank's 48 bytes stay behind unreferenced.
        {"a blank image replaced by an appended texture",
         [](Bytes& b, L l) {
             const Bytes texture = fx::TextureBytes(32, 9);
             // Must come before the insert, while b.size() is still the place where the texture
             // will begin.
             fx::SetU32(b, ItemRow(l, 1, 2), std::uint32_t(b.size() - l.blockOffsets[1]));
             fx::SetU32(b, ItemRow(l, 1, 2) + 4, std::uint32_t(texture.size()));
             b.insert(b.end(), texture.begin(), texture.end());
         },
         48 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game(ThreeEntryGame());
        const Bytes bytes = game.ChangeContainer(c.change);

        const CheckReport report = CheckGameFolder(game.gameDir);
        // The streamed operand is evaluated only when the expectation fails, so Findings[0] is not
        // touched for a clean report.
        EXPECT_TRUE(report.Clean()) << int(report.Findings[0].Problem);
        EXPECT_EQ(report.FileSize, std::int64_t(bytes.size()));
        EXPECT_EQ(report.Reclaimable(), c.reclaimable);
        const RebuildResult rebuilt = RebuildContainer(game.containerPath);
        ASSERT_TRUE(rebuilt.Ok()) << int(rebuilt.Error);
        // In the last case 48 bytes go and 4 are added, so both sides must say 44.
        EXPECT_EQ(rebuilt.Reduction(), report.Reclaimable());
    }
}

// Only damage is named: what the game lays out and every change of ours leaves is clean.
TEST(Check, WhatOurChangesLeaveIsClean) {
    GameFolder game(ThreeEntryGame());
    const Bitmap small = Solid(64, 7), micro = Solid(32, 9);
    // The four pointers follow the order of the sets, and a null one brings no picture. The micro
    // head of entry 2 starts out blank, so this write appends a texture.
    ASSERT_TRUE(WriteEntryImages(game.gameDir, 2, {&small, &micro, nullptr, nullptr}).Ok());
    ASSERT_TRUE(WriteEntryImages(game.gameDir, 0, {&small, nullptr, nullptr, nullptr}).Ok());
    // Blanking leaves the rest of the old texture unreferenced in the file, and the swap then
    // exchanges the item rows. Neither may be reported as damage.
    ASSERT_TRUE(BlankEntry(game.gameDir, 1).Ok());
    ASSERT_TRUE(SwapEntryImages(game.gameDir, 1, 2).Ok());
    const CheckReport changed = CheckGameFolder(game.gameDir);
    EXPECT_TRUE(changed.Clean()) << int(changed.Findings[0].Problem);
    ASSERT_TRUE(RebuildContainer(game.containerPath).Ok());
    const CheckReport rebuilt = CheckGameFolder(game.gameDir);
    EXPECT_TRUE(rebuilt.Clean()) << int(rebuilt.Findings[0].Problem);
}

// Files that killed rebuilds and backups left behind are named; a temporary file whose writer is
// still at work is not.
TEST(CheckGameFolder, NamesTheFilesKilledWritersLeftBehind) {
    GameFolder game(ThreeEntryGame());
    fs::create_directories(game.programDir + "Backup");
    // A temporary file is named after its target, with a dot and six characters added.
    const std::string backupLeft = game.programDir + "Backup/0001_2.Bak.Ab12Cd";
    const std::string rebuildLeft = game.containerPath + ".New.xY34zW";
    fx::WriteFileBytes(backupLeft, Bytes(10, 1));
    fx::WriteFileBytes(rebuildLeft, Bytes(20, 2));
    fx::WriteFileBytes(game.programDir + "Backup/notes.txt.Ab12Cd", Bytes(1, 3)); // not ours
    // Stays open to the end of the test, so its temporary file has a working writer during both
    // checks.
    AtomicFile live;
    ASSERT_TRUE(live.Open(game.programDir + "Backup/0002_1.Bak").Ok());

    const CheckReport report = CheckGameFolder(game.gameDir, 1000, game.programDir);
    std::vector<std::pair<std::string, std::int64_t>> named;
    for (const CheckFinding& f : report.Findings)
        if (f.Problem == CheckProblem::AbandonedFile) named.emplace_back(f.Path, f.Size);
    // Sorting by path makes the comparison independent of the order of the search. The expected
    // list relies on the container's path sorting before the program folder's.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::pair<std::string, std::int64_t>>{{rebuildLeft, 20},
                                                                        {backupLeft, 10}}));
    // The file left beside the container is still found, which accounts for the one finding.
    EXPECT_EQ(CheckGameFolder(game.gameDir).FindingCount, 1)
        << "the Backup folder is looked at only when asked";
}
