// history, undo and redo of visagist-cli, run as a user runs them: the changes of earlier runs
// are taken back and done again, and a step whose entry was changed since is refused with
// status 1 and nothing written.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/ContainerImages.h"
#include "support/ContainerWriter.h"

using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// Takes snapshots of a game between runs of the tool and compares them after undo and redo. A
// State pairs the container's images with the enable table, since blank and enable touch the table
// too, and its defaulted comparison needs both to be equal. Each RunCli call is a process of its
// own, so the steps can reach a later call only through what earlier ones stored on disk.
struct State {
    fx::ContainerImages images;
    Bytes table;
    bool operator==(const State&) const = default;
};

State StateOf(const GameFolder& game) {
    return {fx::ReadContainerImages(game.Container()), game.Table()};
}

} // namespace

TEST(CliHistory, UndoAndRedoTakeBackAndRedoTheChangesOfEarlierRuns) {
    GameFolder game(ThreeEntryGame());
    const std::string dir = Quoted(game.gameDir);
    const State start = StateOf(game);
    ASSERT_EQ(RunCli("swap " + dir + " 0 1", game.programDir).status, 0);
    const State swapped = StateOf(game);
    ASSERT_EQ(RunCli("blank " + dir + " 1", game.programDir).status, 0);
    ASSERT_EQ(RunCli("enable " + dir + " 0 off", game.programDir).status, 0);
    const State last = StateOf(game);

    const ToolResult listed = RunCli("history " + dir, game.programDir);
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Each text starts at a tab, so the fields before it are left unchecked. The swap shows 2 and
    // the entries 0,1; blank is recorded under the word delete.
    const std::vector<std::string> what{"\tswap 0000 and 0001\t2\t0,1\n", "\tdelete 0001\t1\t1\n",
                                        "\tswitch 0000 off\t1\t0\n"};
    EXPECT_EQ(listed.out.find("\tundone\t"), std::string::npos);
    for (const std::string& line : what)
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << listed.out;

    // Steps are taken back newest first: the switch, then the delete, which is why the message
    // names delete 0001 as the last. What remains is the state right after the swap.
    const ToolResult undone = RunCli("undo " + dir + " --steps 2", game.programDir);
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "undid 2 steps, the last: delete 0001\n");
    EXPECT_EQ(StateOf(game), swapped);
    EXPECT_EQ(RunCli("undo " + dir, game.programDir).status, 0);
    EXPECT_EQ(StateOf(game), start);
    const ToolResult nothing = RunCli("undo " + dir, game.programDir);
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("nothing to undo"), std::string::npos) << nothing.err;

    // The refused undo before this must not cost the undone steps, as all three are redone here.
    EXPECT_EQ(RunCli("redo " + dir + " --steps 3", game.programDir).status, 0);
    EXPECT_EQ(StateOf(game), last);
    EXPECT_EQ(RunCli("undo " + dir + " --steps 0", game.programDir).status, 2);
}

TEST(CliHistory, AStepWhoseEntryChangedSinceIsRefusedAndNothingIsWritten) {
    GameFolder game(ThreeEntryGame());
    const std::string dir = Quoted(game.gameDir);
    ASSERT_EQ(RunCli("blank " + dir + " 1", game.programDir).status, 0);
    // Another program writes other images into the game.
    const Bytes original = fx::BuildContainer(fx::StandardContainer(3, 3, 5));
    // The undo must find entry 1 as the blank left it, but it now holds a picture again. Putting
    // the old image back would destroy the other program's work.
    fx::WriteFileBytes(game.containerPath, original);

    const ToolResult refused = RunCli("undo " + dir, game.programDir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot undo delete 0001"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("entry 1 small head holds another image"), std::string::npos)
        << refused.err;
    // Compared byte for byte with the other program's file, which is stricter than comparing
    // images.
    EXPECT_EQ(game.Container(), original);
}
