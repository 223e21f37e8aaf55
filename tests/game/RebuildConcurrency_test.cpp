// A rebuild holds the game folder's write lock for its whole run: two rebuilds, or a rebuild and
// a blank, started together in two processes give what one serial order gives.
#include "game/EntryChanges.h"
#include "game/Rebuild.h"

#include "GameFolder.h"
#include "support/ContainerWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

using Step = std::function<bool(const GameFolder&)>;

bool Rebuild(const GameFolder& game) {
    return RebuildContainer(game.containerPath).Ok();
}
bool Blank(const GameFolder& game) {
    return BlankEntry(game.gameDir, 3).Ok();
}

} // namespace

TEST(RebuildConcurrency, TwoWritersAtOnceGiveTheResultOfOneSerialOrder) {
    struct Pair {
        const char* what;
        Step first, second;
    };
    const Pair pairs[] = {{"rebuild and rebuild", Rebuild, Rebuild},
                          {"rebuild and blank", Rebuild, Blank}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        GameFolder game(fx::StandardContainer(8));
        // Abandoned bytes for the rebuild to drop.
        game.ChangeContainer([](Bytes& b, auto&) { b.resize(b.size() + 100000, 0xEE); });
        const GameFiles before = game.Snapshot();
        ASSERT_TRUE(pair.first(game) && pair.second(game));
        const GameFiles firstThenSecond = game.Snapshot();
        game.Restore(before);
        ASSERT_TRUE(pair.second(game) && pair.first(game));
        const GameFiles secondThenFirst = game.Snapshot();

        for (int round = 0; round < 4; ++round) {
            game.Restore(before);
            const auto run = [&](const Step& step) { return [&] { return step(game) ? 0 : 1; }; };
            for (const ChildEnd& end : RunTogether({run(pair.first), run(pair.second)}))
                EXPECT_TRUE(end.Succeeded());
            const GameFiles now = game.Snapshot();
            EXPECT_TRUE(now == firstThenSecond || now == secondThenFirst) << "round " << round;
            // Nothing left beside the container but the lock file.
            for (const auto& item : fs::directory_iterator(game.gameDir))
                EXPECT_TRUE(item.is_directory() || item.path().filename() == "resfiles_01.bin" ||
                            item.path().filename() == WriteLockFileName)
                    << item.path();
        }
    }
}
