/*
 * Follows a portrait from the frames to the files on disk: frame positions give source rectangles,
 * the rectangles are cut from the composite of the three layers and scaled into four images, and
 * those are saved under names with a number at the end. The expected images are cut here from the
 * whole composite, a slower way that must give the same pixels. The naming rules are tested
 * without a disk, and the folder choice and the saving in a temporary folder. Saving asks at most
 * one question, whether to overwrite, and reports the files it could not write.
 */
#include "maker/PortraitOutput.h"

#include "imaging/ImageFiles.h"
#include "imaging/PixelOps.h"
#include "maker/MakerHelpers.h"
#include "maker/PortraitMaker.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace visagist::maker {
namespace {

using testing::RandomGrey;
using testing::RandomLayer;

// The frames with the head frame of the given side at a picture position.
MakerFrames FramesWith(Point halfBody, int side, Point head) {
    // The side goes in first, through the constructor, because changing it later would shift the
    // head's corner about its centre.
    MakerFrames frames(side);
    frames.MoveTo(FrameKind::HalfBody, halfBody);
    frames.MoveTo(FrameKind::Head, head);
    return frames;
}

TEST(PortraitOutput, SourceRectangles) {
    struct Case {
        int side;
        Point head;
        Rect small, micro;
    };
    // The small head takes the full height of the square and the middle four fifths of its width,
    // the shape of the 48 x 60 image. Side 120 gives 96 columns, starting 12 in. Side 63 gives
    // 50.4, so 50, and a start at -10 + 6.5 = -3.5, which becomes -4. The micro head takes the
    // whole square.
    const Case cases[] = {
        {120, {100, 40}, {112, 40, 96, 120}, {100, 40, 120, 120}},
        {73, {0, 0}, {8, 0, 58, 73}, {0, 0, 73, 73}}, // 7.5 rounds to 8
        {63, {-10, 5}, {-4, 5, 50, 63}, {-10, 5, 63, 63}},
    };
    for (const Case& c : cases) {
        const MakerFrames frames = FramesWith({30, 20}, c.side, c.head);
        EXPECT_EQ(SmallHeadSource(frames), c.small) << c.side;
        EXPECT_EQ(MicroHeadSource(frames), c.micro) << c.side;
        EXPECT_EQ(HalfBodySource(frames), (Rect{30, 20, 360, 512}));
    }
}

// The four images exactly as cut from the whole composite, rectangle by rectangle.
PortraitImages FromWholeComposite(const Bitmap& back, const Bitmap& fore, const Bitmap& mask,
                                  const MakerFrames& frames) {
    const Bitmap whole = CompositeLayers(back, fore, mask);
    auto cut = [&](const Rect& r, int w, int h) {
        return CropScale(whole, r.x, r.y, r.width, r.height, w, h, PixelFormat::Bgra32);
    };
    // The order must match the fields of PortraitImages: half-body, medium, small, micro. The
    // medium head is the half-body area at a quarter of its size, not a cut from the head frame.
    return {cut(HalfBodySource(frames), 360, 512), cut(HalfBodySource(frames), 90, 128),
            cut(SmallHeadSource(frames), 48, 60), cut(MicroHeadSource(frames), 32, 32)};
}

TEST(PortraitOutput, GeneratedImagesAreCutFromTheComposite) {
    // Three sizes, and a foreground without alpha bytes, so that the composite has areas that not
    // every layer reaches.
    const Bitmap back = RandomLayer(700, 650, PixelFormat::Bgra32, 1);
    const Bitmap fore = RandomLayer(640, 700, PixelFormat::Bgr24, 2);
    const Bitmap mask = RandomGrey(600, 600, 3);
    struct Case {
        const char* name;
        Point halfBody;
        int side;
        Point head;
    };
    // The frames may lie partly or wholly off the composite. The half-body at 500,400 reaches
    // 860,912, while the layers end at 700 in both directions.
    const Case cases[] = {
        {"inside", {10, 20}, 120, {100, 40}},
        {"odd side", {0, 0}, 73, {0, 0}},
        {"half-body beyond the right and bottom", {500, 400}, 200, {600, 600}},
        {"head beyond the top left", {-100, -50}, 360, {-200, -100}},
        {"wholly beyond", {2000, 2000}, 60, {-500, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MakerFrames frames = FramesWith(c.halfBody, c.side, c.head);
        const PortraitImages made = GeneratePortraits(back, fore, mask, frames);
        const PortraitImages expected = FromWholeComposite(back, fore, mask, frames);
        EXPECT_TRUE(made.halfBody == expected.halfBody);
        EXPECT_TRUE(made.mediumHead == expected.mediumHead);
        EXPECT_TRUE(made.smallHead == expected.smallHead);
        EXPECT_TRUE(made.microHead == expected.microHead);
        EXPECT_EQ(made.smallHead.Width(), 48);
        EXPECT_EQ(made.microHead.Height(), 32);
        // Making the half-body alone must give the same picture as making the set.
        EXPECT_TRUE(GenerateHalfBody(back, fore, mask, frames) == expected.halfBody);
    }
}

TEST(PortraitOutput, GenerateUsesTheCompositeInEveryView) {
    PortraitMaker maker;
    maker.OpenPicture(RandomLayer(400, 600, PixelFormat::Bgra32, 5), "/p/a.png", {0, 0});
    maker.ShowView(LayerView::Background);
    maker.Paste(RandomLayer(400, 600, PixelFormat::Bgra32, 6), {});
    maker.ShowView(LayerView::Alpha);
    maker.Paste(RandomGrey(400, 600, 7), [] { return true; });
    // The foreground view shows a checker where the background would be, so it is the view to
    // catch portraits cut from the screen picture by mistake.
    maker.ShowView(LayerView::Foreground);
    const PortraitImages expected =
        FromWholeComposite(maker.Background(), maker.Foreground(), maker.Alpha(), maker.Frames());
    const PortraitImages made = maker.Generate();
    EXPECT_TRUE(made.halfBody == expected.halfBody);
    EXPECT_TRUE(made.smallHead == expected.smallHead);
    // Shows that the comparison above means something: the half-body cut from the working view at
    // 0,0 is a different picture.
    EXPECT_FALSE(made.halfBody ==
                 CropScale(maker.WorkingView(), 0, 0, 360, 512, 360, 512, PixelFormat::Bgra32));
}

TEST(SaveNames, ProposedName) {
    struct Case {
        bool fromGame;
        std::optional<EntryLabel> row;
        std::string sourceName, expected;
    };
    // For a game entry the row's label gives 123_N, and without a row the number alone is used.
    // For a file the row is ignored and just the last extension goes, so summer.day.jpg keeps its
    // first dot.
    const Case cases[] = {
        {true, EntryLabel{123, "N"}, "/g/resfiles_01.bin [ 123 ]", "123_N"},
        {true, std::nullopt, "/g/resfiles_01.bin [ 123 ]", "123"},
        {false, EntryLabel{123, "N"}, "/photos/summer.day.jpg", "summer.day"},
        {false, std::nullopt, "/photos/hero", "hero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedSaveName(c.fromGame, c.row, 123, c.sourceName), c.expected);
}

TEST(SaveNames, ExtensionsAndFileNamesInWritingOrder) {
    // Filters count from 1. The values 0 and 5 lie outside the list and give an empty extension.
    const char* expected[] = {"", ".BMP", ".PNG", ".JPG", ".TGA", ""};
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(ExtensionForFilter(i), expected[i]) << i;
    // The order is half-body, medium, micro, small, so the numbers run 3, 4, 2, 1. The order of
    // the failed files in a save result follows it.
    EXPECT_EQ(AllTypesFileNames("/d/hero.bmp", ".PNG"),
              (std::array<std::string, 4>{"/d/hero_3.PNG", "/d/hero_4.PNG", "/d/hero_2.PNG",
                                          "/d/hero_1.PNG"}));
    // The dot in the folder name is not the start of an extension, so the path must not be cut
    // there.
    EXPECT_EQ(AllTypesFileNames("/d.x/hero", ".TGA")[0], "/d.x/hero_3.TGA");
    EXPECT_EQ(HalfBodyFileName("/d/hero.png", ".JPG"), "/d/hero.JPG");
}

TEST(SaveNames, DialogFolder) {
    testing::TempFolder program;
    const std::string other = program / "out";
    // The steps add one folder at a time and go up the order of choice: the wanted folder if it
    // exists, then Faces beside the program, then the program's own folder.
    EXPECT_EQ(SaveDialogFolder(other, program.Path()), program.Path()); // nothing exists yet
    std::filesystem::create_directory(program / "Faces");
    EXPECT_EQ(SaveDialogFolder(other, program.Path()), program / "Faces");
    EXPECT_EQ(SaveDialogFolder("", program.Path()), program / "Faces");
    std::filesystem::create_directory(other);
    EXPECT_EQ(SaveDialogFolder(other, program.Path()), other);
}

// GoogleTest builds a new object for each test, so no test sees the files or the maker of another.
class SavingPortraits : public ::testing::Test {
protected:
    SavingPortraits() {
        maker.OpenPicture(RandomLayer(400, 600, PixelFormat::Bgra32, 9), "/p/hero.png", {0, 0});
    }
    std::string Path(const std::string& name) const { return folder / name; }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    testing::TempFolder folder;
    PortraitMaker maker;
};

TEST_F(SavingPortraits, AllTypesWritesFourFilesOfTheirSizes) {
    int asked = 0;
    const SaveResult result =
        maker.SaveAllTypes(Path("hero.bmp"), ".PNG", [&] { return ++asked, true; });
    // None of the four names exists yet, so the question must not come, although the callback
    // would say yes.
    EXPECT_FALSE(result.declined);
    EXPECT_TRUE(result.failedFiles.empty());
    EXPECT_EQ(asked, 0);
    const PortraitImages images = maker.Generate();
    const struct {
        const char* name;
        // These refer into images, which therefore has to stay alive until the loop is done.
        const Bitmap& image;
    } files[] = {{"hero_3.PNG", images.halfBody},
                 {"hero_4.PNG", images.mediumHead},
                 {"hero_2.PNG", images.microHead},
                 {"hero_1.PNG", images.smallHead}};
    for (const auto& f : files) {
        const PictureResult read = LoadImageFile(Path(f.name), ReadFormat::Bgra32);
        ASSERT_TRUE(read.Ok()) << f.name;
        // PNG loses nothing, so the picture read back must equal the generated one, alpha
        // included.
        EXPECT_TRUE(read.Picture == f.image) << f.name;
    }
    // The typed name serves as the stem for the four names; no file is written under it.
    EXPECT_FALSE(Exists(Path("hero.bmp")));
}

TEST_F(SavingPortraits, OneOverwriteQuestionForTheSet) {
    { std::ofstream(Path("hero_4.TGA")) << "old"; }
    // No comes first, while the old file is still there. After the yes it is overwritten, so the
    // other order would leave nothing to check.
    for (bool answer : {false, true}) {
        int asked = 0;
        const SaveResult result =
            maker.SaveAllTypes(Path("hero.tga"), ".TGA", [&] { return ++asked, answer; });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(result.declined, !answer);
        // A no holds for the whole set: hero_3 was not in the way and still must not be written.
        EXPECT_EQ(Exists(Path("hero_3.TGA")), answer);
        // The old content is 3 bytes long, so the size tells whether the file was left alone.
        EXPECT_EQ(testing::ReadBytes(Path("hero_4.TGA")).size() == 3, !answer);
    }
}

TEST_F(SavingPortraits, FilesThatCannotBeWrittenAreListedAndTheOthersWritten) {
    std::filesystem::create_directory(Path("hero_4.BMP")); // a folder where a file should go
    std::filesystem::create_directory(Path("hero_1.BMP"));
    const SaveResult result = maker.SaveAllTypes(Path("hero"), ".BMP", [] { return true; });
    // The failed files are listed in the order of writing, 4 before 1, and a failure does not stop
    // the files that come after it.
    EXPECT_EQ(result.failedFiles,
              (std::vector<std::string>{Path("hero_4.BMP"), Path("hero_1.BMP")}));
    EXPECT_TRUE(Exists(Path("hero_3.BMP")));
    EXPECT_TRUE(Exists(Path("hero_2.BMP")));

    const SaveResult missingFolder =
        maker.SaveHalfBody(Path("gone/hero.png"), ".PNG", [] { return true; });
    // The missing folder is not created. The result names the file with the filter's extension, as
    // it would have been written.
    EXPECT_EQ(missingFolder.failedFiles, std::vector<std::string>{Path("gone/hero.PNG")});
}

TEST_F(SavingPortraits, HalfBodyTakesTheFilterExtension) {
    int asked = 0;
    auto answerYes = [&] { return ++asked, true; };
    EXPECT_TRUE(maker.SaveHalfBody(Path("hero.png"), ".JPG", answerYes).failedFiles.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Exists(Path("hero.JPG")));
    // JPEG has no place for alpha, so the alpha goes into a second file next to it.
    EXPECT_TRUE(Exists(AlphaSideFilePath(Path("hero.JPG"))));
    EXPECT_FALSE(Exists(Path("hero.png")));
    const PictureResult read = LoadImageFile(Path("hero.JPG"), ReadFormat::Bgra32);
    ASSERT_TRUE(read.Ok());
    // Just the size is compared here, since JPEG changes the pixel values.
    EXPECT_EQ(read.Picture.Width(), 360);
    EXPECT_EQ(read.Picture.Height(), 512);

    // The typed name is hero.png again, but the question has to go by hero.JPG, which the first
    // save left behind. It is asked once, and the no is reported as declined.
    const SaveResult again = maker.SaveHalfBody(Path("hero.png"), ".JPG", [&] {
        ++asked;
        return false;
    });
    EXPECT_TRUE(again.declined);
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace visagist::maker
