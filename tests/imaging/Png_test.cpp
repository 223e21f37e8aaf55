#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"
#include "support/PictureBombs.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PngReader, MissingEndChunkStillGivesTheCompletePicture) {
    const Bitmap original = testing::PatternPicture(9, 5, PixelFormat::Bgra32);
    Bytes bytes;
    ASSERT_TRUE(EncodePng(original, bytes));
    bytes.resize(bytes.size() - 12); // IEND: length, type, CRC
    const PictureResult read = DecodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Picture, original);
}

// A text chunk that claims 2 GiB in a file of a few dozen bytes is not allocated: the file is
// refused as cut short.
TEST(PngReader, AChunkClaimingGigabytesIsRefusedWithoutAllocatingThem) {
    const Bytes bomb = fixtures::PngChunkBomb();
    EXPECT_EQ(DecodePng(bomb.data(), bomb.size()).Error, PictureError::Truncated);
}

// An opaque copy of the pattern, or one with a single translucent pixel.
Bitmap PatternWithAlpha(int translucentPixels) {
    Bitmap picture = testing::PatternPicture(9, 5, PixelFormat::Bgra32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[4 * x + 3] = 255;
    if (translucentPixels > 0) picture.Row(4)[4 * 8 + 3] = 254;
    return picture;
}

TEST(PngWriter, WritesRgbWhenEveryPixelIsOpaqueElseRgba) {
    testing::TempFolder folder;
    struct Case {
        const char* what;
        Bitmap picture;
        int colourType; // 2 true colour, 6 true colour with alpha
    };
    const Case cases[] = {
        {"24-bit", testing::PatternPicture(9, 5, PixelFormat::Bgr24), 2},
        {"32-bit, every pixel opaque", PatternWithAlpha(0), 2},
        {"32-bit, the last pixel translucent", PatternWithAlpha(1), 6},
        {"32-bit, alpha throughout", testing::PatternPicture(9, 5, PixelFormat::Bgra32), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "written.png";
        ASSERT_TRUE(SavePngFile(c.picture, path));
        const Bytes bytes = testing::ReadBytes(path);
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], 8);            // bit depth
        EXPECT_EQ(bytes[25], c.colourType); // colour type
        EXPECT_EQ(bytes[28], 0);            // not interlaced
        // Read back, the pixels are the picture's; without alpha in the file, opaque.
        const PictureResult read = LoadPngFile(path);
        ASSERT_TRUE(read.Ok());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const std::uint8_t* want = c.picture.Row(y) + x * c.picture.BytesPerPixel();
                const std::uint8_t* got = read.Picture.Row(y) + 4 * x;
                EXPECT_EQ(std::vector<int>(got, got + 4),
                          (std::vector<int>{want[0], want[1], want[2],
                                            c.picture.BytesPerPixel() == 4 ? want[3] : 255}))
                    << x << "," << y;
            }
    }
}

TEST(PngWriter, RefusesAnEmptyPicture) {
    Bytes out;
    EXPECT_FALSE(EncodePng(Bitmap(), out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace visagist
