/*
 * Compares the JPEG reader and writer with an independent decoder and checks how alpha side files
 * are applied or refused. Pictures are made in memory, written to a temporary folder and decoded
 * by the library, while a reference script decodes or encodes the same data through Pillow. The
 * dumps it leaves are compared pixel by pixel with the library's result. The remaining tests feed
 * in damaged, linked, undersized or overlong input and check the error code and that no partial
 * picture comes back.
 */
#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"
#include "support/PictureBombs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>

namespace visagist {
namespace {

using testing::Dump;
using testing::SamePixels;
using Bytes = std::vector<std::uint8_t>;

// Writes inverted (Adobe) CMYK samples as a YCCK file with libjpeg itself; neither Pillow nor
// ImageMagick writes YCCK.
bool WriteYcckFile(const std::string& path, int width, int height, const Bytes& cmyk) {
    // The caller must pass width * height * 4 bytes, since rows are read straight from the vector.
    // The standard error handler set below ends the whole process on a libjpeg error, so false is
    // returned only for failures to open or close the file.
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
    // The defaults depend on the input colour space, so that is set first. They also choose the
    // file's colour space, so YCCK has to be requested after this call or it would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg advances next_scanline with each row written, which both ends the loop and
        // selects the next row. The cast is needed because its row type is not const, although
        // compressing only reads the samples.
        JSAMPROW row = const_cast<JSAMPROW>(cmyk.data() + cinfo.next_scanline * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Finishing the compression flushes libjpeg's buffer into the stream, so the file may be
    // closed only now. A failed close counts as a failed write, since buffered data may be lost
    // there.
    return std::fclose(file) == 0;
}

// Takes the picture by value, so the caller's copy keeps its format and alpha.
Bitmap Opaque(Bitmap picture) {
    picture.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[4 * x + 3] = 255;
    return picture;
}

TEST(JpegCodec, DecodesYcckLikeTheReference) {
    testing::TempFolder folder;
    // Neither side is a multiple of 8, so blocks at the right and lower edges are only partly
    // filled. The four samples run in different directions to tell the channels apart, and the
    // last one wraps: at x 18, y 9 it is 128 + 162 = 290, stored as 34.
    const int width = 19, height = 10;
    Bytes cmyk;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cmyk.insert(cmyk.end(), {std::uint8_t(x * 13), std::uint8_t(y * 25),
                                     std::uint8_t(255 - x * 7), std::uint8_t(128 + x * y)});
    const std::string path = folder / "ycck.jpg";
    ASSERT_TRUE(WriteYcckFile(path, width, height, cmyk));
    Dump reference;
    ASSERT_TRUE(testing::ReferenceDecode("pil", path, reference, folder / "ycck.rgba"));
    EXPECT_TRUE(SamePixels(LoadJpegFile(path).Picture, reference));
}

TEST(JpegCodec, EncodesWithTheLibraryDefaultsAtTheGivenQuality) {
    testing::TempFolder folder;
    // Pillow encodes the same pixels at the same quality with libjpeg's defaults; both files
    // must decode to the same pixels, and ours must decode alike in both decoders.
    const Bitmap original = testing::PatternPicture(41, 23, PixelFormat::Bgra32);
    for (int quality : {85, 100, 30}) {
        SCOPED_TRACE(quality);
        const std::string ours = folder / "ours.jpg", theirs = folder / "theirs.jpg";
        ASSERT_TRUE(SaveJpegFile(original, ours, false, quality));
        // The script cannot see the Bitmap in memory, so the raw pixels go through a dump file
        // that it encodes at the same quality.
        testing::WriteDump(folder / "source.rgba", original);
        ASSERT_TRUE(testing::RunReferenceScript(
            {"encode-jpeg", folder / "source.rgba", theirs, std::to_string(quality)}));
        Dump oursByReference, theirsByReference;
        ASSERT_TRUE(testing::ReferenceDecode("pil", ours, oursByReference, folder / "o.rgba"));
        ASSERT_TRUE(testing::ReferenceDecode("pil", theirs, theirsByReference, folder / "t.rgba"));
        const Bitmap decoded = LoadJpegFile(ours).Picture;
        EXPECT_TRUE(SamePixels(decoded, oursByReference));
        EXPECT_TRUE(SamePixels(decoded, theirsByReference));
    }
}

TEST(JpegCodec, AlphaSideFileIsWrittenAndReadBack) {
    testing::TempFolder folder;
    const Bitmap original = testing::PatternPicture(20, 12, PixelFormat::Bgra32);
    const std::string path = folder / "side.jpg";
    ASSERT_TRUE(SaveJpegFile(original, path, true, 85));
    const std::string sidePath = folder / "side.Alpha.jpg";
    ASSERT_TRUE(std::filesystem::exists(sidePath));

    Dump side;
    // The side file is decoded by the reference and not by the library, so an error shared by the
    // library's own writer and reader would still show.
    ASSERT_TRUE(testing::ReferenceDecode("pil", sidePath, side, folder / "side.rgba"));
    const Bitmap loaded = LoadJpegFile(path).Picture;
    ASSERT_EQ(loaded.Width(), 20);
    ASSERT_EQ(side.Width, 20);
    int errorSum = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            const std::uint8_t* s = side.Rgba.data() + (std::size_t(y) * 20 + x) * 4;
            // Only the comparison with the original alpha allows for loss. The loaded alpha must
            // equal the decoded side file exactly, because the reader takes it over without
            // further change.
            errorSum += std::abs(s[2] - original.Row(y)[4 * x + 3]);
            EXPECT_EQ(s[0], s[2]); // grey
            EXPECT_EQ(loaded.Row(y)[4 * x + 3], s[2]) << x << "," << y;
        }
    }
    // The side file is a grey picture of the alpha, lossy like any JPEG.
    EXPECT_LT(errorSum / (12 * 20), 6);
}

TEST(JpegCodec, PixelsBeyondASmallerSideFileStayOpaque) {
    testing::TempFolder folder;
    const Bitmap picture = testing::PatternPicture(16, 10, PixelFormat::Bgra32);
    Bitmap alpha(8, 4, PixelFormat::Bgra32); // alpha 0 everywhere: encodes as black
    const std::string path = folder / "small.jpg";
    ASSERT_TRUE(SaveJpegFile(picture, path, false, 90));
    // Saved as an ordinary picture under the side file's name, with nothing tying it to small.jpg,
    // and still applied. It covers only 8 by 4 of the 16 by 10 pixels: alpha is 0 at 7,3 but 255
    // at 8,3 and 7,4.
    ASSERT_TRUE(SaveJpegFile(alpha, folder / "small.Alpha.jpg", false, 90));
    const Bitmap loaded = LoadJpegFile(path).Picture;
    ASSERT_EQ(loaded.Width(), 16);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x < 8 && y < 4;
            EXPECT_EQ(loaded.Row(y)[4 * x + 3], inside ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(JpegCodec, GreyAlphaOfAPictureWithoutAlphaIsBlack) {
    testing::TempFolder folder;
    const Bitmap picture = testing::PatternPicture(8, 8, PixelFormat::Bgr24);
    Bytes bytes;
    ASSERT_TRUE(EncodeJpeg(picture, 85, true, bytes));
    // The target starts fully opaque, so the zeros found below can only come from the encoded
    // alpha. A Bgr24 source has no alpha to encode, and the result is black, meaning transparent,
    // rather than white.
    Bitmap target = Opaque(picture);
    ASSERT_EQ(ApplyJpegAlpha(target, bytes.data(), bytes.size()), PictureError::None);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.Row(y)[4 * x + 3], 0);
}

TEST(JpegReader, ASideFileThatDoesNotDecodeSpoilsThePicture) {
    testing::TempFolder folder;
    const std::string path = folder / "broken.jpg";
    ASSERT_TRUE(SaveJpegFile(testing::PatternPicture(16, 16, PixelFormat::Bgr24), path, false, 90));
    const Bytes good = testing::ReadBytes(path);
    // The side file is the first 100 bytes of a valid JPEG, so it is recognised as one but ends
    // early. The picture itself is intact, yet the whole read fails, and the reason names the side
    // file so that the user looks at the right one.
    testing::WriteBytes(folder / "broken.Alpha.jpg", Bytes(good.begin(), good.begin() + 100));
    const PictureResult read = LoadJpegFile(path);
    EXPECT_EQ(read.Error, PictureError::Truncated);
    EXPECT_NE(read.Reason.find("broken.Alpha.jpg"), std::string::npos) << read.Reason;
    EXPECT_TRUE(read.Picture.Empty());
}

// A side file that is a link could take the alpha from anywhere: it is refused, not followed.
TEST(JpegReader, ALinkedSideFileIsNotFollowed) {
    testing::TempFolder folder, elsewhere;
    const std::string path = folder / "linked.jpg";
    ASSERT_TRUE(SaveJpegFile(testing::PatternPicture(16, 16, PixelFormat::Bgr24), path, false, 90));
    // The link's target is a valid JPEG of the right size, so the read can fail only because of
    // the link and not because of the content.
    ASSERT_TRUE(SaveJpegFile(testing::PatternPicture(16, 16, PixelFormat::Bgr24),
                             elsewhere / "secret.jpg", false, 90));
    std::filesystem::create_symlink(elsewhere / "secret.jpg", folder / "linked.Alpha.jpg");
    const PictureResult read = LoadJpegFile(path);
    EXPECT_EQ(read.Error, PictureError::Unreadable);
    EXPECT_NE(read.Reason.find("linked.Alpha.jpg"), std::string::npos) << read.Reason;
    EXPECT_TRUE(read.Picture.Empty());
}

// Each scan of a progressive file is a pass over every block: thousands of empty scans would keep
// the reader busy for a minute, so files beyond a hundred are refused as damaged.
TEST(JpegReader, AProgressiveFileWithThousandsOfScansIsRefused) {
    // The small file shows that the generator makes pictures the decoder accepts, so the refusal
    // below is not caused by a malformed fixture.
    const Bytes few = fixtures::ManyScanJpeg(64, 3);
    const PictureResult fine = DecodeJpeg(few.data(), few.size());
    ASSERT_TRUE(fine.Ok()) << int(fine.Error);
    EXPECT_EQ(fine.Picture.Width(), 64);
    const Bytes many = fixtures::ManyScanJpeg(2048, 3000);
    EXPECT_EQ(DecodeJpeg(many.data(), many.size()).Error, PictureError::NotAPicture);
}

TEST(JpegWriter, RefusesAnEmptyPicture) {
    Bytes out;
    EXPECT_FALSE(EncodeJpeg(Bitmap(), 85, false, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace visagist
