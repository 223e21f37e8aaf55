// check as a user runs it: the findings on stdout, the exit status, and not a byte changed.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/ContainerWriter.h"

#include <filesystem>

using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

ToolResult RunCheck(const GameFolder& game) {
    return RunCli("check " + Quoted(game.gameDir), game.programDir);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(CliCheck, ASoundGameIsCleanAndTheReclaimableBytesAreShown) {
    GameFolder game(fx::StandardContainer(3, 3));
    game.ChangeContainer([](Bytes& b, auto&) { b.resize(b.size() + 700, 0); });

    const ToolResult result = RunCheck(game);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "no problems found\na rebuild would reclaim 700 bytes\n");
}

TEST(CliCheck, ProblemsAreListedWithExitStatusOneAndNothingChanges) {
    GameFolder game(fx::StandardContainer(3, 3));
    Bytes bytes = game.Container();
    fx::SetU32(bytes, game.layout.itemRowOffsets[3][1],
               std::uint32_t(bytes.size() - game.layout.blockOffsets[3] - 100));
    fx::WriteFileBytes(game.containerPath, bytes);
    fx::WriteFileBytes(game.tablePath, Bytes(12, 0xFF));
    const std::string journal = game.gameDir + "visagist.journal";
    fx::WriteFileBytes(journal, Bytes(10, 7));

    const ToolResult result = RunCheck(game);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(
        Contains(result.out, "image set 3, entry 1: the image runs past the end of the file"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Data/KAODATA.S12: 12 bytes are too few"));
    EXPECT_TRUE(Contains(result.out, "a journal that was cut short"));
    EXPECT_TRUE(Contains(result.out, "3 problems found\na rebuild would refuse this container\n"));
    EXPECT_EQ(game.Container(), bytes);
    EXPECT_EQ(game.Table(), Bytes(12, 0xFF));
    EXPECT_EQ(ReadBytes(journal), Bytes(10, 7));
    EXPECT_FALSE(fs::exists(game.gameDir + "visagist.lock"));
}

TEST(CliCheck, UsageAndAFolderWithoutAContainer) {
    GameFolder game(fx::StandardContainer(1));
    EXPECT_EQ(RunTool(std::string("'") + VISAGIST_CLI + "' check").status, 2);
    fs::remove(game.containerPath);
    const ToolResult result = RunCheck(game);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, "holds no resfiles_01.bin")) << result.err;
}
