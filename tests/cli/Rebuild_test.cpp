// rebuild, backup and restore as a user runs them from a shell, on fixture game folders.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/ContainerWriter.h"

#include <filesystem>

using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// Three entries; entry 1 blank.
fx::ContainerSpec SmallGame() {
    return fx::StandardContainer(3, 2);
}

} // namespace

TEST(CliRebuild, DropsAbandonedBytesAndReportsTheSizes) {
    GameFolder game(SmallGame());
    // The fixture's own container already has the compact layout a rebuild produces, so it doubles
    // as the expected result. Bytes appended after it belong to no entry, and dropping them must
    // give back the same file byte for byte.
    const Bytes rebuilt = game.Container();
    Bytes old = rebuilt;
    old.insert(old.end(), 5000, 0xEE); // bytes of a texture that was replaced since
    fx::WriteFileBytes(game.containerPath, old);

    const ToolResult result = RunCli("rebuild " + Quoted(game.gameDir), game.programDir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(game.Container(), rebuilt);
    EXPECT_NE(result.out.find("old size: " + std::to_string(old.size()) + " bytes\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("new size: " + std::to_string(rebuilt.size()) + " bytes\n"),
              std::string::npos);
    // Old size minus new size: exactly the 5000 bytes of 0xEE appended above.
    EXPECT_NE(result.out.find("reduction: 5000 bytes\n"), std::string::npos);
    // Not a terminal: plain progress lines, ending at 100 %.
    EXPECT_NE(result.err.find("rebuilding: 100%"), std::string::npos) << result.err;
    // A carriage return would redraw one line in place, which only makes sense on a terminal; here
    // stderr is captured.
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
}

TEST(CliRebuild, FindsTheContainerWhateverItsLetterCase) {
    GameFolder game(SmallGame());
    const Bytes rebuilt = game.Container();
    Bytes old = rebuilt;
    old.push_back(1);
    const std::string upper = game.gameDir + "RESFILES_01.BIN";
    // The usual name has to go first, or the tool would find that file and the upper-case one
    // would not be tested.
    fs::remove(game.containerPath);
    fx::WriteFileBytes(upper, old);

    const ToolResult result = RunCli("rebuild " + Quoted(game.gameDir), game.programDir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(upper), rebuilt);
    // The result goes back under the name that was found; a second container under the usual name
    // would leave the folder with two.
    EXPECT_FALSE(fs::exists(game.containerPath));
}

TEST(CliRebuild, FailuresLeaveTheFolderAsItWas) {
    GameFolder game(SmallGame());
    const Bytes damaged = game.ChangeContainer([](Bytes& b, const fx::ContainerLayout& l) {
        // Puts 0x7FFFFFFF, far more than the size of the fixture container, into the second 32-bit
        // field of the first item row, so the row no longer fits the file.
        fx::SetU32(b, l.itemRowOffsets[0][0] + 4, 0x7FFFFFFF);
    });

    ToolResult result = RunCli("rebuild " + Quoted(game.gameDir), game.programDir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("damaged"), std::string::npos) << result.err;
    EXPECT_EQ(game.Container(), damaged);
    // A rebuild that gives up must not leave its unfinished output beside the container.
    EXPECT_FALSE(fs::exists(game.containerPath + ".New"));

    // The program folder holds no container, so the message has to name the file that was looked
    // for.
    result = RunCli("rebuild " + Quoted(game.programDir), game.programDir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("resfiles_01.bin"), std::string::npos) << result.err;

    // Status 2 means the command line itself is wrong, here too few or too many arguments; status
    // 1 above means the work failed.
    EXPECT_EQ(RunCli("rebuild", game.programDir).status, 2);
    EXPECT_EQ(RunCli("rebuild a b", game.programDir).status, 2);
}

// The half-body of entry 0 replaced by hand between backup and restore: the restore brings the
// game's picture back and empties the Backup folder.
TEST(CliBackup, BackupThenRestoreGivesBackTheGamesPicture) {
    GameFolder game(SmallGame());
    const Bytes original = game.Container();
    const std::string dir = Quoted(game.gameDir);

    ToolResult result = RunCli("backup " + dir + " 0", game.programDir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("type 3: 0000_3.Bak saved"), std::string::npos) << result.out;
    for (int type = 1; type <= 4; ++type)
        EXPECT_TRUE(fs::exists(game.programDir + "Backup/0000_" + std::to_string(type) + ".Bak"));

    Bytes edited = original;
    // Image sets count from 0 and types from 1, so index 2 is type 3. Skipping 44 bytes leaves the
    // texture header intact and alters only pixels.
    const std::size_t pixels = game.layout.imageOffsets[2][0] + 44;
    std::fill(edited.begin() + pixels, edited.begin() + pixels + 4096, 0x77);
    fx::WriteFileBytes(game.containerPath, edited);
    // The second backup must keep the first file. Saving again would overwrite the game's picture
    // with the edited one, and the restore would then bring back the edit.
    result = RunCli("backup " + dir + " 0", game.programDir);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("type 3: 0000_3.Bak kept"), std::string::npos) << result.out;

    result = RunCli("restore " + dir + " 0", game.programDir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("type 3: 0000_3.Bak restored"), std::string::npos) << result.out;
    // Comparing the whole container also shows that the restore changed nothing outside the edited
    // picture.
    EXPECT_EQ(game.Container(), original);
    EXPECT_TRUE(fs::is_empty(game.programDir + "Backup"));

    // With the backups used up, another restore finds nothing to do, and that counts as success.
    result = RunCli("restore " + dir + " 0", game.programDir);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "entry 0 has no backups\n");
}

TEST(CliBackup, BlankEntriesAndBadArguments) {
    GameFolder game(SmallGame());
    const std::string dir = Quoted(game.gameDir);
    ToolResult result = RunCli("backup " + dir + " 1", game.programDir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("type 1: 0001_1.Bak blank"), std::string::npos) << result.out;

    // Entries count from 0, so 3 is the first number past the end. It is well formed and fails
    // with 1 once the game is read, while "x" or a missing number is a usage error, 2.
    EXPECT_EQ(RunCli("backup " + dir + " 3", game.programDir).status, 1); // 3 entries
    EXPECT_EQ(RunCli("restore " + dir + " 3", game.programDir).status, 1);
    EXPECT_EQ(RunCli("backup " + dir + " x", game.programDir).status, 2);
    EXPECT_EQ(RunCli("restore " + dir, game.programDir).status, 2);
    EXPECT_FALSE(fs::exists(game.programDir + "Backup/0003_1.Bak"));

    // A backup that is not a picture: exit 1, and it stays for another try.
    fs::create_directories(game.programDir + "Backup");
    fx::WriteFileBytes(game.programDir + "Backup/0000_2.Bak", Bytes{'x'});
    const Bytes container = game.Container();
    result = RunCli("restore " + dir + " 0", game.programDir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("not a readable BMP"), std::string::npos) << result.out;
    EXPECT_TRUE(fs::exists(game.programDir + "Backup/0000_2.Bak"));
    // The bad backup is turned down before the container is touched.
    EXPECT_EQ(game.Container(), container);
}
