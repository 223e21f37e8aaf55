// Entry commands as single steps: a problem found in any image set stops the command before it
// writes anything; a kill at any file-changing call leaves the old or the new files once the
// next change has opened the folder; two commands at once give what one serial order gives.
#include "game/EntryChanges.h"

#include "GameFolder.h"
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

struct Command {
    const char* name;
    std::function<EntryChangeResult(const std::string& gameDir)> run;
};

// Replacing writes entry 1 in place and entry 2 (blank) by appending; together with the others
// every kind of write a command makes is covered.
std::vector<Command> Commands() {
    static const Bitmap pictures[SlotCount] = {Solid(64, 0x11), Solid(32, 0x22), Solid(512, 0x33),
                                               Solid(128, 0x44)};
    const std::array<const Bitmap*, SlotCount> all{&pictures[0], &pictures[1], &pictures[2],
                                                   &pictures[3]};
    return {
        {"swap", [](const std::string& dir) { return SwapEntryImages(dir, 0, 1); }},
        {"blank", [](const std::string& dir) { return BlankEntry(dir, 1); }},
        {"replace in place",
         [all](const std::string& dir) { return WriteEntryImages(dir, 1, all); }},
        {"replace a blank entry",
         [all](const std::string& dir) { return WriteEntryImages(dir, 2, all); }},
        {"enable", [](const std::string& dir) { return SetEntryEnabled(dir, 1, false); }},
    };
}

} // namespace

TEST(EntryChanges, AProblemInAnySetStopsTheCommandBeforeAnyWrite) {
    struct Damage {
        const char* what;
        std::function<void(Bytes&, const fx::ContainerLayout&)> apply;
        EntryError error;
    };
    // All in image set 2, so that sets 0 and 1 would have been written by a command that checks
    // as it goes.
    const Damage damages[] = {
        {"entry 1 of set 2 shares entry 0's texture",
         [](Bytes& b, const fx::ContainerLayout& l) {
             fx::SetU32(b, l.itemRowOffsets[2][1], fx::GetU32(b, l.itemRowOffsets[2][0]));
         },
         EntryError::NotOwnBytes},
        {"set 2 holds only one entry",
         [](Bytes& b, const fx::ContainerLayout& l) { fx::SetU32(b, l.blockOffsets[2] + 4, 1); },
         EntryError::NotFound},
        {"entry 1 of set 2 lies past the end",
         [](Bytes& b, const fx::ContainerLayout& l) {
             fx::SetU32(b, l.itemRowOffsets[2][1], std::uint32_t(b.size()));
         },
         EntryError::Damaged},
    };
    const Bitmap picture = Solid(512, 0x5A);
    const std::array<const Bitmap*, SlotCount> pictures{&picture, &picture, &picture, &picture};
    for (const Damage& damage : damages) {
        GameFolder game(ThreeEntryGame());
        game.ChangeContainer(damage.apply);
        const GameFiles before = game.Snapshot();
        struct Run {
            const char* name;
            EntryChangeResult result;
        };
        const Run runs[] = {{"blank", BlankEntry(game.gameDir, 1)},
                            {"replace", WriteEntryImages(game.gameDir, 1, pictures)}};
        for (const Run& run : runs) {
            SCOPED_TRACE(std::string(damage.what) + ", " + run.name);
            EXPECT_EQ(run.result.Error, damage.error);
            EXPECT_EQ(run.result.Slot, 2);
            EXPECT_TRUE(game.Snapshot() == before);
        }
        // A swap writes item rows only: it needs every image located, nothing more.
        if (damage.error == EntryError::NotFound) {
            SCOPED_TRACE(std::string(damage.what) + ", swap");
            const EntryChangeResult swap = SwapEntryImages(game.gameDir, 0, 1);
            EXPECT_EQ(swap.Slot, 2);
            EXPECT_TRUE(game.Snapshot() == before);
        }
    }
}

// Writes go only into images, and only when the container's tables hold together: a damaged
// number must not turn a write into one over a table, another block or another image.
TEST(EntryChanges, WritesOnlyIntoImagesOfTablesThatHoldTogether) {
    struct Damage {
        const char* what;
        std::function<void(Bytes&, const fx::ContainerLayout&)> apply;
        EntryError error;
        std::vector<std::string> commands; // empty: every command that writes the container
    };
    const Damage damages[] = {
        // The block table then runs over the image sets, and its rows are whatever lies there.
        {"the block count set to 33064",
         [](Bytes& b, const fx::ContainerLayout&) { fx::SetU32(b, 4, 33064); },
         EntryError::Damaged,
         {}},
        // Counted once per block, the set's rows would be walked again for every such block.
        {"blocks 4 and 5 name image set 0 again",
         [](Bytes& b, const fx::ContainerLayout& l) {
             for (int k : {4, 5})
                 fx::SetU32(b, 16 + 8 * k, std::uint32_t(l.blockOffsets[0]));
         },
         EntryError::Damaged,
         {}},
        // Read there, the "set" would put set 2's rows in the block table and other sets' rows.
        // It is no image set, and the block it claims reaches over every other set's rows.
        {"block 2 points into the block table",
         [](Bytes& b, const fx::ContainerLayout&) { fx::SetU32(b, 16 + 8 * 2, 16 + 8); },
         EntryError::NotOwnBytes,
         {}},
        // Entry 0 of set 1 claims the bytes of entry 1's item row in set 3.
        {"an image lies over an item row of another set",
         [](Bytes& b, const fx::ContainerLayout& l) {
             fx::SetU32(b, l.itemRowOffsets[1][0],
                        std::uint32_t(l.itemRowOffsets[3][1] - l.blockOffsets[1]));
             fx::SetU32(b, l.itemRowOffsets[1][0] + 4, 48);
         },
         EntryError::NotOwnBytes,
         {"swap", "blank"}},
    };
    fx::ContainerSpec spec = ThreeEntryGame();
    spec.extraBlocks = {Bytes(8, 0xA5), Bytes(8, 0x5A)};
    for (const Damage& damage : damages) {
        for (const Command& command : Commands()) {
            if (std::string(command.name) == "enable") continue;
            if (!damage.commands.empty() &&
                std::find(damage.commands.begin(), damage.commands.end(), command.name) ==
                    damage.commands.end())
                continue;
            SCOPED_TRACE(std::string(damage.what) + ", " + command.name);
            GameFolder game(spec);
            game.ChangeContainer(damage.apply);
            const GameFiles before = game.Snapshot();
            EXPECT_EQ(command.run(game.gameDir).Error, damage.error);
            EXPECT_TRUE(game.Snapshot() == before);
        }
    }
    // The block itself is no image set: set 2 alone is not found at all.
    GameFolder game(spec);
    game.ChangeContainer(
        [](Bytes& b, const fx::ContainerLayout&) { fx::SetU32(b, 16 + 8 * 2, 24); });
    GameChange change = GameChange::Open(game.gameDir);
    ASSERT_TRUE(change.Ok());
    EXPECT_EQ(EntryWriter(change).SwapSlot(2, 0, 1), EntryError::NotFound);
}

// Within a change the tables are read as the queued writes will leave them, while the file
// itself still shows the old image until the commit.
TEST(EntryChanges, AChangeLocatesImagesWhereItsQueuedWritesPutThem) {
    GameFolder game(ThreeEntryGame());
    const std::int64_t end = std::int64_t(game.Container().size());
    const std::optional<LocatedImage> before = LocateSlot(game.containerPath, 1, 2);
    ASSERT_TRUE(before && IsBlank(*before));

    GameChange change = GameChange::Open(game.gameDir);
    ASSERT_TRUE(change.Ok());
    EntryWriter writer(change);
    ASSERT_EQ(writer.WriteSlotBitmap(Solid(32, 0x5A), 1, 2), EntryError::None);
    const std::optional<LocatedImage> queued = writer.Locate(1, 2);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->ImageOffset, end);
    EXPECT_EQ(queued->ImageSize, 44 + 32 * 32 * 4);
    EXPECT_EQ(queued->ShownWidth, 32);
    EXPECT_EQ(queued->SetEntries, 3);
    EXPECT_EQ(writer.ReadSlotBitmap(*queued), Solid(32, 0x5A));
    const std::optional<LocatedImage> onDisk = LocateSlot(game.containerPath, 1, 2);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->ImageOffset, before->ImageOffset);
    EXPECT_TRUE(IsBlank(*onDisk));

    ASSERT_TRUE(change.Commit().Ok());
    const std::optional<LocatedImage> after = LocateSlot(game.containerPath, 1, 2);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->ImageOffset, end);
}

// A block of a slot that does not begin with "LINK" is still read as the game reads it, but a
// change never writes there.
TEST(EntryChanges, AnUntaggedSetIsReadButNeverWritten) {
    GameFolder game(ThreeEntryGame());
    const Bytes file = game.ChangeContainer(
        [](Bytes& b, const fx::ContainerLayout& l) { b[std::size_t(l.blockOffsets[3])] = 'X'; });
    EXPECT_TRUE(LocateSlot(game.containerPath, 3, 0));
    GameChange change = GameChange::Open(game.gameDir);
    ASSERT_TRUE(change.Ok());
    EntryWriter writer(change);
    EXPECT_FALSE(writer.Locate(3, 0));
    EXPECT_TRUE(writer.Locate(2, 0));
    EXPECT_EQ(writer.WriteSlotBitmap(Solid(128, 1), 3, 0), EntryError::NotFound);
    EXPECT_EQ(change.QueuedWrites(), 0u);
}

// A disk that fills up while a blank entry's textures are appended: the rows written before
// the failure (the new info rows among them) are put back and the tail is cut off.
TEST(EntryChanges, AReplacementThatRunsOutOfDiskLeavesTheFilesAsTheyWere) {
    GameFolder game(ThreeEntryGame());
    const GameFiles before = game.Snapshot();
    const ChildEnd end = RunInChild([&] {
        // Room for the first appended texture only.
        LimitFileSize(before.container.size() + 20000);
        const Bitmap picture = Solid(512, 0x66);
        const EntryChangeResult result =
            WriteEntryImages(game.gameDir, 2, {&picture, &picture, &picture, &picture});
        return result.Error == EntryError::Change && result.Change.Error == ChangeError::WriteFailed
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(end.Succeeded()) << "the replacement did not fail as a write";
    EXPECT_TRUE(game.Snapshot() == before);
    EXPECT_FALSE(fs::exists(JournalPath(game.gameDir)));
}

TEST(EntryChanges, EnableNeedsATableWithTheEntrysBit) {
    GameFolder game(fx::StandardContainer(3));
    fx::WriteFileBytes(game.tablePath, Bytes(12, 0));
    EXPECT_EQ(SetEntryEnabled(game.gameDir, 0, true).Error, EntryError::EnableTableShort);
    fs::remove(game.tablePath);
    EXPECT_EQ(SetEntryEnabled(game.gameDir, 0, true).Error, EntryError::NoEnableTable);
    EXPECT_FALSE(fs::exists(game.tablePath));
}

TEST(EntryChanges, KilledAtAnyFileChangingCallACommandIsWhollyDoneOrNotAtAll) {
    for (const Command& command : Commands()) {
        GameFolder game(ThreeEntryGame());
        const GameFiles before = game.Snapshot();
        ASSERT_TRUE(command.run(game.gameDir).Ok()) << command.name;
        const GameFiles after = game.Snapshot();
        ASSERT_FALSE(after == before) << command.name;

        for (int call = 1;; ++call) {
            SCOPED_TRACE(std::string(command.name) + ", killed at file-changing call " +
                         std::to_string(call));
            ASSERT_LT(call, 200) << "the command never finished";
            game.Restore(before);
            const ChildEnd end =
                RunKilledAtFileChange(call, [&] { return command.run(game.gameDir).Ok() ? 0 : 1; });
            // The next change to the folder rolls back what the kill interrupted.
            ASSERT_TRUE(GameChange::Open(game.gameDir).Ok());
            const GameFiles now = game.Snapshot();
            ASSERT_TRUE(now == before || now == after) << "a half-done change";
            if (end.exited) {
                EXPECT_EQ(end.code, 0);
                EXPECT_TRUE(now == after);
                break;
            }
        }
    }
}

// Both commands start together in two processes; the files must equal one of the two serial
// orders, both commands having reported success.
TEST(EntryChanges, TwoCommandsAtOnceGiveTheResultOfOneSerialOrder) {
    struct Pair {
        const char* what;
        std::function<EntryChangeResult(const std::string&)> first, second;
    };
    const Pair pairs[] = {
        {"swap 0,1 and swap 1,2", [](const std::string& d) { return SwapEntryImages(d, 0, 1); },
         [](const std::string& d) { return SwapEntryImages(d, 1, 2); }},
        {"two entries of one enable byte switched off",
         [](const std::string& d) { return SetEntryEnabled(d, 0, false); },
         [](const std::string& d) { return SetEntryEnabled(d, 1, false); }},
        {"blank and swap of the same entry", [](const std::string& d) { return BlankEntry(d, 1); },
         [](const std::string& d) { return SwapEntryImages(d, 1, 2); }},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        GameFolder game(ThreeEntryGame());
        const GameFiles before = game.Snapshot();
        ASSERT_TRUE(pair.first(game.gameDir).Ok() && pair.second(game.gameDir).Ok());
        const GameFiles firstThenSecond = game.Snapshot();
        game.Restore(before);
        ASSERT_TRUE(pair.second(game.gameDir).Ok() && pair.first(game.gameDir).Ok());
        const GameFiles secondThenFirst = game.Snapshot();

        for (int round = 0; round < 4; ++round) {
            game.Restore(before);
            const auto run = [&](const auto& command) {
                return [&] { return command(game.gameDir).Ok() ? 0 : 1; };
            };
            for (const ChildEnd& end : RunTogether({run(pair.first), run(pair.second)}))
                EXPECT_TRUE(end.Succeeded());
            const GameFiles now = game.Snapshot();
            EXPECT_TRUE(now == firstThenSecond || now == secondThenFirst) << "round " << round;
        }
    }
}
