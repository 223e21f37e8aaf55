// A rebuild holds the game folder's write lock for its whole run: two rebuilds, or a rebuild and
// a blank, started together in two processes give what one serial order gives.
#include "game/EntryChanges.h"
#include "game/Rebuild.h"

#include "GameFolder.h"
#include "support/ContainerWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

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

using Step = std::function<bool(const GameFolder&)>;

bool Rebuild(const GameFolder& game) {
    return RebuildResFile(game.resPath).Ok();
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
        Bytes old = game.Container();
        old.resize(old.size() + 100000, 0xEE);
        fx::WriteFileBytes(game.resPath, old);
        const Files before = Snapshot(game);
        ASSERT_TRUE(pair.first(game) && pair.second(game));
        const Files firstThenSecond = Snapshot(game);
        Restore(game, before);
        ASSERT_TRUE(pair.second(game) && pair.first(game));
        const Files secondThenFirst = Snapshot(game);

        for (int round = 0; round < 4; ++round) {
            Restore(game, before);
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            pid_t children[2];
            for (int i = 0; i < 2; ++i) {
                children[i] = ::fork();
                if (children[i] == 0) {
                    ::close(go[1]);
                    char start;
                    (void)!::read(go[0], &start, 1);
                    ::_exit((i == 0 ? pair.first : pair.second)(game) ? 0 : 1);
                }
            }
            ::close(go[0]);
            ::close(go[1]); // both children start now
            for (pid_t child : children) {
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            const Files now = Snapshot(game);
            EXPECT_TRUE(now == firstThenSecond || now == secondThenFirst) << "round " << round;
            // Nothing left beside the container but the lock file.
            for (const auto& item : fs::directory_iterator(game.gameDir))
                EXPECT_TRUE(item.is_directory() || item.path().filename() == "resfiles_01.bin" ||
                            item.path().filename() == WriteLockFileName)
                    << item.path();
        }
    }
}
