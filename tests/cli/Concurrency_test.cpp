// Two visagist-cli commands started at once on one game folder: both succeed (the second waits
// for the first one's write lock) and the files equal one of the two serial orders.
#include "../game/GameFolder.h"
#include "support/ContainerWriter.h"

using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

struct Files {
    Bytes container, table;
    bool operator==(const Files&) const = default;
};
Files Snapshot(const GameFolder& game) {
    return {game.Container(), game.Table()};
}
void Restore(const GameFolder& game, const Files& files) {
    fx::WriteFileBytes(game.resPath, files.container);
    fx::WriteFileBytes(game.tablePath, files.table);
}

std::string Cli(const GameFolder& game, const std::string& arguments) {
    return std::string("'") + VISAGIST_CLI + "' --home '" + game.programDir + "' " + arguments;
}

} // namespace

TEST(CliConcurrency, TwoCommandsAtOnceGiveTheResultOfOneSerialOrder) {
    struct Pair {
        const char* first;
        const char* second;
    };
    const Pair pairs[] = {{"rebuild G", "rebuild G"},
                          {"rebuild G", "blank G 3"},
                          {"enable G 0 off", "enable G 1 off"},
                          {"swap G 0 1", "swap G 1 2"}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " || " + pair.second);
        GameFolder game(fx::StandardContainer(6));
        Bytes old = game.Container();
        old.resize(old.size() + 100000, 0xEE); // abandoned bytes for the rebuild
        fx::WriteFileBytes(game.resPath, old);
        const auto command = [&](std::string text) {
            text.replace(text.find('G'), 1, "'" + game.gameDir + "'");
            return Cli(game, text);
        };
        const Files before = Snapshot(game);
        ASSERT_EQ(RunTool(command(pair.first) + " && " + command(pair.second)).status, 0);
        const Files firstThenSecond = Snapshot(game);
        Restore(game, before);
        ASSERT_EQ(RunTool(command(pair.second) + " && " + command(pair.first)).status, 0);
        const Files secondThenFirst = Snapshot(game);

        for (int round = 0; round < 3; ++round) {
            Restore(game, before);
            const ToolResult result = RunTool("(" + command(pair.first) + "; echo first=$?) & (" +
                                              command(pair.second) + "; echo second=$?) & wait");
            EXPECT_NE(result.out.find("first=0"), std::string::npos) << result.err;
            EXPECT_NE(result.out.find("second=0"), std::string::npos) << result.err;
            const Files now = Snapshot(game);
            EXPECT_TRUE(now == firstThenSecond || now == secondThenFirst) << "round " << round;
        }
    }
}
