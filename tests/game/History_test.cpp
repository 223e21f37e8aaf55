// The change history: every command, undone, gives back each entry's images and enable bit
// exactly, and redone gives the command's result again, also across a rebuild; an entry changed
// by someone else is never written over; a kill at any moment of an undo leaves the old or the
// new state; the history is bounded, kept on disk, and written by one program at a time.
#include "game/Backup.h"
#include "game/EntryChanges.h"
#include "game/History.h"
#include "game/Import.h"
#include "game/PortraitList.h"
#include "game/Rebuild.h"
#include "game/Replace.h"

#include "GameFolder.h"
#include "support/BgraBmp.h"
#include "support/ContainerImages.h"
#include "support/ContainerWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// The byte bound for tests that must not run into it; a test that wants a step refused for its
// size passes a small bound instead.
constexpr std::int64_t kGiB = std::int64_t(1) << 30;

// What a change must give back: every entry's images and the enable table.
struct GameState {
    // The images are compared, not the container's bytes: an undo after an append or a rebuild has
    // to give the images back, while the file's layout may differ.
    fx::ContainerImages images;
    Bytes table;
    bool operator==(const GameState&) const = default;
};

GameState StateOf(const GameFolder& game) {
    return {fx::ReadContainerImages(game.Container()), game.Table()};
}

// One solid picture a slot, in slot order: edge 64 for slot 0, 32 for slot 1, 512 for slot 2 and
// 128 for slot 3. The type digit in an import file's name is the slot plus one.
std::array<Bitmap, SlotCount> Pictures(std::uint8_t value) {
    return {Solid(64, value), Solid(32, value), Solid(512, value), Solid(128, value)};
}

EntryChangeResult WriteAll(const GameFolder& game, int entry, std::uint8_t value) {
    const auto p = Pictures(value);
    // The four pointers are in slot order and refer to the local array, which lives until the call
    // returns. A null pointer in their place leaves that slot as it is.
    return WriteEntryImages(game.gameDir, entry, {&p[0], &p[1], &p[2], &p[3]});
}

// Three entries, the last blank and switched off, and a history in the program folder.
struct HistoryGame {
    GameFolder game{ThreeEntryGame()};
    HistoryGame(int steps = 200, std::int64_t bytes = kGiB) {
        // Entry 2 starts switched off, so a write into it changes the enable table too and its
        // undo has a bit to give back as well as images.
        fx::WriteFileBytes(game.tablePath, fx::EnableTableBytes(3, [](int e) { return e != 2; }));
        UseChangeHistory(game.programDir, steps, bytes);
    }
    // The history is a setting of the whole process, as the write calls are not handed one. The
    // destructor's body runs before the game member is destroyed, so the history is off before its
    // folder goes.
    ~HistoryGame() { StopChangeHistory(); }
};

// A game of several entries with its enable table and the history on, and a folder of one
// picture an entry, of one image type and edge, each entry's pixels its own.
struct ImportGame {
    GameFolder game;
    // The initializer reads game, so game has to stay declared before this member.
    std::string faces = game.root.Path() + "faces/";
    ImportGame(int entries, int blankEvery, const std::function<bool(int)>& enabled, int type,
               int edge)
        : game{fx::StandardContainer(entries, blankEvery)} {
        fx::WriteFileBytes(game.tablePath, fx::EnableTableBytes(entries, enabled));
        UseChangeHistory(game.programDir, 200, kGiB);
        fs::create_directories(faces);
        // The names follow the import pattern: entry 5 with type 1 becomes 0005_a_1.bmp. With at
        // most ten entries, sorting by name is also sorting by entry.
        for (int entry = 0; entry < entries; ++entry)
            fx::WriteFileBytes(faces + "000" + std::to_string(entry) + "_a_" +
                                   std::to_string(type) + ".bmp",
                               fx::Bgra32BmpBytes(edge, edge, [entry](int x, int y) {
                                   // The cast wraps at 256. The first byte is shifted by 3 for
                                   // each entry, at x = 0 from 0 for entry 0 to 27 for entry 9, so
                                   // an image given back to the wrong entry does not compare
                                   // equal.
                                   return std::array<std::uint8_t, 4>{std::uint8_t(x + 3 * entry),
                                                                      std::uint8_t(y ^ x), 7, 255};
                               }));
    }
    ~ImportGame() { StopChangeHistory(); }
    ImportRequest Request() const {
        ImportRequest request;
        request.Folder = faces;
        request.ContainerPath = game.containerPath;
        request.ProgramDir = game.programDir;
        // The entry and type of each row come from the file names, so the rows match what the
        // constructor wrote. Jobs keeps its default unless the caller sets it.
        request.Rows = FindImportFiles(faces, 0);
        return request;
    }
};

struct Command {
    const char* name;
    // It returns void because the ASSERT macros may only be used in functions that do. An empty
    // function means there is nothing to prepare, and callers test for that before the call.
    std::function<void(const GameFolder&)> prepare; // done with the history off
    // True when the command succeeded. Being a bool function it cannot use ASSERT itself, so the
    // test that runs it asserts on the result.
    std::function<bool(const GameFolder&)> run;
};

const std::vector<Command>& Commands() {
    // Built on the first call and shared afterwards. The lambdas capture nothing and get the game
    // as their argument, so each command can run on a game of its own.
    static const std::vector<Command> commands{
        {"replace in place", {}, [](const GameFolder& g) { return WriteAll(g, 0, 7).Ok(); }},
        {"replace of a blank entry, appended and switched on",
         {},
         [](const GameFolder& g) { return WriteAll(g, 2, 7).Ok(); }},
        {"replace of two images only",
         {},
         [](const GameFolder& g) {
             // The half-body goes to slot 2 and the micro head to slot 1; slots 0 and 3 are passed
             // as null, so the step has to cope with an entry changed in part.
             const Bitmap half = Solid(512, 3), micro = Solid(32, 4);
             return WriteEntryImages(g.gameDir, 1, {nullptr, &micro, &half, nullptr}).Ok();
         }},
        {"replace command with a backup",
         {},
         [](const GameFolder& g) {
             ReplaceRequest request;
             request.ProgramDir = g.programDir;
             request.ContainerPath = g.containerPath;
             request.Entry = 1;
             request.Pictures = Pictures(9);
             return ReplaceEntryImages(request).Ok();
         }},
        {"delete", {}, [](const GameFolder& g) { return BlankEntry(g.gameDir, 1).Ok(); }},
        {"swap with a blank entry",
         {},
         [](const GameFolder& g) { return SwapEntryImages(g.gameDir, 0, 2).Ok(); }},
        {"switch off",
         {},
         [](const GameFolder& g) { return SetEntryEnabled(g.gameDir, 0, false).Ok(); }},
        {"restore from backups",
         [](const GameFolder& g) {
             // The backup must be taken before the entry is overwritten, and the overwrite is
             // needed too: without it the restore would put back the images already there, and the
             // test demands that the command changes the state.
             ASSERT_TRUE(BackupEntry(g.programDir, g.containerPath, 0).Ok());
             ASSERT_TRUE(WriteAll(g, 0, 5).Ok());
         },
         [](const GameFolder& g) { return RestoreEntry(g.programDir, g.containerPath, 0).Ok(); }},
        {"import of two files, one into a blank entry",
         [](const GameFolder& g) {
             fs::create_directories(g.root.Path() + "faces");
             auto pixel = [](int x, int y) {
                 return std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y), 9, 255};
             };
             // Entry 0, type 3: a 512 × 512 picture that fits the half-body slot exactly.
             fx::WriteFileBytes(g.root.Path() + "faces/0000_a_3.bmp",
                                fx::Bgra32BmpBytes(512, 512, pixel));
             // Entry 2, type 1: a 48 × 60 picture, smaller than the 64 × 64 slot, so it is padded.
             // As the entry is blank, its three other images are written and it is switched on;
             // with the half-body of entry 0, one step covers five images and an enable bit.
             fx::WriteFileBytes(g.root.Path() + "faces/0002_b_1.bmp",
                                fx::Bgra32BmpBytes(48, 60, pixel));
         },
         [](const GameFolder& g) {
             ImportRequest request;
             request.Folder = g.root.Path() + "faces/";
             request.ContainerPath = g.containerPath;
             request.ProgramDir = g.programDir;
             request.Rows = FindImportFiles(request.Folder, 0);
             request.Jobs = 1;
             const ImportResult result = ImportFiles(request);
             // Ok alone is not enough: it also holds for an import that passed over a file it
             // could not find. The count and the history outcome make sure that both pictures went
             // in and that there is a step to undo.
             return result.Ok() && result.Imported == 2 &&
                    result.History == HistoryOutcome::Recorded;
         }},
    };
    return commands;
}

} // namespace

TEST(History, UndoGivesBackAndRedoDoesAgainEveryCommandAlsoAcrossARebuild) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        // Each command gets a fresh game and an empty history; the destructor at the end of the
        // round switches the history off before the next one starts.
        HistoryGame h;
        const GameFolder& game = h.game;
        if (command.prepare) {
            // The preparation must leave no step behind, or the command would not be the one step
            // that the checks below count and undo.
            StopChangeHistory();
            command.prepare(game);
            UseChangeHistory(game.programDir, 200, kGiB);
        }
        const GameState before = StateOf(game);
        ASSERT_TRUE(command.run(game));
        const GameState after = StateOf(game);
        // A command that changed nothing would pass the undo and redo checks without testing them.
        ASSERT_NE(after, before);
        ASSERT_EQ(ReadHistory(game.gameDir).Steps.size(), 1u);

        HistoryResult undone = UndoSteps(game.gameDir);
        ASSERT_TRUE(undone.Ok()) << int(undone.Error);
        EXPECT_EQ(undone.Steps, 1);
        EXPECT_EQ(StateOf(game), before);
        // An undone step stays in the list, marked as not done, because the redo needs it.
        EXPECT_FALSE(ReadHistory(game.gameDir).Steps.at(0).Done);
        ASSERT_TRUE(RedoSteps(game.gameDir).Ok());
        EXPECT_EQ(StateOf(game), after);

        // A rebuild moves every image: the steps find their entries all the same.
        ASSERT_TRUE(RebuildContainer(game.containerPath).Ok());
        ASSERT_TRUE(UndoSteps(game.gameDir).Ok());
        EXPECT_EQ(StateOf(game), before);
        ASSERT_TRUE(RebuildContainer(game.containerPath).Ok());
        ASSERT_TRUE(RedoSteps(game.gameDir).Ok());
        EXPECT_EQ(StateOf(game), after);
        // Asking for more steps than are done is no error: the undo takes back the one there is
        // and reports 1. An error comes with the next call, which finds none at all.
        EXPECT_EQ(UndoSteps(game.gameDir, 5).Steps, 1);
        EXPECT_EQ(StateOf(game), before);
        EXPECT_EQ(UndoSteps(game.gameDir).Error, HistoryError::NothingToUndo);
    }
}

TEST(History, StepsAreUndoneNewestFirstAndANewStepEndsTheRedo) {
    HistoryGame h;
    const GameFolder& game = h.game;
    const GameState start = StateOf(game);
    ASSERT_TRUE(WriteAll(game, 0, 1).Ok());
    const GameState first = StateOf(game);
    // This step's old images are those of the first write, not of the game as built, so undoing it
    // must lead to the state kept in first.
    ASSERT_TRUE(WriteAll(game, 0, 2).Ok()); // the same entry again: no backup would keep this
    ASSERT_TRUE(SwapEntryImages(game.gameDir, 0, 1).Ok());
    const GameState third = StateOf(game);

    // Takes back the swap and then the second write. In the opposite order the swap's entries
    // would not hold what the swap left there.
    const HistoryResult two = UndoSteps(game.gameDir, 2);
    ASSERT_TRUE(two.Ok());
    EXPECT_EQ(two.Steps, 2);
    EXPECT_EQ(StateOf(game), first);
    // Nine are asked for and the two undone steps are redone, oldest first, which ends at the
    // state after the swap.
    EXPECT_EQ(RedoSteps(game.gameDir, 9).Steps, 2);
    EXPECT_EQ(StateOf(game), third);
    ASSERT_TRUE(UndoSteps(game.gameDir, 3).Ok());
    EXPECT_EQ(StateOf(game), start);

    // All three steps are undone at this point. The new delete drops them from the list, leaving
    // one step and nothing to redo.
    ASSERT_TRUE(BlankEntry(game.gameDir, 1).Ok());
    const HistoryListing listing = ReadHistory(game.gameDir);
    ASSERT_EQ(listing.Steps.size(), 1u);
    EXPECT_EQ(listing.Steps[0].Kind, StepKind::Delete);
    EXPECT_EQ(RedoSteps(game.gameDir).Error, HistoryError::NothingToRedo);
}

TEST(History, AnEntryChangedOutsideTheHistoryIsNeverWrittenOver) {
    struct Outside {
        const char* name;
        std::function<void(const GameFolder&)> change;
        // The entry and slot that the first reported conflict must name. Further conflicts are
        // allowed, since a change may touch several slots.
        int entry, slot;
    };
    const std::vector<Outside> cases{
        {"another picture written",
         [](const GameFolder& g) { ASSERT_TRUE(WriteAll(g, 0, 8).Ok()); }, 0, 0},
        {"the entry deleted",
         [](const GameFolder& g) { ASSERT_TRUE(BlankEntry(g.gameDir, 0).Ok()); }, 0, 0},
        {"another copy of the game put in place",
         [](const GameFolder& g) {
             fx::WriteFileBytes(g.containerPath,
                                fx::BuildContainer(fx::StandardContainer(3, 3, 5)));
         },
         0, 0},
    };
    for (const Outside& outside : cases) {
        SCOPED_TRACE(outside.name);
        HistoryGame h;
        const GameFolder& game = h.game;
        ASSERT_TRUE(WriteAll(game, 0, 7).Ok());
        // With the history off the outside change records no step. Switching it on again for the
        // same folder finds the earlier write still listed, and that is the step the undo then
        // tries.
        StopChangeHistory();
        outside.change(game);
        UseChangeHistory(game.programDir, 200, kGiB);
        // Taken after the outside change, because that is what the refused undo has to leave
        // untouched.
        const GameFiles files = game.Snapshot();

        const HistoryResult refused = UndoSteps(game.gameDir);
        EXPECT_EQ(refused.Error, HistoryError::EntriesChanged);
        ASSERT_FALSE(refused.Conflicts.empty());
        EXPECT_EQ(refused.Conflicts[0].Entry, outside.entry);
        EXPECT_EQ(refused.Conflicts[0].Slot, outside.slot);
        EXPECT_EQ(game.Snapshot(), files);
        // A refusal leaves the step marked as done, so it can still be undone once the entry holds
        // the step's result again.
        EXPECT_TRUE(ReadHistory(game.gameDir).Steps.at(0).Done);
        // The images a redo would put back are saved only by an undo that goes ahead: one kept
        // from a refused undo would hold the outside change.
        for (const auto& file : fs::recursive_directory_iterator(game.programDir + "History"))
            EXPECT_NE(file.path().extension(), ".redo") << file.path();
    }
}

TEST(History, AnUndoKilledAtAnyFileChangeLeavesTheOldOrTheNewState) {
    HistoryGame h;
    const GameFolder& game = h.game;
    const GameState before = StateOf(game);
    ASSERT_TRUE(WriteAll(game, 2, 7).Ok());
    // This delete is undone right away, so the history under test holds a done step followed by an
    // undone one. The undo in the child asks for two steps and finds one.
    ASSERT_TRUE(BlankEntry(game.gameDir, 0).Ok());
    ASSERT_TRUE(UndoSteps(game.gameDir).Ok()); // only the replace is left to undo
    const GameState after = StateOf(game);
    const GameFiles files = game.Snapshot();
    const std::string history = game.programDir + "History";
    const std::string saved = game.root.Path() + "saved-history";
    // An undo changes the history folder as well as the game's files, so both are kept and both
    // are put back before each round. Otherwise a round would start from the list the previous one
    // left.
    fs::copy(history, saved, fs::copy_options::recursive);

    int kills = 0;
    // Each round lets the undo get one file-changing call further than the last. The loop ends
    // with the first round in which the child finishes by itself; the bound of 100 stops a loop
    // that would not end.
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 100) << "the undo never finished";
        game.Restore(files);
        fs::remove_all(history);
        fs::copy(saved, history, fs::copy_options::recursive);
        // The undo runs in a child process, so its outcome comes back as the exit code; a failed
        // expectation in there would not reach this test.
        const ChildEnd end =
            RunKilledAtFileChange(call, [&] { return UndoSteps(game.gameDir, 2).Ok() ? 0 : 1; });
        // The state is read after a change has been opened and let go again, as the next command
        // would open one. The promise of old or new holds from there on, not for the files just as
        // the kill left them.
        ASSERT_TRUE(GameChange::Open(game.gameDir).Ok());
        const GameState now = StateOf(game);
        ASSERT_TRUE(now == before || now == after) << "a half-done undo";
        // The child made fewer file changes than the number asked for, so nothing cut it short and
        // the undo must be complete.
        if (end.exited) {
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(now, before);
            break;
        }
        ++kills;
        // Undoing again finishes what the kill interrupted.
        ASSERT_TRUE(UndoSteps(game.gameDir).Ok());
        // Holds whichever of the two states the kill left, so the repeated undo must also succeed
        // on entries that are already back.
        EXPECT_EQ(StateOf(game), before);
    }
    // Without a single kill the loop would end in its first round, having tested a plain undo.
    EXPECT_GT(kills, 0);
}

// The undo of a step larger than a group is written in groups, each entry with its enable bit:
// a kill leaves every entry whole, its four images and its bit all as before or all as after the
// step, and undoing again finishes it.
TEST(History, AnUndoOfManyEntriesKilledBetweenGroupsLeavesEveryEntryWhole) {
    constexpr int kEntries = 6;              // 2 and 5 blank and switched off
    // In bytes this is 20480. One image is 44 bytes of header and 16384 of pixels, 16428 together,
    // and stays below the bound; two make 32856 and go over it.
    constexpr std::size_t kGroup = 20 << 10; // a 64 × 64 texture is 16 KiB: about two a group
    const ImportGame imports(
        kEntries, 3, [](int e) { return e % 3 != 2; }, 1, 64);
    const GameFolder& game = imports.game;
    const GameState before = StateOf(game);
    ImportRequest request = imports.Request();
    request.Jobs = 1;
    const ImportResult imported = ImportFiles(request);
    ASSERT_EQ(imported.Imported, kEntries);
    ASSERT_EQ(imported.History, HistoryOutcome::Recorded);
    const GameState after = StateOf(game);
    const GameFiles files = game.Snapshot();
    const std::string history = game.programDir + "History";
    const std::string saved = game.root.Path() + "saved-history";
    fs::copy(history, saved, fs::copy_options::recursive);

    // Whether one entry is wholly as in the given state: its image in each set and its enable bit.
    // Comparing entry by entry matters here because a kill between groups may leave some entries
    // old and others new.
    auto holds = [](const GameState& now, int entry, const GameState& side) {
        for (std::size_t set = 0; set < now.images.size(); ++set)
            if (now.images[set][std::size_t(entry)] != side.images[set][std::size_t(entry)])
                return false;
        const auto bit = [entry](const Bytes& table) {
            // The bits begin after 12 bytes, with the lowest entry in the highest bit of a byte.
            // Entry 5 is in byte 12, shifted down by 2; entry 8 would be the top bit of byte 13.
            return (table.at(12 + std::size_t(entry) / 8) >> (7 - entry % 8)) & 1;
        };
        return bit(now.table) == bit(side.table);
    };
    int kills = 0, halfway = 0;
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 200) << "the undo never finished";
        game.Restore(files);
        fs::remove_all(history);
        fs::copy(saved, history, fs::copy_options::recursive);
        // The small group size is passed to this undo alone. The undo that finishes the work after
        // a kill uses the default, so it must cope with groups written under another size.
        const ChildEnd end = RunKilledAtFileChange(
            call, [&] { return UndoSteps(game.gameDir, 1, {}, kGroup).Ok() ? 0 : 1; });
        ASSERT_TRUE(GameChange::Open(game.gameDir).Ok());
        const GameState now = StateOf(game);
        int undone = 0;
        for (int entry = 0; entry < kEntries; ++entry) {
            const bool old = holds(now, entry, before);
            ASSERT_TRUE(old || holds(now, entry, after)) << "entry " << entry << " is half-done";
            // Counts the entries that are back at their old state; the bool adds 0 or 1.
            undone += old;
        }
        if (end.exited) {
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(now, before);
            break;
        }
        ++kills;
        // Counts a kill with some but not all entries back: three of six counts, none or six does
        // not.
        halfway += undone > 0 && undone < kEntries;
        ASSERT_TRUE(UndoSteps(game.gameDir).Ok());
        EXPECT_EQ(StateOf(game), before);
    }
    EXPECT_GT(kills, 0);
    // If the whole step were written as one group, the checks above would still pass; this makes
    // sure that the case the test is for did occur.
    EXPECT_GT(halfway, 0) << "no kill fell between two groups";
}

TEST(History, TheOldestStepsGoFirstAndAStepTooLargeIsDoneWithoutUndo) {
    HistoryGame h(3);
    const GameFolder& game = h.game;
    std::vector<GameState> states{StateOf(game)};
    for (int k = 0; k < 5; ++k) {
        // Entry 0 starts switched on, and k = 0 to 4 set it off, on, off, on, off, so each call is
        // a real change and records a step.
        ASSERT_TRUE(SetEntryEnabled(game.gameDir, 0, k % 2 == 1).Ok());
        states.push_back(StateOf(game));
    }
    ASSERT_EQ(ReadHistory(game.gameDir).Steps.size(), 3u);
    EXPECT_EQ(UndoSteps(game.gameDir, 9).Steps, 3);
    // With a bound of three steps, those of k = 0 and 1 are gone and k = 2, 3 and 4 remain.
    // Undoing them leads to the state after k = 1, which is states[2] because states[0] is the
    // start.
    EXPECT_EQ(StateOf(game), states[2]);
    // The iterator does not go into subfolders, so this counts what lies directly in the History
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(game.programDir + "History"),
                            fs::directory_iterator()),
              1);

    // A half-body alone is 1 MiB: a bound of a few bytes keeps no step, the change is done.
    UseChangeHistory(game.programDir, 3, 1000);
    const EntryChangeResult large = WriteAll(game, 1, 6);
    ASSERT_TRUE(large.Ok());
    // Ok tells that the change was made; whether it can be undone is told separately, so a caller
    // that promises an undo has to look at this value too.
    EXPECT_EQ(large.History, HistoryOutcome::TooLarge);
    EXPECT_NE(StateOf(game), states[2]);
    EXPECT_EQ(UndoSteps(game.gameDir).Error, HistoryError::NothingToUndo);
}

TEST(History, StepsOfAnotherProgramAndOfTwoAtOnceAreKeptWhole) {
    HistoryGame h;
    const GameFolder& game = h.game;
    // Taken before the children start. They change entries 2, 1 and 0, one each, so the end result
    // does not depend on who goes first.
    const GameState before = StateOf(game);
    // Recorded by other processes, which have ended: the history is on disk.
    const std::vector<ChildEnd> ends = RunTogether({
        [&] { return WriteAll(game, 2, 4).Ok() ? 0 : 1; },
        [&] { return BlankEntry(game.gameDir, 1).Ok() ? 0 : 1; },
        [&] { return SetEntryEnabled(game.gameDir, 0, false).Ok() ? 0 : 1; },
    });
    for (const ChildEnd& end : ends)
        ASSERT_TRUE(end.Succeeded());
    // This process recorded none of the steps and has to find them on disk. Their order depends on
    // which child came first, so the number is checked and not the kinds.
    const HistoryListing listing = ReadHistory(game.gameDir);
    ASSERT_EQ(listing.Steps.size(), 3u);
    const HistoryResult undone = UndoSteps(game.gameDir, 3);
    ASSERT_TRUE(undone.Ok()) << int(undone.Error);
    EXPECT_EQ(StateOf(game), before);
}

TEST(History, SavedNamesAreAStepOfTheirOwn) {
    HistoryGame h;
    const GameFolder& game = h.game;
    // Owner names are kept in data.bin in the program folder, not in the game's files, so this
    // test compares that file byte for byte.
    const std::string dataBin = game.programDir + "data.bin";
    fx::WriteFileBytes(dataBin,
                       fx::DataBinBytes({{0, u"曹操"}, {1, u"孙权"}}, [](int) { return true; }));
    const Bytes before = ReadBytes(dataBin);
    // Only the entry whose name changes is part of the step.
    EXPECT_TRUE(SaveOwnerNames(game.programDir, {{0, "刘备"}, {1, "孙权"}}, game.gameDir).empty());
    const Bytes after = ReadBytes(dataBin);
    ASSERT_NE(after, before);
    const HistoryListing listing = ReadHistory(game.gameDir);
    ASSERT_EQ(listing.Steps.size(), 1u);
    EXPECT_EQ(listing.Steps[0].Kind, StepKind::Rename);
    // Entry 1 was saved with the name it already had, so it is not part of the step.
    EXPECT_EQ(listing.Steps[0].Entries, std::vector<int>{0});

    ASSERT_TRUE(UndoSteps(game.gameDir).Ok());
    EXPECT_EQ(ReadBytes(dataBin), before);
    ASSERT_TRUE(RedoSteps(game.gameDir).Ok());
    EXPECT_EQ(ReadBytes(dataBin), after);
    // Another name written since: refused, the name kept.
    EXPECT_TRUE(SaveOwnerNames(game.programDir, {{0, "关羽"}}).empty());
    // That save was not given the game folder and recorded no step, so the next undo still goes
    // for the first rename and finds a name it did not write.
    const Bytes outside = ReadBytes(dataBin);
    const HistoryResult refused = UndoSteps(game.gameDir);
    EXPECT_EQ(refused.Error, HistoryError::EntriesChanged);
    ASSERT_EQ(refused.Conflicts.size(), 1u);
    // A conflict over a name is reported as slot -2, outside the image slots 0 to 3. Code that
    // uses the slot as an index has to check for it first.
    EXPECT_EQ(refused.Conflicts[0].Slot, -2);
    EXPECT_EQ(ReadBytes(dataBin), outside);
}

TEST(History, AStepBeyondItsFirstStoredBytesIsUndoneAndRedoneWhole) {
    // Ten half-body textures of 1 MiB: the step's first eight are stored as they are read, the
    // rest compressed on the packer's thread.
    constexpr int kEntries = 10;
    const ImportGame imports(
        kEntries, 0, [](int) { return true; }, 3, 512);
    const GameFolder& game = imports.game;
    const GameState before = StateOf(game);
    const ImportRequest request = imports.Request();
    const ImportResult imported = ImportFiles(request);
    ASSERT_EQ(imported.Imported, kEntries);
    // An import can succeed without keeping an undo step, so this is checked before the undo
    // relies on one.
    ASSERT_EQ(imported.History, HistoryOutcome::Recorded);
    const GameState after = StateOf(game);
    ASSERT_NE(after, before);

    const HistoryResult undone = UndoSteps(game.gameDir);
    ASSERT_TRUE(undone.Ok()) << int(undone.Error);
    EXPECT_EQ(StateOf(game), before);
    // The images for a redo are saved by the undo before it, so this checks a second large set
    // that was written and read back whole.
    const HistoryResult redone = RedoSteps(game.gameDir);
    ASSERT_TRUE(redone.Ok()) << int(redone.Error);
    EXPECT_EQ(StateOf(game), after);
}

TEST(History, AListOfStepsThisProgramDidNotWriteIsRefusedNotGuessed) {
    HistoryGame h;
    const GameFolder& game = h.game;
    ASSERT_TRUE(WriteAll(game, 0, 1).Ok());
    // The swap is undone next, so the list holds a done step of entry 0 and an undone one of
    // entries 0 and 1. The edits below rely on both lines.
    ASSERT_TRUE(SwapEntryImages(game.gameDir, 0, 1).Ok());
    ASSERT_TRUE(UndoSteps(game.gameDir).Ok());
    const HistoryListing intact = ReadHistory(game.gameDir);
    ASSERT_TRUE(intact.Io.Ok());
    ASSERT_EQ(intact.Steps.size(), 2u);
    EXPECT_EQ(intact.Steps[1].Entries, (std::vector<int>{0, 1}));
    EXPECT_FALSE(intact.Steps[1].Done);

    const std::string path = HistoryFolderPath(game.programDir, game.gameDir) + "steps.txt";
    const Bytes bytes = ReadBytes(path);
    const std::string list(bytes.begin(), bytes.end());
    // Replaces the first match in a copy of the intact list, so each case has just its own damage.
    // A text that is not found fails the test through EXPECT, as ASSERT cannot be used in a
    // function that returns a string.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = list;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::size_t second = list.find("step\t2");
    // Puts the second step's line before the first: the head, then all from step 2 to the end,
    // then the line of step 1. This works because step 2 is the last line and ends with a newline.
    const std::string swappedLines =
        list.substr(0, list.find("step\t1")) + list.substr(second) +
        list.substr(list.find("step\t1"), second - list.find("step\t1"));
    // In the last case the first edit marks step 1 as undone and the second marks step 2 as done.
    // The first keeps the text's length, so the position found in the intact list still fits; the
    // 7 is the length of the replaced text, with its tabs and newline counted.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another head", edited("visagist history 1", "visagist history 9")},
        {"a number that is none", edited("step\t1\t", "step\t1x\t")},
        {"an entry list with a gap", edited("\t0,1\n", "\t0,,1\n")},
        {"a kind this program has not", edited("\tswap\t", "\tshuffle\t")},
        {"steps out of order", swappedLines},
        {"an undone step before a done one",
         edited("\t1\t0\n", "\t0\t0\n").replace(list.find("\t0\t0,1\n"), 7, "\t1\t0,1\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fx::WriteFileBytes(path, Bytes(c.text.begin(), c.text.end()));
        // The list is read from disk again at each call, so the damaged text takes effect without
        // switching the history off and on.
        EXPECT_EQ(ReadHistory(game.gameDir).Error, HistoryError::Unreadable);
    }
}

TEST(History, StepFilesOfTheFirstVersionAreUndoneAndUnknownVersionsRefused) {
    for (const std::uint8_t version : {1, 3}) {
        SCOPED_TRACE(int(version));
        HistoryGame h;
        const GameFolder& game = h.game;
        const GameState before = StateOf(game);
        ASSERT_TRUE(WriteAll(game, 0, 1).Ok());
        const std::string folder = HistoryFolderPath(game.programDir, game.gameDir);
        // A step's old images are in a file named after its number, beside the list of steps.
        const std::string step =
            folder + std::to_string(ReadHistory(game.gameDir).Steps.at(0).Id) + ".undo";
        Bytes bytes = ReadBytes(step);
        // Four letters open the file and the version is the byte after them, at index 4. Checking
        // the letters first makes sure that the byte changed next belongs to a file of this
        // layout.
        ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VGHS");
        // Version 1 holds zlib streams only, as the step's stored records are.
        bytes[4] = version;
        fx::WriteFileBytes(step, bytes);
        const HistoryResult undone = UndoSteps(game.gameDir);
        if (version == 1) {
            EXPECT_TRUE(undone.Ok()) << int(undone.Error);
            EXPECT_EQ(StateOf(game), before);
        } else {
            // The version is refused before anything is given back, so the entry does not return
            // to its earlier state.
            EXPECT_EQ(undone.Error, HistoryError::Unreadable);
            EXPECT_NE(StateOf(game), before);
        }
    }
}
