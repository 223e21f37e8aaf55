#include "support/PictureBytes.h"
#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// A file written with the given bytes.
std::string Put(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder / name;
    testing::WriteBytes(path, bytes);
    return path;
}

std::string PutText(const TempFolder& folder, const std::string& name, const std::string& text) {
    return Put(folder, name, Bytes(text.begin(), text.end()));
}

Bytes Tga24(int width, int height) { return fixtures::Tga24Bytes(width, height); }

// The smallest 24-bit BMP: one pixel (blue 1, green 2, red 3).
Bytes Bmp24OnePixel() {
    return {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
            0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
            0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0};
}

// Every alpha byte of a Bgra32 picture equals value.
::testing::AssertionResult AlphaIs(const Bitmap& picture, int value) {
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
    for (std::size_t i = 0; i + 5 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
    return -1;
}

TEST(DetectImageType, DecidesByContentNotByName) {
    TempFolder folder;
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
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
    EXPECT_EQ(DetectImageType(folder / "missing.png"), ImageFileType::Unknown);
    EXPECT_EQ(DetectImageType(folder.Path()), ImageFileType::Unknown);
}

TEST(LoadImageFile, FilesThatGiveNoPicture) {
    TempFolder folder;
    Bytes colorMapped = Tga24(2, 2);
    colorMapped[1] = 1;
    const std::string paths[] = {
        folder / "missing.png",
        PutText(folder, "text.png", "not a picture"),
        Put(folder, "two_bytes.bmp", {'B', 'M'}),
        Put(folder, "colormapped.tga", colorMapped),
        Put(folder, "png_header_only.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}),
        folder.Path(),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(LoadImageFile(path, true).Empty());
        EXPECT_TRUE(LoadImageFile(path, false).Empty());
    }
}

TEST(LoadImageFile, Want32AndTheFormatsOfEachKind) {
    TempFolder folder;
    const std::string bmp = Put(folder, "one.bmp", Bmp24OnePixel());
    const Bitmap narrow = LoadImageFile(bmp, false);
    ASSERT_EQ(narrow.Format(), PixelFormat::Bgr24);
    EXPECT_EQ(Bytes(narrow.Row(0), narrow.Row(0) + 3), (Bytes{1, 2, 3}));
    const Bitmap wide = LoadImageFile(bmp, true);
    EXPECT_TRUE(AlphaIs(wide, 255));
    EXPECT_EQ(Bytes(wide.Row(0), wide.Row(0) + 3), (Bytes{1, 2, 3}));

    // PNG, JPEG and TGA always come back Bgra32; without alpha in the file they are opaque.
    Bitmap rgb = testing::PatternPicture(4, 3, PixelFormat::Bgr24);
    ASSERT_TRUE(SavePngFile(rgb, folder / "rgb.png"));
    ASSERT_TRUE(SaveJpegFile(rgb, folder / "rgb.jpg", false, 90));
    for (const char* name : {"rgb.png", "rgb.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(AlphaIs(LoadImageFile(folder / name, false), 255));
    }
    EXPECT_TRUE(AlphaIs(LoadImageFile(Put(folder, "rgb.tga", Tga24(3, 2)), false), 255));

    // A PNG under another extension is still read as PNG.
    std::filesystem::copy_file(folder / "rgb.png", folder / "disguised.bmp");
    EXPECT_EQ(LoadImageFile(folder / "disguised.bmp", false).Width(), 4);
}

TEST(AlphaSideFilePath, NamesTheSideFileAndNeverThePictureItself) {
    TempFolder folder;
    const struct {
        const char* setting; // nullptr: no settings file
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
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string iniPath;
        if (c.setting) {
            iniPath = PutText(folder, "s" + std::to_string(index++) + ".Ini",
                              std::string("[option]\r\njpgalphaextname=") + c.setting + "\r\n");
        }
        EXPECT_EQ(AlphaSideFilePath(c.path, iniPath), c.side);
    }
}

TEST(LoadImageFile, JpegAlphaComesFromTheSideFileNamedByTheSettings) {
    TempFolder folder;
    const Bitmap picture = testing::PatternPicture(8, 8, PixelFormat::Bgr24);
    Bitmap black(8, 8, PixelFormat::Bgr24);
    ASSERT_TRUE(SaveJpegFile(picture, folder / "face.jpg", false, 90));
    ASSERT_TRUE(SaveJpegFile(black, folder / "face.Mask.jpg", false, 90));
    const std::string ini = PutText(folder, "v.Ini", "[Option]\nJpgAlphaExtName=.Mask.jpg\n");

    EXPECT_TRUE(AlphaIs(LoadImageFile(folder / "face.jpg", true), 255)); // no face.Alpha.jpg
    EXPECT_TRUE(AlphaIs(LoadImageFile(folder / "face.jpg", true, ini), 0));
}

TEST(LoadImageFile, TgaViewCutsHalfBodyTexturesAndWritesAPreview) {
    TempFolder folder;
    const std::string on = PutText(folder, "on.Ini", "[option]\ntgaview=1\n");
    const std::string two = PutText(folder, "two.Ini", "[Option]\nTGAView=2\n");
    const std::string texture = Put(folder, "0001_x_3.tga", Tga24(512, 512));
    const std::string preview = folder / "0001_x_3.TGA.JPG";

    for (const std::string& ini : {std::string(), two}) {
        EXPECT_EQ(LoadImageFile(texture, true, ini).Width(), 512);
        EXPECT_FALSE(std::filesystem::exists(preview));
    }

    const Bitmap cut = LoadImageFile(texture, true, on);
    EXPECT_EQ(cut.Width(), 360);
    EXPECT_EQ(cut.Height(), 512);
    EXPECT_TRUE(AlphaIs(cut, 255));
    ASSERT_TRUE(std::filesystem::exists(preview));
    EXPECT_FALSE(std::filesystem::exists(folder / "0001_x_3.TGA.Alpha.jpg"));
    const Bytes jpeg = testing::ReadBytes(preview);
    const Bitmap shown = DecodeJpeg(jpeg.data(), jpeg.size());
    EXPECT_EQ(shown.Width(), 90);
    EXPECT_EQ(shown.Height(), 128);
    // Quality 100: every entry of every quantization table is 1.
    int tables = 0;
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDB) continue;
        const std::size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        for (std::size_t at = i + 4; at + 65 <= i + 2 + length; at += 65, ++tables)
            for (int k = 1; k <= 64; ++k)
                ASSERT_EQ(jpeg[at + k], 1);
    }
    EXPECT_GE(tables, 2);

    // Other heights are returned whole and leave no preview.
    const std::string head = Put(folder, "0001_x_4.tga", Tga24(128, 128));
    EXPECT_EQ(LoadImageFile(head, true, on).Width(), 128);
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
        EXPECT_EQ(DetectImageType(folder / c.name), c.kind);
    }
    EXPECT_EQ(picture, before);
    // Quality 85 scales the first luminance entry 16 of the standard table to 5.
    for (const char* name : {"c.Jpg", "c.Alpha.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(folder / name));
        EXPECT_EQ(FirstQuantizationEntry(testing::ReadBytes(folder / name)), 5);
    }
    EXPECT_EQ(testing::ReadBytes(folder / "b.PNG")[25], 6); // true colour with alpha
    // Lossless kinds give the picture back.
    for (const char* name : {"a.bmp", "b.PNG", "d.tga"})
        EXPECT_EQ(LoadImageFile(folder / name, true), picture);

    for (const char* name : {"e.gif", "f.jpeg", "noextension", "g.d/h"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveImageFile(folder / name, picture));
        EXPECT_FALSE(std::filesystem::exists(folder / name));
    }
}

TEST(SaveImageFile, AFailedWriteLeavesNothingBehind) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "taken.png");
    EXPECT_FALSE(
        SaveImageFile(folder / "taken.png", testing::PatternPicture(3, 3, PixelFormat::Bgra32)));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left
}

TEST(ImageKinds, TablesAndDialogFilters) {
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

    EXPECT_EQ(BuildImageFilter(true),
              "所有支持的图像|*.BMP;*.PNG;*.JPG;*.TGA|位图文件 (*.BMP)|*.BMP|PNG 文件 "
              "(*.PNG)|*.PNG|JPEG 文件 (*.JPG)|*.JPG|TGA 文件 (*.TGA)|*.TGA");
    EXPECT_EQ(BuildImageFilter(false), "位图文件 (*.BMP)|*.BMP|PNG 文件 (*.PNG)|*.PNG|JPEG 文件 "
                                       "(*.JPG)|*.JPG|TGA 文件 (*.TGA)|*.TGA");
}

} // namespace
} // namespace visagist
