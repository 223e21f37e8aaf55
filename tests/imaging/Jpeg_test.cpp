#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace visagist {
namespace {

using testing::Dump;
using testing::ReferenceCase;
using testing::SamePixels;
using Bytes = std::vector<std::uint8_t>;

// Writes inverted (Adobe) CMYK samples as a YCCK file with libjpeg itself; neither Pillow nor
// ImageMagick writes YCCK.
bool WriteYcckFile(const std::string& path, int width, int height, const Bytes& cmyk) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(cmyk.data() + cinfo.next_scanline * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

Bitmap Opaque(Bitmap picture) {
    picture.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[4 * x + 3] = 255;
    return picture;
}

using JpegReference = testing::ReferenceSuite<testing::JpegKind>;

TEST_F(JpegReference, DecodesGreyColourAndCmykFilesLikeTheReference) {
    ASSERT_GE(cases_->size(), 8u) << "the reference script failed";
    for (const ReferenceCase& c : *cases_) {
        SCOPED_TRACE(c.Name);
        const Bitmap picture = LoadJpegFile(c.File); // face.jpg takes face.Alpha.jpg's blue
        ASSERT_FALSE(picture.Empty());
        EXPECT_EQ(picture.Format(), PixelFormat::Bgra32);
        EXPECT_TRUE(SamePixels(picture, c.Expected, c.Tolerance));
    }
}

TEST_F(JpegReference, DecodesYcckLikeTheReference) {
    const int width = 19, height = 10;
    Bytes cmyk;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cmyk.insert(cmyk.end(), {std::uint8_t(x * 13), std::uint8_t(y * 25),
                                     std::uint8_t(255 - x * 7), std::uint8_t(128 + x * y)});
    const std::string path = *folder_ / "ycck.jpg";
    ASSERT_TRUE(WriteYcckFile(path, width, height, cmyk));
    Dump reference;
    ASSERT_TRUE(testing::ReferenceDecode("pil", path, reference, *folder_ / "ycck.rgba"));
    EXPECT_TRUE(SamePixels(LoadJpegFile(path), reference));
}

TEST_F(JpegReference, EncodesWithTheLibraryDefaultsAtTheGivenQuality) {
    // Pillow encodes the same pixels at the same quality with libjpeg's defaults; both files
    // must decode to the same pixels, and ours must decode alike in both decoders.
    const Bitmap original = testing::PatternPicture(41, 23, PixelFormat::Bgra32);
    for (int quality : {85, 100, 30}) {
        SCOPED_TRACE(quality);
        const std::string ours = *folder_ / "ours.jpg", theirs = *folder_ / "theirs.jpg";
        ASSERT_TRUE(SaveJpegFile(original, ours, false, quality));
        testing::WriteDump(*folder_ / "source.rgba", original);
        ASSERT_TRUE(testing::RunReferenceScript(
            {"encode-jpeg", *folder_ / "source.rgba", theirs, std::to_string(quality)}));
        Dump oursByReference, theirsByReference;
        ASSERT_TRUE(testing::ReferenceDecode("pil", ours, oursByReference, *folder_ / "o.rgba"));
        ASSERT_TRUE(
            testing::ReferenceDecode("pil", theirs, theirsByReference, *folder_ / "t.rgba"));
        const Bitmap decoded = LoadJpegFile(ours);
        EXPECT_TRUE(SamePixels(decoded, oursByReference));
        EXPECT_TRUE(SamePixels(decoded, theirsByReference));
    }
}

TEST_F(JpegReference, AlphaSideFileIsWrittenAndReadBack) {
    const Bitmap original = testing::PatternPicture(20, 12, PixelFormat::Bgra32);
    const std::string path = *folder_ / "side.jpg";
    ASSERT_TRUE(SaveJpegFile(original, path, true, 85));
    const std::string sidePath = *folder_ / "side.Alpha.jpg";
    ASSERT_TRUE(std::filesystem::exists(sidePath));

    Dump side;
    ASSERT_TRUE(testing::ReferenceDecode("pil", sidePath, side, *folder_ / "side.rgba"));
    const Bitmap loaded = LoadJpegFile(path);
    ASSERT_EQ(loaded.Width(), 20);
    ASSERT_EQ(side.Width, 20);
    int errorSum = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            const std::uint8_t* s = side.Rgba.data() + (std::size_t(y) * 20 + x) * 4;
            errorSum += std::abs(s[2] - original.Row(y)[4 * x + 3]);
            EXPECT_EQ(s[0], s[2]); // grey
            EXPECT_EQ(loaded.Row(y)[4 * x + 3], s[2]) << x << "," << y;
        }
    }
    // The side file is a grey picture of the alpha, lossy like any JPEG.
    EXPECT_LT(errorSum / (12 * 20), 6);
}

TEST_F(JpegReference, PixelsBeyondASmallerSideFileStayOpaque) {
    const Bitmap picture = testing::PatternPicture(16, 10, PixelFormat::Bgra32);
    Bitmap alpha(8, 4, PixelFormat::Bgra32); // alpha 0 everywhere: encodes as black
    const std::string path = *folder_ / "small.jpg";
    ASSERT_TRUE(SaveJpegFile(picture, path, false, 90));
    ASSERT_TRUE(SaveJpegFile(alpha, *folder_ / "small.Alpha.jpg", false, 90));
    const Bitmap loaded = LoadJpegFile(path);
    ASSERT_EQ(loaded.Width(), 16);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x < 8 && y < 4;
            EXPECT_EQ(loaded.Row(y)[4 * x + 3], inside ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(JpegReference, GreyAlphaOfAPictureWithoutAlphaIsBlack) {
    const Bitmap picture = testing::PatternPicture(8, 8, PixelFormat::Bgr24);
    Bytes bytes;
    ASSERT_TRUE(EncodeJpeg(picture, 85, true, bytes));
    Bitmap target = Opaque(picture);
    ASSERT_TRUE(ApplyJpegAlpha(target, bytes.data(), bytes.size()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.Row(y)[4 * x + 3], 0);
}

TEST_F(JpegReference, DamagedFilesGiveNoPicture) {
    const ReferenceCase* baseline = Find("pil_rgb_444.jpg");
    const ReferenceCase* progressive = Find("pil_progressive.jpg");
    ASSERT_TRUE(baseline && progressive);
    const Bytes good = testing::ReadBytes(baseline->File);
    const Bytes goodProgressive = testing::ReadBytes(progressive->File);
    ASSERT_FALSE(DecodeJpeg(good.data(), good.size()).Empty());

    auto cut = [](const Bytes& bytes, std::size_t length) {
        return Bytes(bytes.begin(), bytes.begin() + length);
    };
    // The frame header's height and width follow the marker FFC0 / FFC2 at +5 and +7.
    auto withSize = [](Bytes bytes, std::uint16_t width, std::uint16_t height) {
        for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                bytes[i + 5] = std::uint8_t(height >> 8), bytes[i + 6] = std::uint8_t(height);
                bytes[i + 7] = std::uint8_t(width >> 8), bytes[i + 8] = std::uint8_t(width);
                break;
            }
        }
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing but the start marker", Bytes{0xFF, 0xD8, 0xFF}},
        {"cut in the headers", cut(good, 100)},
        {"cut in the picture data", cut(good, good.size() * 2 / 3)},
        {"progressive, cut in the picture data", cut(goodProgressive, goodProgressive.size() - 40)},
        {"stated size far beyond the data", withSize(good, 30000, 30000)},
        {"wider than 32768", withSize(good, 40000, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeJpeg(c.bytes.data(), c.bytes.size()).Empty());
    }

    // A side file that does not decode spoils the picture.
    const std::string path = *folder_ / "broken.jpg";
    testing::WriteBytes(path, good);
    testing::WriteBytes(*folder_ / "broken.Alpha.jpg", cut(good, 100));
    EXPECT_TRUE(LoadJpegFile(path).Empty());
}

TEST(JpegWriter, RefusesAnEmptyPicture) {
    Bytes out;
    EXPECT_FALSE(EncodeJpeg(Bitmap(), 85, false, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace visagist
