// Two visagist-cli commands started at once on one game folder: both succeed (the second waits
// for the first one's write lock) and the files equal one of the two serial orders.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/ContainerWriter.h"

using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {} // namespace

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
        // Abandoned bytes for the rebuild to drop.
        game.ChangeContainer([](Bytes& b, auto&) { b.resize(b.size() + 100000, 0xEE); });
        const auto command = [&](std::string text) {
            text.replace(text.find('G'), 1, "'" + game.gameDir + "'");
            return CliCommandLine(game.programDir, text);
        };
        const GameFiles before = game.Snapshot();
        ASSERT_EQ(RunTool(command(pair.first) + " && " + command(pair.second)).status, 0);
        const GameFiles firstThenSecond = game.Snapshot();
        game.Restore(before);
        ASSERT_EQ(RunTool(command(pair.second) + " && " + command(pair.first)).status, 0);
        const GameFiles secondThenFirst = game.Snapshot();

        for (int round = 0; round < 3; ++round) {
            game.Restore(before);
            const auto run = [&](const char* text) {
                return [&, text] { return RunTool(command(text)).status; };
            };
            for (const ChildEnd& end : RunTogether({run(pair.first), run(pair.second)}))
                EXPECT_TRUE(end.Succeeded()) << "exit status " << end.code;
            const GameFiles now = game.Snapshot();
            EXPECT_TRUE(now == firstThenSecond || now == secondThenFirst) << "round " << round;
        }
    }
}
