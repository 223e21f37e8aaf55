#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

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

TEST(PngWriter, WritesEightBitTrueColourNotInterlaced) {
    testing::TempFolder folder;
    for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Bgra32}) {
        SCOPED_TRACE(format == PixelFormat::Bgr24 ? "RGB" : "RGBA");
        const std::string path = folder / "written.png";
        ASSERT_TRUE(SavePngFile(testing::PatternPicture(9, 5, format), path));
        const Bytes bytes = testing::ReadBytes(path);
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], 8);                                     // bit depth
        EXPECT_EQ(bytes[25], format == PixelFormat::Bgra32 ? 6 : 2); // colour type
        EXPECT_EQ(bytes[28], 0);                                     // not interlaced
        // Without alpha in the file, the picture reads back opaque.
        const PictureResult read = LoadPngFile(path);
        ASSERT_TRUE(read.Ok());
        if (format == PixelFormat::Bgr24) {
            EXPECT_EQ(read.Picture.Row(2)[4 * 3 + 3], 255);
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
