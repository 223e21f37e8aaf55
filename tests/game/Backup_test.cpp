// Backups of the game's portraits and their restore, on fixture game folders. The expected
// pictures come from the fixture's texture bytes, not from the container routines.

#include "GameFolder.h"
#include "game/Backup.h"
#include "game/Container.h"
#include "imaging/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace visagist {
namespace {

using namespace visagist::testing;
namespace fx = fixtures;
namespace fs = std::filesystem;

// Spec fills the container from this seed and TexturePicture computes the expected pixels from it,
// so both have to use the same one.
constexpr std::uint32_t kSeed = 1;

// The picture a texture of the fixture holds: its rows after the 44-byte header.
Bitmap TexturePicture(int slot, int entry) {
    // A single copy is enough because the rows lie without gaps in both buffers. The texture must
    // hold 44 bytes plus the picture: for an edge of 512 that is 44 + 512 * 512 * 4 = 1048620.
    const int edge = fx::kStandardSlots[slot].edge;
    const Bytes texture = fx::TextureBytes(edge, fx::StandardImageSeed(kSeed, slot, entry));
    Bitmap picture(edge, edge);
    std::memcpy(picture.Bits(), texture.data() + 44, picture.ByteSize());
    return picture;
}

// The bytes depend on position, so shifted or flipped rows show up in a comparison, and the seed
// tells pictures apart. Values wrap at 256. With seed 9, the pixel at x 5, y 3 holds 14, 27, 9 and
// 6.
Bitmap Pattern(int edge, std::uint8_t seed) {
    Bitmap picture(edge, edge);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
            std::uint8_t* pixel = picture.Row(y) + 4 * x;
            pixel[0] = std::uint8_t(x + seed);
            pixel[1] = std::uint8_t(y * seed);
            pixel[2] = seed;
            pixel[3] = std::uint8_t(x ^ y);
        }
    return picture;
}

// Looks the image up afresh on each call, because a write may have moved it to the end of the
// container. A slot that is not found gives an empty picture, so the caller's comparison fails
// instead of an empty optional being read.
Bitmap ReadBack(const std::string& containerPath, int slot, int entry) {
    const std::optional<LocatedImage> located = LocateSlot(containerPath, slot, entry);
    if (!located) return {};
    return ReadSlotBitmap(containerPath, located->ImageOffset);
}

// Four entries; entry 2 blank in every set, the micro head of entry 1 blank as well.
fx::ContainerSpec Spec() {
    fx::ContainerSpec spec = fx::StandardContainer(4, 3, kSeed);
    // sets is indexed by slot and images by entry, so this is slot 1 of entry 1, whose backup
    // would be type 2.
    spec.sets[1].images[1] = {fx::BlankImageBytes(), 1, 1};
    return spec;
}

// Slots count from 0 but the types in backup names count from 1: slot 2 of entry 1 is saved as
// 0001_3.Bak. Report arrays are indexed by slot, while Path takes a type.
class BackupTest : public ::testing::Test {
protected:
    // Puts the expected path together without calling BackupFilePath, so a mistake there cannot
    // cancel itself out in these tests.
    std::string Path(int entry, int type) const {
        return game.programDir + "Backup/" + BackupFileNameFor(entry, type);
    }
    static std::string BackupFileNameFor(int entry, int type) {
        char name[32];
        // The width of 4 pads but does not cut: 7 becomes 0007, and 12345 keeps its five digits.
        // Two ints of at most 11 characters, the underscore, the extension and the terminator need
        // 28, so 32 is enough.
        std::snprintf(name, sizeof name, "%04d_%d.Bak", entry, type);
        return name;
    }

    GameFolder game{Spec()};
};

TEST_F(BackupTest, FileNames) {
    const struct {
        int entry, type;
        const char* name;
    } cases[] = {{7, 3, "0007_3.Bak"},
                 {0, 1, "0000_1.Bak"},
                 {1999, 4, "1999_4.Bak"},
                 {12345, 2, "12345_2.Bak"}};
    for (const auto& c : cases)
        EXPECT_EQ(BackupFilePath("/home/me/", c.entry, c.type),
                  std::string("/home/me/Backup/") + c.name);
    // The folder and the extension can be chosen by the caller, and the backslash that ends the
    // folder name becomes a '/'.
    EXPECT_EQ(BackupFilePath("/p/", 5, 1, "Faces\\", ".bmp"), "/p/Faces/0005_1.bmp");

    // An existing folder of another letter case is the backup folder.
    fs::create_directories(game.programDir + "backup");
    EXPECT_EQ(BackupFilePath(game.programDir, 7, 3), game.programDir + "backup/0007_3.Bak");
}

TEST_F(BackupTest, SavesWholeTexturesWithAlphaAndSkipsBlankImages) {
    const BackupReport report = BackupEntry(game.programDir, game.containerPath, 1);
    EXPECT_TRUE(report.Ok());
    EXPECT_FALSE(report.Extended);
    // A blank image has an outcome of its own and leaves Ok true, since it holds no picture that
    // could be lost.
    EXPECT_EQ(report.Slots, (std::array{BackupOutcome::Saved, BackupOutcome::Blank,
                                        BackupOutcome::Saved, BackupOutcome::Saved}));
    for (int slot : {0, 2, 3}) {
        SCOPED_TRACE(slot);
        const Bytes file = ReadBytes(Path(1, slot + 1));
        // The checks below index fixed offsets up to 28, which a shorter file would not have.
        ASSERT_GT(file.size(), 30u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[28], 32); // bits per pixel
        EXPECT_EQ(LoadBmpFile(Path(1, slot + 1)).Picture, TexturePicture(slot, 1));
    }
    EXPECT_FALSE(fs::exists(Path(1, 2)));
    // Three saved images make exactly three files, so no temporary file is left behind either.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(game.programDir + "Backup"), fs::directory_iterator()),
        3);

    // An entry blank in every set gets no backup at all.
    const BackupReport blank = BackupEntry(game.programDir, game.containerPath, 2);
    EXPECT_TRUE(blank.Ok());
    EXPECT_EQ(blank.Slots, (std::array{BackupOutcome::Blank, BackupOutcome::Blank,
                                       BackupOutcome::Blank, BackupOutcome::Blank}));
}

TEST_F(BackupTest, FirstBackupIsKeptOverLaterReplacements) {
    ASSERT_TRUE(BackupEntry(game.programDir, game.containerPath, 0).Ok());
    const Bytes first = ReadBytes(Path(0, 3));
    // Changes slot 2, whose backup is type 3, so that a second backup would have different pixels
    // to save. Overwriting the file then would lose the original picture.
    ASSERT_TRUE(WritePicture(game.gameDir, Pattern(512, 9), 2, 0));

    const BackupReport second = BackupEntry(game.programDir, game.containerPath, 0);
    EXPECT_TRUE(second.Ok());
    EXPECT_EQ(second.Slots[2], BackupOutcome::AlreadySaved);
    EXPECT_EQ(ReadBytes(Path(0, 3)), first);

    // A backup whose name differs in letter case counts as well.
    fs::rename(Path(0, 4), game.programDir + "Backup/0000_4.bak");
    // The renamed file has to be found by a search that ignores letter case. The check after it
    // makes sure that no second file was written under the usual spelling.
    EXPECT_EQ(BackupEntry(game.programDir, game.containerPath, 0).Slots[3],
              BackupOutcome::AlreadySaved);
    EXPECT_FALSE(fs::exists(Path(0, 4)));
}

TEST_F(BackupTest, OnlyTheGamesOwnEntriesAreSaved) {
    // The predicate is false for entry 3 alone, which is then reported as Extended. Skipping such
    // an entry counts as success and does not even create the Backup folder.
    fx::WriteFileBytes(game.programDir + "data.bin",
                       fx::DataBinBytes({}, [](int entry) { return entry != 3; }));
    const BackupReport extended = BackupEntry(game.programDir, game.containerPath, 3);
    EXPECT_TRUE(extended.Extended);
    EXPECT_TRUE(extended.Ok());
    EXPECT_FALSE(fs::exists(game.programDir + "Backup"));

    EXPECT_EQ(BackupEntry(game.programDir, game.containerPath, 0).Slots[0], BackupOutcome::Saved);
}

TEST_F(BackupTest, EntryOutsideTheContainerSavesNothing) {
    // The container has entries 0 to 3, so 4 is the first index past the end.
    for (int entry : {4, 100000, -1}) {
        const BackupReport report = BackupEntry(game.programDir, game.containerPath, entry);
        EXPECT_FALSE(report.Ok()) << entry;
        EXPECT_EQ(report.Slots[0], BackupOutcome::NotFound);
    }
    EXPECT_FALSE(fs::exists(game.programDir + "Backup"));
}

TEST_F(BackupTest, RestoreWritesBackTheOldPicturesAndRemovesTheBackups) {
    ASSERT_TRUE(BackupEntry(game.programDir, game.containerPath, 1).Ok());
    // Each slot gets a picture of its own texture's edge. Slot 1 is replaced too, although it was
    // blank and so has no backup.
    for (int slot = 0; slot < SlotCount; ++slot)
        ASSERT_TRUE(
            WritePicture(game.gameDir, Pattern(TextureEdgeOf(TypeOfSlot(slot)), 3), slot, 1));

    const RestoreReport report = RestoreEntry(game.programDir, game.containerPath, 1);
    EXPECT_TRUE(report.Ok());
    // A missing backup does not make the restore fail; that slot is passed over and the following
    // ones are still handled.
    EXPECT_EQ(report.Slots, (std::array{RestoreOutcome::Restored, RestoreOutcome::NoBackup,
                                        RestoreOutcome::Restored, RestoreOutcome::Restored}));
    for (int slot : {0, 2, 3})
        EXPECT_EQ(ReadBack(game.containerPath, slot, 1), TexturePicture(slot, 1));
    // The micro head had no backup: it keeps what the replacement wrote.
    EXPECT_EQ(ReadBack(game.containerPath, 1, 1), Pattern(32, 3));
    // A backup is removed once it is restored, but the empty folder stays. Left in place, the file
    // would make the next backup report AlreadySaved.
    EXPECT_TRUE(fs::is_empty(game.programDir + "Backup"));

    const RestoreReport again = RestoreEntry(game.programDir, game.containerPath, 1);
    // With nothing to restore Ok is still true, so a caller needs AnyBackup to tell this case from
    // a real restore.
    EXPECT_FALSE(again.AnyBackup());
    EXPECT_TRUE(again.Ok());
}

TEST_F(BackupTest, RestoreIntoABlankedImageAppendsAndSwitchesTheEntryOn) {
    ASSERT_TRUE(BackupEntry(game.programDir, game.containerPath, 3).Ok());
    ASSERT_TRUE(BlankImage(game.gameDir, 2, 3));
    // Confirms that blanking switched the entry off; without this, the later check of the bit
    // would prove nothing.
    ASSERT_FALSE(game.EnableBit(3));
    const auto sizeBefore = fs::file_size(game.containerPath);

    const RestoreReport report = RestoreEntry(game.programDir, game.containerPath, 3);
    EXPECT_TRUE(report.Ok());
    // The blanked image has no room for the old pixels, so a whole texture is appended: 44 + 512 *
    // 512 * 4 = 1048620 bytes. Growth by exactly one texture shows that the other slots were
    // written back in place.
    EXPECT_EQ(fs::file_size(game.containerPath), sizeBefore + 1048620);
    const std::optional<LocatedImage> located = LocateSlot(game.containerPath, 2, 3);
    ASSERT_TRUE(located);
    // The slot now points to where the container used to end.
    EXPECT_EQ(located->ImageOffset, std::int64_t(sizeBefore));
    EXPECT_EQ(ReadBack(game.containerPath, 2, 3), TexturePicture(2, 3));
    EXPECT_TRUE(game.EnableBit(3));
    EXPECT_FALSE(fs::exists(Path(3, 3)));
}

TEST_F(BackupTest, UnreadableBackupStopsTheRestoreAndKeepsTheRest) {
    ASSERT_TRUE(BackupEntry(game.programDir, game.containerPath, 0).Ok());
    // Spoils the second of four backups, so that one type comes before the failure and two after
    // it.
    fx::WriteFileBytes(Path(0, 2), Bytes{'n', 'o', 't', ' ', 'B', 'M', 'P'});
    const Bytes container = game.Container();

    const RestoreReport report = RestoreEntry(game.programDir, game.containerPath, 0);
    EXPECT_FALSE(report.Ok());
    // Slots are restored in order and the first unreadable backup ends the run. The slot already
    // written stays restored, and NotTried marks the ones whose backups were left alone.
    EXPECT_EQ(report.Slots, (std::array{RestoreOutcome::Restored, RestoreOutcome::Unreadable,
                                        RestoreOutcome::NotTried, RestoreOutcome::NotTried}));
    EXPECT_EQ(game.Container(), container); // type 1 went back over identical pixels
    EXPECT_FALSE(fs::exists(Path(0, 1)));
    for (int type : {2, 3, 4})
        EXPECT_TRUE(fs::exists(Path(0, type))) << type;
}

// The backup of an entry that the container does not have cannot be written back: it stays.
TEST_F(BackupTest, BackupThatCannotBeWrittenBackStays) {
    fs::create_directories(game.programDir + "Backup");
    // The picture is a valid BMP, so reading it succeeds and the failure comes from writing to
    // entry 9, which a container of four entries lacks. The file may be removed only after a
    // successful write, or the saved picture would be lost.
    ASSERT_TRUE(SaveBmpFile(Pattern(64, 1), Path(9, 1)));
    const Bytes container = game.Container();

    const RestoreReport report = RestoreEntry(game.programDir, game.containerPath, 9);
    EXPECT_EQ(report.Slots[0], RestoreOutcome::WriteFailed);
    EXPECT_FALSE(report.Ok());
    EXPECT_TRUE(fs::exists(Path(9, 1)));
    EXPECT_EQ(game.Container(), container);
}

// A dangling link under a backup's name is no backup: a new backup takes its place (with the
// temporary file an interrupted backup left beside it removed), and a restore from it stops,
// naming that type, with the container unchanged.
TEST_F(BackupTest, ABackupNameThatIsNoReadableFileCountsAsMissing) {
    fs::create_directories(game.programDir + "Backup");
    fs::create_symlink(game.programDir + "nowhere", Path(0, 1));
    fx::WriteFileBytes(Path(0, 1) + ".Ab12Cd", Bytes(10, 1));
    const BackupReport saved = BackupEntry(game.programDir, game.containerPath, 0);
    EXPECT_EQ(saved.Slots[0], BackupOutcome::Saved);
    // symlink_status looks at the name itself. Plain status would follow a link, so a backup
    // written through the link to its target would pass as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(0, 1))));
    EXPECT_FALSE(fs::exists(Path(0, 1) + ".Ab12Cd"));

    // The first backup replaced the link by a real file, which has to go before the name can be
    // linked again.
    fs::remove(Path(0, 1));
    fs::create_symlink(game.programDir + "nowhere", Path(0, 1));
    const Bytes before = game.Container();
    const RestoreReport restore = RestoreEntry(game.programDir, game.containerPath, 0);
    EXPECT_FALSE(restore.Ok());
    // The name exists, so it is reported as Unreadable rather than NoBackup, and the types after
    // it are not tried.
    EXPECT_EQ(restore.Slots[0], RestoreOutcome::Unreadable);
    EXPECT_EQ(restore.Slots[1], RestoreOutcome::NotTried);
    EXPECT_EQ(game.Container(), before);
}

} // namespace
} // namespace visagist
