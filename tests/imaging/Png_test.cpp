#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using testing::Dump;
using testing::ReferenceCase;
using testing::SamePixels;
using Bytes = std::vector<std::uint8_t>;

using PngReference = testing::ReferenceSuite<testing::PngKind>;

TEST_F(PngReference, DecodesEveryColourTypeAndDepthLikeTheReference) {
    ASSERT_GE(cases_->size(), 25u) << "the reference script failed";
    for (const ReferenceCase& c : *cases_) {
        SCOPED_TRACE(c.Name);
        const Bitmap picture = LoadPngFile(c.File);
        ASSERT_FALSE(picture.Empty());
        EXPECT_EQ(picture.Format(), PixelFormat::Bgra32);
        EXPECT_TRUE(SamePixels(picture, c.Expected, c.Tolerance));
    }
}

TEST_F(PngReference, WrittenFilesReadBackByUsAndByTheReference) {
    for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Bgra32}) {
        SCOPED_TRACE(format == PixelFormat::Bgr24 ? "RGB" : "RGBA");
        const Bitmap original = testing::PatternPicture(9, 5, format);
        const std::string path = *folder_ / "written.png";
        ASSERT_TRUE(SavePngFile(original, path));
        const Bytes bytes = testing::ReadBytes(path);
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], 8);                                     // bit depth
        EXPECT_EQ(bytes[25], format == PixelFormat::Bgra32 ? 6 : 2); // colour type
        EXPECT_EQ(bytes[28], 0);                                     // not interlaced

        Bitmap ours = LoadPngFile(path);
        Bitmap expected = original;
        if (format == PixelFormat::Bgr24) {
            expected.ConvertPixelFormat(PixelFormat::Bgra32);
            for (int y = 0; y < expected.Height(); ++y)
                for (int x = 0; x < expected.Width(); ++x)
                    expected.Row(y)[4 * x + 3] = 255;
        }
        EXPECT_EQ(ours, expected);
        for (const char* engine : {"pil", "im"}) {
            SCOPED_TRACE(engine);
            Dump reference;
            ASSERT_TRUE(testing::ReferenceDecode(engine, path, reference, *folder_ / "w.rgba"));
            EXPECT_TRUE(SamePixels(original, reference));
        }
    }
}

TEST_F(PngReference, DamagedFilesGiveNoPicture) {
    const ReferenceCase* rgba = Find("pil_rgba.png");
    ASSERT_NE(rgba, nullptr);
    const Bytes good = testing::ReadBytes(rgba->File);
    ASSERT_FALSE(DecodePng(good.data(), good.size()).Empty());

    auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + length); };
    auto flip = [&](std::size_t at) {
        Bytes bytes = good;
        bytes[at] ^= 0x55;
        return bytes;
    };
    // IHDR: width at 16, height at 20; the IHDR CRC at 29; the first chunk after it at 33.
    auto withSize = [&](std::uint32_t width, std::uint32_t height) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = std::uint8_t(width >> (24 - 8 * i));
            bytes[20 + i] = std::uint8_t(height >> (24 - 8 * i));
        }
        const std::uint32_t crc = testing::Crc32(bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"signature only", cut(8)},
        {"cut inside the header", cut(20)},
        {"cut in the middle of the picture data", cut(good.size() / 2)},
        {"IHDR checksum wrong", flip(30)},
        {"wider than 32768", withSize(32769, 2)},
        {"larger than its data could hold", withSize(30000, 30000)},
        {"width zero", withSize(0, 21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodePng(c.bytes.data(), c.bytes.size()).Empty());
    }
}

TEST_F(PngReference, MissingEndChunkStillGivesTheCompletePicture) {
    const ReferenceCase* rgba = Find("pil_rgba.png");
    ASSERT_NE(rgba, nullptr);
    Bytes bytes = testing::ReadBytes(rgba->File);
    bytes.resize(bytes.size() - 12); // IEND: length, type, CRC
    const Bitmap picture = DecodePng(bytes.data(), bytes.size());
    EXPECT_TRUE(SamePixels(picture, rgba->Expected));
}

TEST(PngWriter, RefusesAnEmptyPicture) {
    Bytes out;
    EXPECT_FALSE(EncodePng(Bitmap(), out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace visagist
