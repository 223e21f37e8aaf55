// After a change killed at any file-changing call, what the tool reads next (the list, the
// exported pictures of the entries concerned) is the state before the change or after it, never
// a mix; the tool says on stderr that it undid the interrupted change. The check reports it and
// rolls it back only with --repair.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "game/EntryChanges.h"
#include "support/ContainerWriter.h"

#include <filesystem>
#include <map>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// What the tool reads: the list with every entry and each exported picture's bytes.
struct ReadState {
    std::string list;
    std::map<std::string, Bytes> pictures;
    bool operator==(const ReadState&) const = default;
};

ReadState ReadWithTheTool(const GameFolder& game, std::string* notes = nullptr) {
    ReadState state;
    const ToolResult listed = RunCli("list --all " + Quoted(game.gameDir), game.programDir);
    EXPECT_EQ(listed.status, 0) << listed.err;
    state.list = listed.out;
    if (notes) *notes = listed.err;
    TempFolder out;
    const ToolResult exported = RunCli("export " + Quoted(game.gameDir) + " " + Quoted(out.Path()) +
                                           " --all --original --kind bmp --entries 0-2",
                                       game.programDir);
    EXPECT_EQ(exported.status, 0) << exported.err;
    for (const auto& file : fs::directory_iterator(out.Path()))
        state.pictures[file.path().filename().string()] = ReadBytes(file.path().string());
    return state;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(CliInterruptedChange, ReadsAfterAKillAtAnyCallSeeTheOldOrTheNewState) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& gameDir)> change;
    };
    const Bitmap picture = Solid(64, 0x3C);
    const Case cases[] = {
        {"swap", [](const std::string& dir) { return SwapEntryImages(dir, 0, 1).Ok(); }},
        {"blank", [](const std::string& dir) { return BlankEntry(dir, 1).Ok(); }},
        {"enable", [](const std::string& dir) { return SetEntryEnabled(dir, 0, false).Ok(); }},
        {"write into a blank entry",
         [&](const std::string& dir) {
             return WriteEntryImages(dir, 2, {&picture, nullptr, nullptr, nullptr}).Ok();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game(ThreeEntryGame());
        const Bytes oldContainer = game.Container(), oldTable = game.Table();
        const ReadState before = ReadWithTheTool(game);
        ASSERT_TRUE(c.change(game.gameDir));
        const ReadState after = ReadWithTheTool(game);
        ASSERT_FALSE(before == after);

        bool sawRollBack = false;
        for (int call = 1;; ++call) {
            SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
            ASSERT_LT(call, 100) << "the change never finished";
            fx::WriteFileBytes(game.containerPath, oldContainer);
            fx::WriteFileBytes(game.tablePath, oldTable);
            const ChildEnd end =
                RunKilledAtFileChange(call, [&] { return c.change(game.gameDir) ? 0 : 1; });
            const bool pending = fs::exists(JournalPath(game.gameDir));
            std::string notes;
            const ReadState read = ReadWithTheTool(game, &notes);
            EXPECT_TRUE(read == before || read == after) << "a mix of the two states";
            // A journal cut short before any write is left for the next change to remove.
            EXPECT_NE(InspectJournal(game.gameDir).State, JournalState::Pending);
            if (pending && Contains(notes, "interrupted")) sawRollBack = true;
            if (end.Succeeded()) break;
        }
        EXPECT_TRUE(sawRollBack) << "no kill left a change for the reads to undo";
    }
}

TEST(CliInterruptedChange, CheckReportsAPendingChangeAndRollsItBackOnlyWithRepair) {
    GameFolder game(ThreeEntryGame());
    const Bytes oldContainer = game.Container();
    // Killed after the first write into the container.
    Bytes killed;
    for (int call = 1; call < 100 && killed.empty(); ++call) {
        fx::WriteFileBytes(game.containerPath, oldContainer);
        (void)RunKilledAtFileChange(
            call, [&] { return SwapEntryImages(game.gameDir, 0, 1).Ok() ? 0 : 1; });
        if (fs::exists(JournalPath(game.gameDir)) && game.Container() != oldContainer)
            killed = game.Container();
    }
    ASSERT_FALSE(killed.empty());

    const ToolResult report = RunCli("check " + Quoted(game.gameDir), game.programDir);
    EXPECT_EQ(report.status, 1);
    EXPECT_TRUE(Contains(report.out, "an interrupted change waits to be rolled back"))
        << report.out;
    EXPECT_EQ(game.Container(), killed);
    EXPECT_TRUE(fs::exists(JournalPath(game.gameDir)));

    const ToolResult repaired = RunCli("check --repair " + Quoted(game.gameDir), game.programDir);
    EXPECT_EQ(repaired.status, 0) << repaired.out;
    EXPECT_TRUE(Contains(repaired.out, "rolled back an interrupted change")) << repaired.out;
    EXPECT_EQ(game.Container(), oldContainer);
    EXPECT_FALSE(fs::exists(JournalPath(game.gameDir)));
}

// Where the rollback cannot be done (a folder the user may only read), the half-done files are
// not listed or exported as if whole: both refuse unless --force, and nothing is written.
TEST(CliInterruptedChange, AReadOnlyGameWithAPendingChangeIsRefusedUnlessForced) {
    GameFolder game(ThreeEntryGame());
    const Bytes oldContainer = game.Container();
    bool pending = false;
    for (int call = 1; call < 100 && !pending; ++call) {
        fx::WriteFileBytes(game.containerPath, oldContainer);
        (void)RunKilledAtFileChange(
            call, [&] { return SwapEntryImages(game.gameDir, 0, 1).Ok() ? 0 : 1; });
        pending = fs::exists(JournalPath(game.gameDir)) && game.Container() != oldContainer;
    }
    ASSERT_TRUE(pending);
    const Bytes killed = game.Container();
    // Readable by everyone, writable by no one; root is made an ordinary user for the run.
    const auto perms = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(game.root.Path(), perms);
    fs::permissions(game.programDir, perms);
    const auto filePerms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const auto& item : fs::recursive_directory_iterator(game.gameDir))
        fs::permissions(item.path(), item.is_directory() ? perms : filePerms);
    fs::permissions(game.gameDir, perms);
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 "
                                                  "--clear-groups "
                                                : "";
    const auto run = [&](const std::string& arguments) {
        return RunTool(asUser + CliCommandLine(game.programDir, arguments));
    };
    TempFolder out;
    fs::permissions(out.Path(), fs::perms::all);

    for (const std::string& command :
         {"list " + Quoted(game.gameDir),
          "export " + Quoted(game.gameDir) + " " + Quoted(out.Path())}) {
        SCOPED_TRACE(command);
        const ToolResult refused = run(command);
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "interrupted change")) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "--force")) << refused.err;
        const ToolResult forced = run(command + " --force");
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_TRUE(Contains(forced.err, "interrupted change")) << forced.err;
    }
    EXPECT_EQ(game.Container(), killed);
    EXPECT_TRUE(fs::exists(JournalPath(game.gameDir)));
}
