/*
 * Checks the way new pictures take into the game's container: each is cut or padded to its slot's
 * texture, the half-body's alpha can be masked, sibling files can fill the other slots, and a
 * request then writes all four pictures of an entry. The picture, mask, path and size checks stand
 * alone, while the replace tests build a small game folder and compare the container before and
 * after. Slots count from 0 and types from 1, so slot 2 is type 3.
 */
#include "game/Replace.h"

#include "GameFolder.h"
#include "common/ProgramSettings.h"
#include "game/Backup.h"
#include "game/Container.h"
#include "game/OwnerNames.h"
#include "support/ContainerWriter.h"
#include "support/SettingsCheck.h"

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// All pixels are alike, so a probe that finds other bytes proves padding, masking or a forced
// alpha. The bytes run blue, green, red, alpha; blue can be chosen to tell several pictures apart.
Bitmap Filled(int w, int h, std::uint8_t alpha, std::uint8_t blue = 10) {
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bitmap.Row(y) + 4 * x;
            p[0] = blue, p[1] = 20, p[2] = 30, p[3] = alpha;
        }
    return bitmap;
}

const std::uint8_t* Pixel(const Bitmap& b, int x, int y) {
    return b.Row(y) + 4 * x;
}

} // namespace

// The source alpha is 7, so an expected 7 means it was kept and 255 that it was forced. In slot 0
// a 64 × 64 picture is visible up to (47, 59), yet (48, 10) is white although the picture covers
// it: the visible part is smaller than the texture. Slot 3 turns white in the same way at column
// 90 of 128.
TEST(PrepareSlotPicture, CutsAndPadsWithoutScaling) {
    struct Case {
        int slot, width, height;
        bool opaque;
        int probeX, probeY;
        std::array<std::uint8_t, 4> expected;
    };
    const Case cases[] = {
        {2, 360, 512, true, 100, 100, {10, 20, 30, 7}},      // half-body keeps its alpha
        {2, 360, 512, true, 400, 100, {255, 255, 255, 255}}, // padded to 512 with white
        {2, 600, 600, false, 511, 511, {10, 20, 30, 7}},     // cut at the right and bottom
        {0, 64, 64, true, 47, 59, {10, 20, 30, 255}},        // visible part forced opaque
        {0, 64, 64, true, 48, 10, {255, 255, 255, 255}},     // beyond 48 × 60: white
        {0, 64, 64, false, 47, 59, {10, 20, 30, 7}},
        {1, 20, 20, true, 25, 25, {255, 255, 255, 255}},
        {3, 200, 200, true, 89, 127, {10, 20, 30, 255}},
        {3, 200, 200, true, 90, 0, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        const Bitmap prepared = PrepareSlotPicture(c.slot, Filled(c.width, c.height, 7), c.opaque);
        // The size must stop the test when it is wrong: Pixel does no range check of its own, and
        // the probe at (511, 511) would point outside a smaller bitmap.
        ASSERT_EQ(prepared.Width(), TextureEdgeOf(TypeOfSlot(c.slot)));
        ASSERT_EQ(prepared.Height(), TextureEdgeOf(TypeOfSlot(c.slot)));
        const std::uint8_t* p = Pixel(prepared, c.probeX, c.probeY);
        EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.expected)
            << "slot " << c.slot << " at " << c.probeX << "," << c.probeY;
    }
}

TEST(ApplyHalfBodyMask, MultipliesTheAlphaOfTheLeft360Columns) {
    Bitmap halfBody = Filled(512, 512, 200, 77);
    ApplyHalfBodyMask(halfBody, "");
    // The alpha starts at 200 everywhere, so black gives 0 and white leaves 200. Column 400 is
    // probed in the same row as the black corner, which shows that the mask ends before it.
    EXPECT_EQ(Pixel(halfBody, 0, 0)[3], 0) << "black at the outer edge";
    EXPECT_EQ(Pixel(halfBody, 180, 256)[3], 200) << "white inside";
    EXPECT_EQ(Pixel(halfBody, 400, 0)[3], 200) << "columns from 360 on are not masked";
    EXPECT_EQ(Pixel(halfBody, 0, 0)[0], 77) << "colours stay";
}

// A bare file name is looked up in the program folder, while a path with a drive or a leading
// slash stands on its own, with backslashes turned into slashes. Each write replaces the setting
// before it, so the steps depend on their order.
TEST(MaskFilePath, BuiltInSettingAndProgramFolder) {
    TempFolder home;
    const std::string ini = home.Path() + "visagist.Ini";
    EXPECT_EQ(MaskFilePath(ini, home.Path(), true), "");
    EXPECT_EQ(MaskFilePath(ini, home.Path(), false), home.Path() + "mask.bmp");
    ASSERT_TRUE(Stored(WriteSetting(ini, settings::MaskFile, "soft.png")));
    EXPECT_EQ(MaskFilePath(ini, home.Path(), false), home.Path() + "soft.png");
    ASSERT_TRUE(Stored(WriteSetting(ini, settings::MaskFile, "C:\\masks\\soft.png")));
    EXPECT_EQ(MaskFilePath(ini, home.Path(), false), "C:/masks/soft.png");
    ASSERT_TRUE(Stored(WriteSetting(ini, settings::MaskFile, "/srv/masks/soft.png")));
    EXPECT_EQ(MaskFilePath(ini, home.Path(), false), "/srv/masks/soft.png");
}

TEST(NearContainerLimit, Boundaries) {
    // Shifted in 64 bits, as 2147483648 does not fit a 32-bit int. The last size that passes is
    // 2147483648 - 1300000 = 2146183648. The four images appended for a blank entry further down
    // take 1134768 bytes, which is less than this margin.
    const std::int64_t limit = std::int64_t(1) << 31;
    EXPECT_FALSE(NearContainerLimit(limit - 1300000, true));
    EXPECT_TRUE(NearContainerLimit(limit - 1300000 + 1, true));
    EXPECT_FALSE(NearContainerLimit(limit + 10, false)) << "a full entry is written in place";
}

TEST(SiblingPictureFiles, FourSiblingsOrOnlyTheChosenFile) {
    TempFolder folder;
    const std::string d = folder.Path();
    for (const char* name : {"a_1.png", "a_2.png", "a_3.png", "a_4.png", "b-1.PNG", "b-2.PNG",
                             "b-3.PNG", "b-4.PNG", "c_1.png", "c_3.png", "x1.png", "e_5.png"})
        fx::WriteFileBytes(d + name, Bytes{1});
    using Files = std::array<std::string, 4>;
    EXPECT_EQ(SiblingPictureFiles(d + "a_3.png", 3),
              (Files{d + "a_1.png", d + "a_2.png", d + "a_3.png", d + "a_4.png"}));
    EXPECT_EQ(SiblingPictureFiles(d + "b-1.PNG", 2),
              (Files{d + "b-1.PNG", d + "b-2.PNG", d + "b-3.PNG", d + "b-4.PNG"}))
        << "the digit decides the type of each sibling";
    // c_1 exists but is left out, because c_2 and c_4 are missing and a set counts only when
    // whole. The chosen file then goes to index type - 1, here 2.
    EXPECT_EQ(SiblingPictureFiles(d + "c_3.png", 3), (Files{"", "", d + "c_3.png", ""}))
        << "a sibling is missing";
    EXPECT_EQ(SiblingPictureFiles(d + "x1.png", 1), (Files{d + "x1.png", "", "", ""}));
    // 5 is not a type from 1 to 4, so the type passed in places the file, at index 3.
    EXPECT_EQ(SiblingPictureFiles(d + "e_5.png", 4), (Files{"", "", "", d + "e_5.png"}));
}

TEST(ReplaceEntryImages, WritesAllFourAfterTheBackup) {
    GameFolder game(ThreeEntryGame());
    fx::WriteFileBytes(DataBinPath(game.programDir),
                       fx::DataBinBytes({}, [](int entry) { return entry == 0; }));
    ReplaceRequest request;
    request.ProgramDir = game.programDir;
    request.ContainerPath = game.containerPath;
    // Blue is 40 + slot, so the half-body of slot 2 is known by its 42 when it is read back.
    for (int slot = 0; slot < 4; ++slot)
        request.Pictures[slot] = Filled(360, 512, 9, 40 + slot);

    request.Entry = 0;
    const auto sizeBefore = std::filesystem::file_size(game.containerPath);
    const EntryChangeResult full = ReplaceEntryImages(request);
    EXPECT_TRUE(full.Ok());
    EXPECT_EQ(std::filesystem::file_size(game.containerPath), sizeBefore) << "written in place";
    for (int type = 1; type <= 4; ++type)
        EXPECT_TRUE(std::filesystem::exists(game.programDir + "Backup/0000_" +
                                            std::to_string(type) + ".Bak"));
    const std::optional<LocatedImage> half = LocateSlot(game.containerPath, 2, 0);
    ASSERT_TRUE(half);
    const Bitmap written = ReadSlotBitmap(game.containerPath, half->ImageOffset);
    EXPECT_EQ(Pixel(written, 0, 0)[3], 9) << "no mask asked for: the half-body keeps its alpha";
    EXPECT_EQ(Pixel(written, 0, 0)[0], 42);

    request.Entry = 2; // blank: appended, switched on, nothing to back up
    // Every bit starts switched off, so the bit found set for entry 2 afterwards comes from the
    // replace.
    fx::WriteFileBytes(game.tablePath, fx::EnableTableBytes(3, [](int) { return false; }));
    const EntryChangeResult blank = ReplaceEntryImages(request);
    EXPECT_TRUE(blank.Ok());
    // Each image takes edge × edge × 4 bytes plus 44: slot 0 gives 64 × 64 × 4 + 44 = 16428, and
    // the edges 32, 512 and 128 give the other three terms.
    EXPECT_EQ(std::filesystem::file_size(game.containerPath),
              sizeBefore + 16428 + 4140 + 1048620 + 65580);
    EXPECT_TRUE(game.EnableBit(2));
    EXPECT_FALSE(std::filesystem::exists(game.programDir + "Backup/0002_1.Bak"));
}

// A refused replace writes nothing and takes back the backups it saved: they would offer to
// restore an entry that never changed.
TEST(ReplaceEntryImages, ARefusedReplaceWritesNothingAndKeepsNoBackup) {
    fx::ContainerSpec spec = fx::StandardContainer(2);
    // Slots 0 and 1 still have places for entry 1, so writing slot by slot would change them
    // before the gap at slot 2 is met. The unchanged container shows that this does not happen.
    // Entry 0 keeps its image for the second half of the test.
    spec.sets[2].images.resize(1); // no half-body place for entry 1
    GameFolder game(spec);
    ReplaceRequest request;
    request.ProgramDir = game.programDir;
    request.ContainerPath = game.containerPath;
    for (int slot = 0; slot < 4; ++slot)
        request.Pictures[slot] = Filled(360, 512, 255, 40 + slot);
    const auto before = game.Container();

    request.Entry = 1;
    const EntryChangeResult refused = ReplaceEntryImages(request);
    EXPECT_EQ(refused.Error, EntryError::NotFound);
    EXPECT_EQ(refused.Slot, 2);
    EXPECT_EQ(game.Container(), before);
    for (int type = 1; type <= 4; ++type)
        EXPECT_FALSE(std::filesystem::exists(BackupFilePath(game.programDir, 1, type)))
            << "type " << type;

    // A file where the Backup folder belongs: the game's own portrait is not overwritten.
    request.Entry = 0;
    // Whatever stands under this name has to go first, since a file cannot be written over a
    // folder. With a plain file there no backup can be saved, so the replace stops at slot 0.
    std::filesystem::remove_all(game.programDir + "Backup");
    fx::WriteFileBytes(game.programDir + "Backup", {1});
    const EntryChangeResult unsaved = ReplaceEntryImages(request);
    EXPECT_EQ(unsaved.Error, EntryError::BackupFailed);
    EXPECT_EQ(unsaved.Slot, 0);
    EXPECT_NE(unsaved.Path.find("Backup"), std::string::npos);
    EXPECT_EQ(game.Container(), before);
}
