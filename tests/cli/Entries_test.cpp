// The entry commands of visagist-cli, run as a user runs them, on fixture games.
#include "../game/GameFolder.h"
#include "support/ContainerWriter.h"

#include <cstdio>

using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// Runs the entry commands of the tool as shell commands and checks the exit status, the printed
// text and the bytes left in the fixture's files. A test builds a GameFolder from Spec and passes
// its programDir as the home, which reaches the tool through VISAGIST_HOME. RunCli quotes the home
// and the tool path but pastes the arguments in as they are, so callers quote paths themselves.
// Status 1 answers a request that the files or folders cannot meet, status 2 a command line that
// cannot be understood.
ToolResult RunCli(const std::string& arguments, const std::string& home) {
    return RunTool(std::string("VISAGIST_HOME='") + home + "' '" + VISAGIST_CLI + "' " + arguments);
}

// Five entries, entry 2 blank; the micro head of entry 3 blank as well.
fx::ContainerSpec Spec() {
    fx::ContainerSpec spec = fx::StandardContainer(5, 3);
    // Index 1 of sets is the micro head and 3 the entry. Entry 3 still has three full images, so
    // the plain list must keep it, while the wholly blank entry 2 drops out.
    spec.sets[1].images[3] = {fx::BlankImageBytes(), 1, 1};
    return spec;
}

} // namespace

TEST(CliEntries, ListShowsWhatTheWindowWouldListAndChangesNothing) {
    GameFolder game(Spec());
    // data.bin names entry 1 and answers no for entry 4; the enable table is off for entry 1
    // alone. Each 0 among the flags below can thus be traced to one file: entry 1 has it in the
    // third column, entry 4 in the fourth.
    fx::WriteFileBytes(game.programDir + "data.bin",
                       fx::DataBinBytes({{1, u"曹操"}}, [](int e) { return e != 4; }));
    fx::WriteFileBytes(game.tablePath, fx::EnableTableBytes(5, [](int e) { return e != 1; }));
    const Bytes containerBefore = game.Container(), tableBefore = game.Table();

    const ToolResult listed = RunCli("list '" + game.gameDir + "'", game.programDir);
    EXPECT_EQ(listed.status, 0) << listed.err;
    // An entry without a name shows its number in the name column. The last four columns are the
    // image sizes of the four sets, and the 48 in entry 3's row is its blank micro head.
    EXPECT_EQ(listed.out, "0\t0\t1\t1\t16428\t4140\t1048620\t65580\n"
                          "1\t曹操\t0\t1\t16428\t4140\t1048620\t65580\n"
                          "3\t3\t1\t1\t16428\t48\t1048620\t65580\n"
                          "4\t4\t1\t0\t16428\t4140\t1048620\t65580\n");
    const ToolResult all = RunCli("list --all '" + game.gameDir + "'", game.programDir);
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("\n2\t2\t1\t1\t48\t48\t48\t48\n"), std::string::npos) << all.out;
    EXPECT_EQ(game.Container(), containerBefore);
    EXPECT_EQ(game.Table(), tableBefore) << "the blank entry 2 stays switched on";
}

TEST(CliEntries, EnableBlankAndSwapChangeTheGameFiles) {
    GameFolder game(Spec());
    EXPECT_EQ(RunCli("enable '" + game.gameDir + "' 1 off", game.programDir).status, 0);
    EXPECT_FALSE(game.EnableBit(1));
    // Entry 1 must be on again before the blank below, or the last check of its bit would hold
    // even if blank left the enable table alone.
    EXPECT_EQ(RunCli("enable '" + game.gameDir + "' 1 on", game.programDir).status, 0);
    EXPECT_TRUE(game.EnableBit(1));

    const Bytes before = game.Container();
    EXPECT_EQ(RunCli("swap '" + game.gameDir + "' 0 4", game.programDir).status, 0);
    const Bytes swapped = game.Container();
    EXPECT_EQ(fx::GetU32(swapped, game.layout.itemRowOffsets[2][0]),
              fx::GetU32(before, game.layout.itemRowOffsets[2][4]));

    EXPECT_EQ(RunCli("blank '" + game.gameDir + "' 1", game.programDir).status, 0);
    const Bytes blanked = game.Container();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(fx::GetU32(blanked, game.layout.itemRowOffsets[slot][1] + 4), 48u);
    EXPECT_FALSE(game.EnableBit(1));
}

TEST(CliEntries, ArgumentsAreCheckedBeforeAnyFileIsTouched) {
    GameFolder game(Spec());
    const Bytes before = game.Container(), tableBefore = game.Table();
    struct Case {
        std::string arguments;
        int status;
        const char* says; // part of the stderr line
    };
    const std::string dir = "'" + game.gameDir + "'";
    // The container has entries 0 to 4. So 5 and 99999 are proper numbers that it lacks and give
    // 1, while x and -1 are refused as numbers and give 2.
    const Case cases[] = {
        {"enable " + dir + " 5 on", 1, "outside the container"},
        {"enable " + dir + " x on", 2, "not an entry number"},
        {"enable " + dir + " 1 maybe", 2, "usage"},
        {"blank " + dir + " 99999", 1, "outside the container"},
        {"swap " + dir + " 0 -1", 2, "not an entry number"},
        {"swap '" + game.root.Path() + "' 0 1", 1, "resfiles_01.bin"},
        {"list '" + game.root.Path() + "missing'", 1, "no such folder"},
        {"list '" + game.containerPath + "'", 1, "a file, not a folder: give the game folder"},
        {"list", 2, "usage"},
        {"frobnicate", 2, "unknown command"},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunCli(c.arguments, game.programDir);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.arguments << "\n" << result.err;
    }
    EXPECT_EQ(game.Container(), before);
    EXPECT_EQ(game.Table(), tableBefore);
}

TEST(CliEntries, RefusedChangesSayWhyAndChangeNothing) {
    const struct {
        const char* name;
        const char* command; // G stands for the game folder
        int tableEntries;    // -1: no enable table
        bool holdLock;       // another program holds the folder's write lock meanwhile
        const char* says;
    } cases[] = {
        {"no table", "enable G 1 off", -1, false, "Data/KAODATA.S12: no enable table"},
        {"table without the entry's bit", "enable G 1 off", 0, false, "no flag for entry 1"},
        {"blank while another writer works", "blank G 1", 5, true,
         "another Visagist is changing this game's files"},
        {"swap while another writer works", "swap G 0 1", 5, true,
         "another Visagist is changing this game's files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game(Spec());
        // -1 deletes the table and 0 writes one without flags, so enable meets a missing file in
        // the first case and a missing flag in the second. This changes the game, hence a new one
        // for each case.
        if (c.tableEntries < 0)
            std::remove(game.tablePath.c_str());
        else
            fx::WriteFileBytes(game.tablePath,
                               fx::EnableTableBytes(c.tableEntries, [](int) { return true; }));
        const Bytes before = game.Container();
        std::string command = c.command;
        command.replace(command.find('G'), 1, "'" + game.gameDir + "'");
        // The flock utility takes the lock, runs the tool as its child and exits with the child's
        // status, so the lock is held for the tool's whole run. The tool must refuse at once: if
        // it waited for the lock, neither process would end.
        const std::string lock =
            c.holdLock ? "flock '" + game.gameDir + "visagist.lock' " : std::string();
        command =
            "VISAGIST_HOME='" + game.programDir + "' " + lock + "'" + VISAGIST_CLI + "' " + command;
        const ToolResult result = RunTool(command);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(game.Container(), before);
    }
}

TEST(CliEntries, GameFileNamesMatchWithoutRegardToCase) {
    GameFolder game(Spec());
    std::filesystem::rename(game.containerPath, game.gameDir + "RESFILES_01.BIN");
    std::filesystem::rename(game.gameDir + "Data", game.gameDir + "data");
    std::filesystem::rename(game.gameDir + "data/KAODATA.S12", game.gameDir + "data/kaodata.s12");
    EXPECT_EQ(RunCli("enable '" + game.gameDir + "' 1 off", game.programDir).status, 0);
    const Bytes table = ReadBytes(game.gameDir + "data/kaodata.s12");
    EXPECT_EQ(table[12] & 0x40, 0);
    EXPECT_EQ(RunCli("list '" + game.gameDir + "'", game.programDir).status, 0);
}
