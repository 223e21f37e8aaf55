/*
 * Runs the picture-file functions against real files and checks the pixels, the error codes and
 * what is left on disk. Most tests build their input in a fresh TempFolder, from hand-made bytes
 * or a saved Bitmap, and then read it back through the library. The loading tests cover detection
 * by content, failures, the pixel budget, alpha side files and texture previews. The saving tests
 * cover the choice of writer and the rule that a JPEG and its side file change as a pair, which
 * they check by limiting file size or killing a child process in mid-save.
 */
#include "PixelHelpers.h"
#include "imaging/ImageFiles.h"

#include "common/FileIo.h"
#include "imaging/reference/ReferenceSet.h"
#include "support/ChildProcess.h"
#include "support/PictureBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace visagist {
namespace {

using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// A file written with the given bytes.
std::string Put(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    // TempFolder's slash operator gives the full path as a string. Returning it lets a test write
    // a file and name it in one expression, as the case tables below do.
    const std::string path = folder / name;
    testing::WriteBytes(path, bytes);
    return path;
}

std::string PutText(const TempFolder& folder, const std::string& name, const std::string& text) {
    // Copies just the characters of the text, with no terminating zero, so the file is exactly as
    // long as the string.
    return Put(folder, name, Bytes(text.begin(), text.end()));
}

Bytes Tga24(int width, int height) {
    return fixtures::Tga24Bytes(width, height);
}

// The picture a file gives, or an empty one.
Bitmap Load(const std::string& path, ReadFormat format, const PictureOptions& options = {}) {
    // Drops the error code and the reason. A failed read shows up only as an empty picture, so
    // tests that care about the cause call LoadImageFile themselves.
    return LoadImageFile(path, format, options).Picture;
}

// The smallest 24-bit BMP: one pixel (blue 1, green 2, red 3).
Bytes Bmp24OnePixel() {
    // The size field 58 is 54 header bytes plus one row: three colour bytes and one zero, because
    // BMP rows are padded to a multiple of four. The 54 further on is the offset where that row
    // starts.
    return {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
            0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
            0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0};
}

// Every alpha byte of a Bgra32 picture equals value.
::testing::AssertionResult AlphaIs(const Bitmap& picture, int value) {
    // The format is checked first because the offset 4 * x + 3 used below is the alpha byte only
    // when a pixel takes four bytes.
    if (picture.Format() != PixelFormat::Bgra32)
        return ::testing::AssertionFailure() << "not Bgra32";
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Row(y)[4 * x + 3] != value)
                return ::testing::AssertionFailure()
                       << "alpha at " << x << "," << y << " is " << int(picture.Row(y)[4 * x + 3]);
    return ::testing::AssertionSuccess();
}

// Entry 0 of the first quantization table of a JPEG file, or -1.
int FirstQuantizationEntry(const Bytes& jpeg) {
    // The marker FF DB is followed by two length bytes and one byte holding precision and table
    // number, so the first entry lies five bytes after the marker's start. The loop bound keeps
    // that fifth byte inside the data.
    for (std::size_t i = 0; i + 5 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
    return -1;
}

TEST(DetectImageType, DecidesByContentNotByName) {
    TempFolder folder;
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Several names contradict their bytes, so a detector that looked at the extension would fail.
    // The short entries pin how little is needed: two bytes for BMP, but FF D8 alone is not yet a
    // JPEG. For TGA the second byte must be 0 or 1 and the third 2 or 10 in these cases; {0, 2, 2}
    // and {0, 0, 3} are both Unknown.
    const struct {
        const char* name;
        Bytes bytes;
        ImageFileType kind;
    } cases[] = {
        {"png_named.bmp", png, ImageFileType::Png},
        {"first_byte_ignored.bin", {'x', 'P', 'N', 'G'}, ImageFileType::Png},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, ImageFileType::Unknown},
        {"two_bytes.bmp", {'B', 'M'}, ImageFileType::Bmp},
        {"jpeg.tga", {0xFF, 0xD8, 0xFF, 0xE0}, ImageFileType::Jpeg},
        {"ff_d8_only.jpg", {0xFF, 0xD8}, ImageFileType::Unknown},
        {"tga_type2.x", {0, 0, 2}, ImageFileType::Tga},
        {"tga_type10.x", {0, 0, 10}, ImageFileType::Tga},
        {"tga_colormapped.x", {0, 1, 2}, ImageFileType::Tga},
        {"tga_colormap_type2.x", {0, 2, 2}, ImageFileType::Unknown},
        {"tga_type0.x", {0, 0, 0}, ImageFileType::Unknown},
        {"tga_type3.x", {0, 0, 3}, ImageFileType::Unknown},
        {"empty.bmp", {}, ImageFileType::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectImageType(Put(folder, c.name, c.bytes)), c.kind);
    }
    // A missing file and a folder both answer Unknown, so callers cannot tell them from a file of
    // foreign content by this result alone.
    EXPECT_EQ(DetectImageType(folder / "missing.png"), ImageFileType::Unknown);
    EXPECT_EQ(DetectImageType(folder.Path()), ImageFileType::Unknown);
}

TEST(LoadImageFile, FilesThatGiveNoPictureSayWhy) {
    TempFolder folder;
    // Byte 1 of a TGA header says whether there is a colour map. Detection accepts the value 1, as
    // the table above shows, but loading must then answer UnsupportedKind.
    Bytes colorMapped = Tga24(2, 2);
    colorMapped[1] = 1;
    Bytes cutTga = Tga24(4, 4);
    // One missing byte at the end of the pixel data is enough for Truncated; the reader must not
    // return the rows it did get.
    cutTga.resize(cutTga.size() - 1);
    const std::string fifo = folder / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    using enum PictureError;
    // The reasons separate content that is no picture (NotAPicture), a recognised kind that is not
    // read (UnsupportedKind, such as GIF) and a known kind that ends too early (Truncated). The
    // file no_image_data.tga has a full 18-byte header for 2 by 2 pixels at 24 bits, but its image
    // type is 0, so it counts as no picture rather than as a cut one.
    const struct {
        std::string path;
        PictureError reason;
    } cases[] = {
        {folder / "missing.png", NotFound},
        {folder / "no_folder/x.png", NotFound},
        {PutText(folder, "text.png", "not a picture"), NotAPicture},
        {PutText(folder, "anim.gif", "GIF89a and more"), UnsupportedKind},
        {Put(folder, "two_bytes.bmp", {'B', 'M'}), Truncated},
        {Put(folder, "colormapped.tga", colorMapped), UnsupportedKind},
        {Put(folder, "cut.tga", cutTga), Truncated},
        {Put(folder, "png_header_only.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}),
         Truncated},
        {Put(folder, "no_image_data.tga", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0}),
         NotAPicture},
        {folder.Path(), NotAPicture},
        {fifo, NotAPicture}, // read without waiting for a writer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The requested format must not influence the error, so each file is read both ways.
        for (ReadFormat format : {ReadFormat::Bgra32, ReadFormat::AsStored}) {
            const PictureResult read = LoadImageFile(c.path, format);
            EXPECT_EQ(read.Error, c.reason);
            EXPECT_TRUE(read.Picture.Empty());
        }
    }
    // The readers of one kind, called directly, do not wait on a pipe either.
    for (auto load : {LoadBmpFile, LoadPngFile, LoadJpegFile, LoadTgaFile}) {
        const PictureResult read = load(fifo, {});
        EXPECT_EQ(read.Error, PictureError::NotAPicture);
    }
}

TEST(LoadImageFile, ThePixelBudgetComesFromTheOptions) {
    TempFolder folder;
    const std::string path = Put(folder, "wide.tga", Tga24(40, 30));
    PictureOptions options;
    // The budget is inclusive: a 40 by 30 picture has 1200 pixels, so 1199 refuses it and 1200
    // lets it through. The refusal still reports width and height, so a caller can say how large
    // the picture was.
    options.MaxPixels = 40 * 30 - 1;
    const PictureResult refused = LoadImageFile(path, ReadFormat::Bgra32, options);
    EXPECT_EQ(refused.Error, PictureError::TooLarge);
    EXPECT_EQ(refused.Width, 40u);
    EXPECT_EQ(refused.Height, 30u);
    options.MaxPixels = 40 * 30;
    EXPECT_TRUE(LoadImageFile(path, ReadFormat::Bgra32, options).Ok());
}

TEST(LoadImageFile, Want32AndTheFormatsOfEachKind) {
    TempFolder folder;
    const std::string bmp = Put(folder, "one.bmp", Bmp24OnePixel());
    // BMP is the kind here where the two read formats differ: AsStored keeps three bytes per
    // pixel, while Bgra32 adds an alpha of 255 and leaves blue, green and red in the same order.
    const Bitmap narrow = Load(bmp, ReadFormat::AsStored);
    ASSERT_EQ(narrow.Format(), PixelFormat::Bgr24);
    EXPECT_EQ(Bytes(narrow.Row(0), narrow.Row(0) + 3), (Bytes{1, 2, 3}));
    const Bitmap wide = Load(bmp, ReadFormat::Bgra32);
    EXPECT_TRUE(AlphaIs(wide, 255));
    EXPECT_EQ(Bytes(wide.Row(0), wide.Row(0) + 3), (Bytes{1, 2, 3}));

    // PNG, JPEG and TGA always come back Bgra32; without alpha in the file they are opaque.
    Bitmap rgb = testing::PatternPicture(4, 3, PixelFormat::Bgr24);
    ASSERT_TRUE(SavePngFile(rgb, folder / "rgb.png"));
    // The false argument means that no alpha side file is written, so the JPEG has no source of
    // alpha and must load opaque.
    ASSERT_TRUE(SaveJpegFile(rgb, folder / "rgb.jpg", false, 90));
    for (const char* name : {"rgb.png", "rgb.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(AlphaIs(Load(folder / name, ReadFormat::AsStored), 255));
    }
    EXPECT_TRUE(AlphaIs(Load(Put(folder, "rgb.tga", Tga24(3, 2)), ReadFormat::AsStored), 255));

    // A PNG under another extension is still read as PNG.
    std::filesystem::copy_file(folder / "rgb.png", folder / "disguised.bmp");
    // The width 4 is that of the pattern saved as rgb.png, so the copy was really decoded as PNG
    // despite its .bmp name.
    EXPECT_EQ(Load(folder / "disguised.bmp", ReadFormat::AsStored).Width(), 4);
}

TEST(AlphaSideFilePath, NamesTheSideFileBesideThePictureAndNeverThePictureItself) {
    // The side name is the picture's path without its last extension, plus the chosen ending. Only
    // the last extension goes, so face.x.JPG becomes face.x.Alpha.jpg, and the dot in the folder
    // p.d does not count as one. If the result would be the picture itself, compared without
    // regard to case, or if the ending contains a slash or backslash, the default ending
    // .Alpha.jpg is used instead.
    const struct {
        const char* extension; // nullptr: the default options
        const char* path;
        const char* side;
    } cases[] = {
        {nullptr, "/p/face.jpg", "/p/face.Alpha.jpg"},
        {nullptr, "/p.d/face", "/p.d/face.Alpha.jpg"},
        {nullptr, "/p/face.x.JPG", "/p/face.x.Alpha.jpg"},
        {".jpg", "/p/face.jpg", "/p/face.Alpha.jpg"},
        {".JPG", "/p/face.jpg", "/p/face.Alpha.jpg"},
        {".Mask.jpg", "/p/face.jpg", "/p/face.Mask.jpg"},
        {"_a.jpg", "/p/face.jpg", "/p/face_a.jpg"},
        {".jpeg", "/p/face.JPEG", "/p/face.Alpha.jpg"},
        {"", "/p/face", "/p/face.Alpha.jpg"},
        // Never outside the picture's folder.
        {"/../../etc/a.jpg", "/p/face.jpg", "/p/face.Alpha.jpg"},
        {".a/b.jpg", "/p/face.jpg", "/p/face.Alpha.jpg"},
        {".a\\b.jpg", "/p/face.jpg", "/p/face.Alpha.jpg"},
        {"..jpg", "/p/face.jpg", "/p/face.Alpha.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension ? c.extension : "default");
        PictureOptions options;
        // The option is left untouched for nullptr, so those rows test the default value itself
        // and not a string passed in by the test.
        if (c.extension) options.AlphaExtension = c.extension;
        EXPECT_EQ(AlphaSideFilePath(c.path, options), c.side);
    }
}

TEST(LoadImageFile, JpegAlphaComesFromTheSideFileTheOptionsName) {
    TempFolder folder;
    const Bitmap picture = testing::PatternPicture(8, 8, PixelFormat::Bgr24);
    Bitmap black(8, 8, PixelFormat::Bgr24);
    ASSERT_TRUE(SaveJpegFile(picture, folder / "face.jpg", false, 90));
    ASSERT_TRUE(SaveJpegFile(black, folder / "face.Mask.jpg", false, 90));
    PictureOptions mask;
    // The same picture is then read twice. The default ending finds no side file and gives 255;
    // this ending finds the black one, whose grey value 0 becomes the alpha.
    mask.AlphaExtension = ".Mask.jpg";

    EXPECT_TRUE(AlphaIs(Load(folder / "face.jpg", ReadFormat::Bgra32), 255)); // no face.Alpha.jpg
    EXPECT_TRUE(AlphaIs(Load(folder / "face.jpg", ReadFormat::Bgra32, mask), 0));
}

TEST(LoadImageFile, TgaPreviewCutsHalfBodyTexturesAndWritesAPreviewOnlyWhenAsked) {
    TempFolder folder;
    const std::string texture = Put(folder, "0001_x_3.tga", Tga24(512, 512));
    const std::string preview = folder / "0001_x_3.TGA.JPG";
    PictureOptions on;
    on.TgaPreview = true;

    // The first read uses default options and must neither cut the picture nor write anything,
    // which also shows that the preview found later comes from the second read.
    EXPECT_EQ(Load(texture, ReadFormat::Bgra32).Width(), 512);
    EXPECT_FALSE(std::filesystem::exists(preview));

    const Bitmap cut = Load(texture, ReadFormat::Bgra32, on);
    // Only the width is cut, from 512 to 360. The preview is a quarter of the cut picture in each
    // direction: 360 / 4 = 90 and 512 / 4 = 128.
    EXPECT_EQ(cut.Width(), 360);
    EXPECT_EQ(cut.Height(), 512);
    EXPECT_TRUE(AlphaIs(cut, 255));
    ASSERT_TRUE(std::filesystem::exists(preview));
    EXPECT_FALSE(std::filesystem::exists(folder / "0001_x_3.TGA.Alpha.jpg"));
    const Bytes jpeg = testing::ReadBytes(preview);
    const Bitmap shown = DecodeJpeg(jpeg.data(), jpeg.size()).Picture;
    EXPECT_EQ(shown.Width(), 90);
    EXPECT_EQ(shown.Height(), 128);
    // Quality 100: every entry of every quantization table is 1.
    int tables = 0;
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDB) continue;
        const std::size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        // One FF DB segment may hold several tables, each of one leading byte and 64 entries, 65
        // in all. The length field counts its own two bytes, so the segment ends at i + 2 +
        // length. With length 132 the loop visits i + 4 and i + 69 and then stops.
        for (std::size_t at = i + 4; at + 65 <= i + 2 + length; at += 65, ++tables)
            for (int k = 1; k <= 64; ++k)
                ASSERT_EQ(jpeg[at + k], 1);
    }
    // Without a minimum count the check above would also pass if no table had been found.
    EXPECT_GE(tables, 2);

    // Other heights are returned whole and leave no preview.
    const std::string head = Put(folder, "0001_x_4.tga", Tga24(128, 128));
    EXPECT_EQ(Load(head, ReadFormat::Bgra32, on).Width(), 128);
    EXPECT_FALSE(std::filesystem::exists(folder / "0001_x_4.TGA.JPG"));
}

TEST(SaveImageFile, TheExtensionChoosesTheWriter) {
    TempFolder folder;
    const Bitmap picture = testing::PatternPicture(6, 4, PixelFormat::Bgra32);
    const Bitmap before = picture;
    const struct {
        const char* name;
        ImageFileType kind;
    } cases[] = {
        {"a.bmp", ImageFileType::Bmp},
        {"b.PNG", ImageFileType::Png},
        {"c.Jpg", ImageFileType::Jpeg},
        {"d.tga", ImageFileType::Tga},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveImageFile(folder / c.name, picture));
        // Detection goes by content, so this proves that the matching writer ran and not merely
        // that a file of that name exists. The mixed-case names show that the extension is
        // compared without regard to case.
        EXPECT_EQ(DetectImageType(folder / c.name), c.kind);
    }
    // Saving must not alter the caller's picture, whatever conversion a writer needs.
    EXPECT_EQ(picture, before);
    // Quality 85 scales the first luminance entry 16 of the standard table to 5.
    for (const char* name : {"c.Jpg", "c.Alpha.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(folder / name));
        // At quality 85 libjpeg scales by 200 - 2 * 85 = 30 percent, and (16 * 30 + 50) / 100
        // gives 5 in whole numbers. Checking both files shows that the side file is written at the
        // same quality as the picture.
        EXPECT_EQ(FirstQuantizationEntry(testing::ReadBytes(folder / name)), 5);
    }
    // Byte 25 is the colour type: 8 signature bytes, 8 for the chunk's length and type, 4 each for
    // width and height, and 1 for the bit depth come before it.
    EXPECT_EQ(testing::ReadBytes(folder / "b.PNG")[25], 6); // true colour with alpha
    // Lossless kinds give the picture back.
    for (const char* name : {"a.bmp", "b.PNG", "d.tga"})
        EXPECT_EQ(Load(folder / name, ReadFormat::Bgra32), picture);

    // Names that choose no writer must fail without creating a file. The extension .jpeg is
    // refused too, and the dot in g.d belongs to the folder, so h has no extension.
    for (const char* name : {"e.gif", "f.jpeg", "noextension", "g.d/h"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveImageFile(folder / name, picture));
        EXPECT_FALSE(std::filesystem::exists(folder / name));
    }
}

TEST(SaveImageFile, AFailedWriteLeavesNothingBehind) {
    TempFolder folder;
    // A folder already holds the target name, so the finished file cannot take its place. The save
    // must report that, leave the folder alone and remove whatever it wrote on the way.
    std::filesystem::create_directory(folder / "taken.png");
    EXPECT_FALSE(
        SaveImageFile(folder / "taken.png", testing::PatternPicture(3, 3, PixelFormat::Bgra32)));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left
}

// The names in a folder, sorted.
std::vector<std::string> Names(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveImageFile, AJpegAndItsSideFileChangeTogetherOrNotAtAllOnAFullDisk) {
    // Flat colours compress to little, noise to much: each case lets one of the two files fit
    // under the file size limit and not the other.
    Bitmap noisyColours = testing::RandomPicture(256, 256, PixelFormat::Bgra32, 7);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noisyColours.Row(y)[4 * x + 3] = 200;
    Bitmap noisyAlpha = testing::RandomPicture(256, 256, PixelFormat::Bgra32, 8);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noisyAlpha.Row(y)[4 * x] = noisyAlpha.Row(y)[4 * x + 1] = noisyAlpha.Row(y)[4 * x + 2] =
                90;
    const struct {
        const char* what;
        const Bitmap* picture;
    } cases[] = {
        {"the side file fits, the picture does not", &noisyColours},
        {"the picture fits, the side file does not", &noisyAlpha},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "n.jpg";
        // A complete old pair has to exist first, so that the test can tell "unchanged" from
        // "missing" after the failed save.
        ASSERT_TRUE(SaveImageFile(path, testing::PatternPicture(8, 8, PixelFormat::Bgra32)));
        const Bytes oldMain = testing::ReadBytes(path);
        const Bytes oldSide = testing::ReadBytes(folder / "n.Alpha.jpg");
        Bytes encoded;
        // Both parts are encoded in memory at 85, the quality SaveImageFile uses, to learn their
        // sizes; the third argument chooses the grey alpha picture. The limit lies 1024 bytes
        // above the smaller size, and the assertion below makes sure that the larger one still
        // exceeds it.
        ASSERT_TRUE(EncodeJpeg(*c.picture, 85, false, encoded));
        const std::size_t mainSize = encoded.size();
        ASSERT_TRUE(EncodeJpeg(*c.picture, 85, true, encoded));
        const std::size_t sideSize = encoded.size();
        const std::size_t limit = std::min(mainSize, sideSize) + 1024;
        ASSERT_LT(limit, std::max(mainSize, sideSize));

        // The limit is set inside a child process so that it does not hamper the writes of the
        // test itself. The child's exit code carries the result back: 0 for a saved picture, 3 for
        // a refused one.
        const testing::ChildEnd end = testing::RunInChild([&] {
            testing::LimitFileSize(limit);
            return SaveImageFile(path, *c.picture) ? 0 : 3;
        });
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.code, 3); // reported as a failure
        EXPECT_EQ(testing::ReadBytes(path), oldMain);
        EXPECT_EQ(testing::ReadBytes(folder / "n.Alpha.jpg"), oldSide);
        // Besides the two old files nothing may remain, so temporary files of the failed save must
        // be gone as well.
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"n.Alpha.jpg", "n.jpg"}));
    }
}

// Killed at any step of replacing a JPEG and its side file, the new picture is never read with
// the old alpha or with none (its side file is in place before it is), and the old picture never
// with the new alpha (the side file names the picture it was written with).
TEST(SaveImageFile, AKilledJpegSaveNeverShowsTheNewPictureWithoutItsAlpha) {
    // Flat colours make the two pictures easy to tell apart after lossy compression: old is red 0
    // with alpha 100, new is red 200 with alpha 220.
    const auto filled = [](std::uint8_t blue, std::uint8_t red, std::uint8_t alpha) {
        Bitmap picture(16, 16, PixelFormat::Bgra32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = picture.Row(y) + 4 * x;
                p[0] = blue, p[1] = 0, p[2] = red, p[3] = alpha;
            }
        return picture;
    };
    const Bitmap before = filled(200, 0, 100), after = filled(0, 200, 220);
    for (const bool oldSideFile : {true, false}) {
        SCOPED_TRACE(oldSideFile ? "an old side file" : "no side file before");
        TempFolder folder;
        const std::string path = folder / "n.jpg";
        bool finished = false;
        // Each round kills the save one hook call later than the round before. If a save made four
        // such calls, rounds 1 to 4 would be killed and round 5 would run to its end, which sets
        // finished and stops the loop. New steps in the save are thus covered without changing a
        // number here.
        for (int call = 1; !finished; ++call) {
            SCOPED_TRACE(call);
            // Every round starts again from the old picture, because the killed save before it may
            // have replaced one or both files. The removal below matters for the same reason: a
            // side file left by the last round would spoil the case without one.
            ASSERT_TRUE(SaveJpegFile(before, path, oldSideFile, 85));
            if (!oldSideFile) std::filesystem::remove(folder / "n.Alpha.jpg");
            const testing::ChildEnd end = testing::RunInChild([&] {
                testing::KillAtCall(call);
                SetPairCommitHook(testing::CountCallTowardsKill);
                return SaveImageFile(path, after) ? 0 : 3;
            });
            finished = !end.Killed();
            // A child that neither was killed nor succeeded has returned 3, meaning that the save
            // failed by itself, and the round would prove nothing.
            EXPECT_TRUE(end.Killed() || end.Succeeded());
            const PictureResult read = LoadJpegFile(path);
            ASSERT_TRUE(read.Ok());
            // The pixel at 8,8 is in the middle of the 16 by 16 picture. Its red byte tells which
            // picture was read, with 100 halfway between 0 and 200; a finished save must show the
            // new one.
            const std::uint8_t* pixel = read.Picture.Row(8) + 4 * 8;
            if (pixel[2] > 100 || finished) {
                EXPECT_GT(pixel[2], 180) << "the new picture";
                EXPECT_NEAR(pixel[3], 220, 8) << "with its own alpha";
            } else if (oldSideFile) {
                // An alpha of 255 is allowed because the new side file may already be in place
                // while the old picture is still there. That side file belongs to another picture,
                // so it is ignored and the old one loads opaque.
                EXPECT_TRUE(std::abs(pixel[3] - 100) <= 8 || pixel[3] == 255)
                    << "the old picture with its own alpha or none, not the new one's: "
                    << int(pixel[3]);
            } else {
                EXPECT_EQ(pixel[3], 255) << "the old picture, written alone, is opaque";
            }
        }
    }
}

TEST(SaveImageFile, AJpegWhoseNameCannotBeTakenLeavesTheSideFileAsItWas) {
    const Bitmap picture = testing::PatternPicture(8, 8, PixelFormat::Bgra32);
    for (bool oldSideFile : {true, false}) {
        SCOPED_TRACE(oldSideFile ? "an old side file" : "no side file before");
        TempFolder folder;
        // A folder of the picture's name: every step succeeds but the last rename.
        std::filesystem::create_directories(folder / "n.jpg/inside");
        // The text is no JPEG on purpose: the save has to put back the old bytes as they were,
        // without needing to understand them.
        if (oldSideFile) PutText(folder, "n.Alpha.jpg", "old side");
        EXPECT_FALSE(SaveImageFile(folder / "n.jpg", picture));
        if (oldSideFile) {
            const Bytes side = testing::ReadBytes(folder / "n.Alpha.jpg");
            EXPECT_EQ(std::string(side.begin(), side.end()), "old side");
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"n.Alpha.jpg", "n.jpg"}));
        } else {
            // With no side file before, restoring the old state means deleting the new one, so
            // only the folder n.jpg may be listed.
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"n.jpg"}));
        }
    }
}

TEST(ImageKinds, Tables) {
    // The tables start at 0 but the kinds at 1, so a kind's entry is at its value minus one: Bmp
    // is 1 and uses index 0, Tga is 4 and uses index 3. Unknown is -1 and has no entry.
    EXPECT_STREQ(ImageKindCaptions[0], "位图文件");
    EXPECT_STREQ(ImageKindCaptions[1], "PNG 文件");
    EXPECT_STREQ(ImageKindCaptions[2], "JPEG 文件");
    EXPECT_STREQ(ImageKindCaptions[3], "TGA 文件");
    EXPECT_STREQ(ImageKindExtensions[0], ".BMP");
    EXPECT_STREQ(ImageKindExtensions[1], ".PNG");
    EXPECT_STREQ(ImageKindExtensions[2], ".JPG");
    EXPECT_STREQ(ImageKindExtensions[3], ".TGA");
    EXPECT_EQ(int(ImageFileType::Unknown), -1);
    EXPECT_EQ(int(ImageFileType::Bmp), 1);
    EXPECT_EQ(int(ImageFileType::Tga), 4);
}

} // namespace
} // namespace visagist
