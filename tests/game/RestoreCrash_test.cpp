// Restore and replace killed at every file-changing call: once the next change has opened the
// folder, the container holds the old or the new images, never a mixture, and a backup goes
// only after the images it held are back in the container.
#include "game/Backup.h"
#include "game/EntryChanges.h"
#include "game/Replace.h"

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

constexpr int kEntry = 1;

// Runs the step in a child killed at the given file-changing call; true when it finished.
bool RunKilledAt(int call, const std::function<void()>& step) {
    return RunKilledAtFileChange(call,
                                 [&] {
                                     step();
                                     return 0;
                                 })
        .exited;
}

class RestoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = game_.Container();
        // The entry's images saved, then replaced: the state a restore starts from.
        ASSERT_TRUE(BackupEntry(game_.programDir, game_.containerPath, kEntry).Ok());
        for (int slot = 0; slot < SlotCount; ++slot)
            backups_[slot] = Backup(slot);
        const Bitmap p[SlotCount] = {Solid(64, 1), Solid(32, 2), Solid(512, 3), Solid(128, 4)};
        ASSERT_TRUE(WriteEntryImages(game_.gameDir, kEntry, {&p[0], &p[1], &p[2], &p[3]}).Ok());
        replaced_ = game_.Container();
        ASSERT_NE(replaced_, original_);
    }

    std::string BackupPath(int slot) const {
        return BackupFilePath(game_.programDir, kEntry, slot + 1);
    }
    Bytes Backup(int slot) const { return ReadBytes(BackupPath(slot)); }
    bool AllBackups() const {
        for (int slot = 0; slot < SlotCount; ++slot)
            if (!fs::exists(BackupPath(slot)) || Backup(slot) != backups_[slot]) return false;
        return true;
    }
    void ResetToReplaced() const {
        fx::WriteFileBytes(game_.containerPath, replaced_);
        for (int slot = 0; slot < SlotCount; ++slot)
            fx::WriteFileBytes(BackupPath(slot), backups_[slot]);
    }

    GameFolder game_{fx::StandardContainer(3)};
    Bytes original_, replaced_;
    std::array<Bytes, SlotCount> backups_;
};

} // namespace

TEST_F(RestoreCrashTest, KilledAtAnyCallTheImagesAreAllOldOrAllRestored) {
    bool killedAfterARestore = false;
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 200) << "the restore never finished";
        ResetToReplaced();
        const bool finished = RunKilledAt(
            call, [&] { (void)RestoreEntry(game_.programDir, game_.containerPath, kEntry); });
        ASSERT_TRUE(GameChange::Open(game_.gameDir).Ok());
        const Bytes now = game_.Container();
        ASSERT_TRUE(now == replaced_ || now == original_) << "a half-done restore";
        // The backups stay until the restored images are safely in the container.
        if (now == replaced_) {
            EXPECT_TRUE(AllBackups());
        }
        if (finished) {
            EXPECT_EQ(now, original_);
            EXPECT_TRUE(fs::is_empty(game_.programDir + "Backup"));
            break;
        }
        if (now == original_) {
            killedAfterARestore = true;
            // What a kill left behind, a later restore finishes: same images, no backups.
            (void)RestoreEntry(game_.programDir, game_.containerPath, kEntry);
            EXPECT_EQ(game_.Container(), original_);
            EXPECT_TRUE(fs::is_empty(game_.programDir + "Backup"));
        }
    }
    EXPECT_TRUE(killedAfterARestore);
}

TEST_F(RestoreCrashTest, AReplacementKilledAtAnyCallIsWhollyDoneOrNotAtAll) {
    ReplaceRequest request;
    request.ProgramDir = game_.programDir;
    request.ContainerPath = game_.containerPath;
    request.Entry = 0;
    request.Pictures = {Solid(64, 9), Solid(32, 9), Solid(512, 9), Solid(128, 9)};
    const Bytes before = game_.Container();
    ASSERT_TRUE(ReplaceEntryImages(request).Ok());
    const Bytes after = game_.Container();
    int kills = 0;
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 200) << "the replacement never finished";
        fx::WriteFileBytes(game_.containerPath, before);
        const bool finished = RunKilledAt(call, [&] { (void)ReplaceEntryImages(request); });
        ASSERT_TRUE(GameChange::Open(game_.gameDir).Ok());
        const Bytes now = game_.Container();
        ASSERT_TRUE(now == before || now == after) << "a half-done replacement";
        if (finished) break;
        ++kills;
    }
    EXPECT_GT(kills, 0);
}
