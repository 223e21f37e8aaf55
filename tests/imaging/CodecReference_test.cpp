// One suite over the four codecs: files written by other programs decode like the reference
// decoder; our files read back by us and by the reference; damaged files and picture bombs are
// refused with their reason.
#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"
#include "support/PictureBombs.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using testing::Dump;
using testing::ReferenceCase;
using testing::SamePixels;
using Bytes = std::vector<std::uint8_t>;

// Puts BMP, PNG, JPEG and TGA through the same typed tests. Each codec is a struct of static
// members with its load, decode and save calls, its sample file, its lists of bad files and what
// the reference can check; the tests reach these through TypeParam, so another codec needs the
// same members and an entry in Codecs. The fixture's base class supplies the reference cases and
// their folder. Bad files are built in memory as bytes, decoded, and must give the exact error
// expected and an empty picture.
struct DamageCase {
    std::string What;
    Bytes File;
    PictureError Expected;
};

// A small file that states a large picture. TooLarge is expected when the stated size breaks a
// limit, Truncated when the size is allowed but the data cannot fill it.
struct BombCase {
    std::string What;
    Bytes File;
    // The pixel budget, given to Decode directly and to LoadImageFile through its options.
    std::uint64_t MaxPixels;
    PictureError Expected;
    std::uint64_t Width = 0; // the stated size reported with TooLarge
    std::uint64_t Height = 0;
};

// The length must not exceed the size, since the end iterator is computed unchecked; a caller that
// subtracts from the size needs a file at least that long.
Bytes Cut(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
}

// What each codec brings to the suite.
struct BmpCodec {
    using Kind = testing::BmpKind;
    static constexpr const char* Extension = ".bmp";
    // The decode test fails with fewer reference cases than this; without a minimum, a loop over
    // an empty list would pass.
    static constexpr std::size_t MinimumCases = 20;
    // Must name one of the reference cases: the damage test looks it up there and cuts or patches
    // its bytes.
    static constexpr const char* GoodFile = "pil_24bit_odd_width.bmp";
    static constexpr bool Lossless = true;
    static constexpr bool ReferenceReadsAlpha = false; // Pillow ignores a plain 32-bit alpha
    // Reference decoders that each read back the files we write.
    static std::vector<const char*> Engines() { return {"pil"}; }
    static PictureResult Load(const std::string& path) { return LoadBmpFile(path); }
    static PictureResult Decode(const Bytes& b, std::uint64_t maxPixels = DefaultMaxPixels) {
        return DecodeBmp(b.data(), b.size(), maxPixels);
    }
    static bool Save(const Bitmap& picture, const std::string& path) {
        return SaveBmpFile(picture, path);
    }
    // Nothing beyond the two cuts that the shared damage test makes for each codec; Bmp_test.cpp
    // holds the byte-level BMP damage.
    static std::vector<DamageCase> Damaged(const Bytes&, const std::string&) { return {}; }
    // 32768 is still an allowed edge, so the first case is refused for its 2^30 pixels. The second
    // has 4000000 pixels against a budget of 1048576.
    static std::vector<BombCase> Bombs() {
        return {
            {"RLE8 of 32768 x 32768", fixtures::RleBmpBomb(32768, 32768), DefaultMaxPixels,
             PictureError::TooLarge, 32768, 32768},
            {"RLE8 of 2000 x 2000 under a budget of 1 M", fixtures::RleBmpBomb(2000, 2000),
             1u << 20, PictureError::TooLarge, 2000, 2000},
        };
    }
};

struct PngCodec {
    using Kind = testing::PngKind;
    static constexpr const char* Extension = ".png";
    static constexpr std::size_t MinimumCases = 25;
    static constexpr const char* GoodFile = "pil_rgba.png";
    static constexpr bool Lossless = true;
    static constexpr bool ReferenceReadsAlpha = true;
    static std::vector<const char*> Engines() { return {"pil", "im"}; }
    static PictureResult Load(const std::string& path) { return LoadPngFile(path); }
    static PictureResult Decode(const Bytes& b, std::uint64_t maxPixels = DefaultMaxPixels) {
        return DecodePng(b.data(), b.size(), maxPixels);
    }
    static bool Save(const Bitmap& picture, const std::string& path) {
        return SavePngFile(picture, path);
    }
    // IHDR: width at 16, height at 20, its CRC at 29.
    static Bytes WithSize(Bytes bytes, std::uint32_t width, std::uint32_t height) {
        // PNG stores numbers with the high byte first: a width of 3000, 0x0BB8, becomes 00 00 0B
        // B8.
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = std::uint8_t(width >> (24 - 8 * i));
            bytes[20 + i] = std::uint8_t(height >> (24 - 8 * i));
        }
        // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, but
        // not the length before them. Left stale, it would make a resized file fail as
        // NotAPicture, and the size checks would go untested.
        const std::uint32_t crc = fixtures::Crc32(bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
        return bytes;
    }
    static std::vector<DamageCase> Damaged(const Bytes& good, const std::string&) {
        Bytes badCrc = good;
        // Byte 30 lies inside the stored checksum, so the header fields themselves stay valid.
        badCrc[30] ^= 0x55;
        // Each size reaches one check only: 32769 × 2 is just 65538 pixels, so the edge limit
        // refuses it and not the budget, while 3000 × 3000 passes both limits and fails for lack
        // of data.
        return {
            {"signature only", Cut(good, 8), PictureError::Truncated},
            {"IHDR checksum wrong", badCrc, PictureError::NotAPicture},
            {"width zero", WithSize(good, 0, 21), PictureError::NotAPicture},
            {"wider than 32768", WithSize(good, 32769, 2), PictureError::TooLarge},
            {"larger than its data could hold", WithSize(good, 3000, 3000),
             PictureError::Truncated},
        };
    }
    // The second case has one million pixels, well within the budget, so only its missing picture
    // data can refuse it.
    static std::vector<BombCase> Bombs() {
        return {
            {"32768 x 32768", fixtures::PaddedPngBomb(32768, 32768, 0), DefaultMaxPixels,
             PictureError::TooLarge, 32768, 32768},
            // The file is large enough for its picture; its picture data is not.
            {"1000 x 1000 grey padded by a text chunk",
             fixtures::PaddedPngBomb(1000, 1000, 1200, 0), DefaultMaxPixels,
             PictureError::Truncated},
        };
    }
};

struct JpegCodec {
    using Kind = testing::JpegKind;
    static constexpr const char* Extension = ".jpg";
    static constexpr std::size_t MinimumCases = 8;
    static constexpr const char* GoodFile = "pil_rgb_444.jpg";
    // JPEG changes pixel values, so the comparison with the original is skipped; the one with the
    // reference decoder still runs.
    static constexpr bool Lossless = false;
    static constexpr bool ReferenceReadsAlpha = false;
    static std::vector<const char*> Engines() { return {"pil"}; }
    // face.jpg takes face.Alpha.jpg's blue as its alpha.
    static PictureResult Load(const std::string& path) { return LoadJpegFile(path); }
    static PictureResult Decode(const Bytes& b, std::uint64_t maxPixels = DefaultMaxPixels) {
        return DecodeJpeg(b.data(), b.size(), maxPixels);
    }
    static bool Save(const Bitmap& picture, const std::string& path) {
        return SaveJpegFile(picture, path, false, 90);
    }
    // The frame header's height and width follow the marker FFC0 / FFC2 at +5 and +7.
    static Bytes WithSize(Bytes bytes, std::uint16_t width, std::uint16_t height) {
        // Patches the first match and stops; a file without one comes back unchanged. The search
        // looks at raw bytes and does not step over segments, so the sample must not contain these
        // two bytes before its frame header. The bound keeps i + 8 inside the file.
        for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                // Height comes before width here, the reverse of PNG, each as two bytes with the
                // high one first: 8000 is 1F 40.
                bytes[i + 5] = std::uint8_t(height >> 8), bytes[i + 6] = std::uint8_t(height);
                bytes[i + 7] = std::uint8_t(width >> 8), bytes[i + 8] = std::uint8_t(width);
                break;
            }
        }
        return bytes;
    }
    static std::vector<DamageCase> Damaged(const Bytes& good, const std::string& folder) {
        // The name is appended to the folder as it stands, so the folder must end with a
        // separator.
        const Bytes progressive = testing::ReadBytes(folder + "pil_progressive.jpg");
        // 8000 × 8000 is within the budget and must fail for lack of data; 40000 × 8 is only
        // 320000 pixels, so the edge limit refuses it.
        return {
            {"progressive, cut in the picture data", Cut(progressive, progressive.size() - 40),
             PictureError::Truncated},
            {"nothing but the start marker", Bytes{0xFF, 0xD8, 0xFF}, PictureError::Truncated},
            {"stated size far beyond the data", WithSize(good, 8000, 8000),
             PictureError::Truncated},
            {"wider than 32768", WithSize(good, 40000, 8), PictureError::TooLarge},
        };
    }
    // A progressive decoder has to keep coefficients for the whole picture while a baseline one
    // can work row by row, so each kind is tried both over the budget and, with 64 million pixels,
    // within it.
    static std::vector<BombCase> Bombs() {
        return {
            {"progressive 32768 x 32768", fixtures::JpegBomb(32768, 32768, true), DefaultMaxPixels,
             PictureError::TooLarge, 32768, 32768},
            {"baseline 30000 x 30000", fixtures::JpegBomb(30000, 30000, false), DefaultMaxPixels,
             PictureError::TooLarge, 30000, 30000},
            {"progressive 8000 x 8000 within the budget", fixtures::JpegBomb(8000, 8000, true),
             DefaultMaxPixels, PictureError::Truncated},
            {"baseline 8000 x 8000 within the budget", fixtures::JpegBomb(8000, 8000, false),
             DefaultMaxPixels, PictureError::Truncated},
        };
    }
};

struct TgaCodec {
    using Kind = testing::TgaKind;
    static constexpr const char* Extension = ".tga";
    static constexpr std::size_t MinimumCases = 7;
    static constexpr const char* GoodFile = "pil_32_rle.tga";
    static constexpr bool Lossless = true;
    static constexpr bool ReferenceReadsAlpha = true;
    static std::vector<const char*> Engines() { return {"pil", "im"}; }
    static PictureResult Load(const std::string& path) { return LoadTgaFile(path); }
    static PictureResult Decode(const Bytes& b, std::uint64_t maxPixels = DefaultMaxPixels) {
        return DecodeTga(b.data(), b.size(), maxPixels);
    }
    static bool Save(const Bitmap& picture, const std::string& path) {
        return SaveTgaFile(picture, path);
    }
    static std::vector<DamageCase> Damaged(const Bytes&, const std::string&) { return {}; }
    // 65535 is the largest edge a TGA header can state. 8000 × 9000 breaks no edge limit but has
    // 72 million pixels, over the budget; 2000 × 2000 is allowed and runs out of data.
    static std::vector<BombCase> Bombs() {
        return {
            {"65535 x 65535", fixtures::RleTgaBomb(65535, 65535), DefaultMaxPixels,
             PictureError::TooLarge, 65535, 65535},
            {"8000 x 8000 over the default budget", fixtures::RleTgaBomb(8000, 9000),
             DefaultMaxPixels, PictureError::TooLarge, 8000, 9000},
            {"2000 x 2000 within the budget", fixtures::RleTgaBomb(2000, 2000), DefaultMaxPixels,
             PictureError::Truncated},
        };
    }
};

// The codec's Kind selects the reference files. Because the base class depends on the template
// parameter, the tests must reach its members through TestFixture::Suite.
template <typename Codec>
class CodecReference : public testing::ReferenceSuite<typename Codec::Kind> {
protected:
    using Suite = testing::ReferenceSuite<typename Codec::Kind>;
};

using Codecs = ::testing::Types<BmpCodec, PngCodec, JpegCodec, TgaCodec>;
TYPED_TEST_SUITE(CodecReference, Codecs);

TYPED_TEST(CodecReference, DecodesFilesOfOtherProgramsLikeTheReference) {
    const auto& cases = *TestFixture::Suite::cases_;
    ASSERT_GE(cases.size(), TypeParam::MinimumCases) << "the reference script failed";
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const PictureResult read = TypeParam::Load(c.File);
        ASSERT_TRUE(read.Ok()) << int(read.Error);
        // The format must follow the file: a picture without alpha has to arrive as Bgr24 and not
        // be widened on loading.
        EXPECT_EQ(read.Picture.Format(), c.Bgra ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
        EXPECT_TRUE(SamePixels(read.Picture, c.Expected, c.Tolerance));
    }
}

// Rows of five kinds in runs of three: flat, a ramp across, a ramp down, a blend of both, and a
// ramp with a little noise; alpha opaque or varied. Large enough that a writer's prediction of a
// byte from its neighbours (left, above, above-left) meets every kind of change.
Bitmap MixedRowsPicture(int width, int height, bool opaque) {
    Bitmap picture(width, height, PixelFormat::Bgra32);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            noise = noise * 1103515245u + 12345u;
            // The shift leaves the top three bits of the noise, a value from 0 to 7.
            const std::uint8_t values[5] = {200, std::uint8_t(x * 3), std::uint8_t(y * 5),
                                            std::uint8_t((x + y) * 2 + x / 3),
                                            std::uint8_t(x * 2 + y + int(noise >> 29))};
            // Rows 0 to 2 are flat, 3 to 5 ramp across, and row 15 starts over; the 45 rows used
            // below hold three full rounds.
            const std::uint8_t v = values[(y / 3) % 5];
            p[0] = v;
            // The three colours differ, so swapped channels show: on row 1 a flat 200 gives blue
            // 200, green 201, red 55.
            p[1] = std::uint8_t(v + y);
            p[2] = std::uint8_t(255 - v);
            p[3] = opaque ? 255 : std::uint8_t(x * 7 + y);
        }
    }
    return picture;
}

TYPED_TEST(CodecReference, WrittenFilesReadBackByUsAndByTheReference) {
    const auto& folder = *TestFixture::Suite::folder_;
    const std::pair<const char*, Bitmap> pictures[] = {
        // BMP rows need padding at width 7.
        {"24-bit", testing::PatternPicture(7, 5, PixelFormat::Bgr24)},
        {"32-bit", testing::PatternPicture(7, 5, PixelFormat::Bgra32)},
        {"32-bit, mixed rows, opaque", MixedRowsPicture(61, 45, true)},
        {"32-bit, mixed rows, alpha", MixedRowsPicture(61, 45, false)},
    };
    for (const auto& [what, original] : pictures) {
        SCOPED_TRACE(what);
        const std::string path = folder / (std::string("written") + TypeParam::Extension);
        ASSERT_TRUE(TypeParam::Save(original, path));

        // Decoded from the bytes and not with Load, which for JPEG can take alpha from a second
        // file.
        const PictureResult ours = TypeParam::Decode(testing::ReadBytes(path));
        ASSERT_TRUE(ours.Ok());
        if (TypeParam::Lossless) {
            // Starts from the decoded picture and overwrites the channels the original has. With a
            // 24-bit original read back as 32-bit, alpha therefore keeps the decoded value and
            // cannot cause a mismatch. This relies on the codec returning at least as many
            // channels as were saved.
            Bitmap expected = ours.Picture;
            for (int y = 0; y < original.Height(); ++y)
                for (int x = 0; x < original.Width(); ++x)
                    for (int c = 0; c < original.BytesPerPixel(); ++c)
                        expected.Row(y)[x * expected.BytesPerPixel() + c] =
                            original.Row(y)[x * original.BytesPerPixel() + c];
            EXPECT_EQ(ours.Picture, expected); // only alpha a file lacks may differ
        }
        for (const char* engine : TypeParam::Engines()) {
            SCOPED_TRACE(engine);
            Dump reference;
            ASSERT_TRUE(testing::ReferenceDecode(engine, path, reference, folder / "w.rgba"));
            // Both decoders read the same file, so the tolerance is 0 even for JPEG; alpha counts
            // only where the reference reads it.
            EXPECT_TRUE(SamePixels(ours.Picture, reference, 0, TypeParam::ReferenceReadsAlpha));
        }
    }
}

TYPED_TEST(CodecReference, DamagedFilesGiveTheirReason) {
    const ReferenceCase* good = TestFixture::Suite::Find(TypeParam::GoodFile);
    ASSERT_NE(good, nullptr);
    const Bytes bytes = testing::ReadBytes(good->File);
    // The whole file must decode first, or the refusals of its damaged copies would prove nothing.
    ASSERT_TRUE(TypeParam::Decode(bytes).Ok());

    // 17 bytes is one short of the 18-byte TGA header and also ends inside the headers of the
    // other formats.
    std::vector<DamageCase> cases = {
        {"cut inside the header", Cut(bytes, 17), PictureError::Truncated},
        {"cut in the middle of the picture data", Cut(bytes, bytes.size() * 2 / 3),
         PictureError::Truncated},
    };
    for (DamageCase& c : TypeParam::Damaged(bytes, TestFixture::Suite::folder_->Path()))
        cases.push_back(std::move(c));
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.What);
        const PictureResult read = TypeParam::Decode(c.File);
        EXPECT_EQ(read.Error, c.Expected);
        EXPECT_TRUE(read.Picture.Empty());
    }
}

TYPED_TEST(CodecReference, PictureBombsAreRefusedWithTheStatedSize) {
    for (const BombCase& c : TypeParam::Bombs()) {
        SCOPED_TRACE(c.What);
        // Keeps the cases true bombs: 64 million pixels at 4 bytes each would take 256 million
        // bytes.
        EXPECT_LT(c.File.size(), 2000u);
        const PictureResult read = TypeParam::Decode(c.File, c.MaxPixels);
        EXPECT_EQ(read.Error, c.Expected);
        EXPECT_TRUE(read.Picture.Empty());
        // Truncated cases leave their Width and Height at 0, so the reported size is not compared
        // for them.
        if (c.Expected == PictureError::TooLarge) {
            EXPECT_EQ(read.Width, c.Width);
            EXPECT_EQ(read.Height, c.Height);
        }
        // Through the file reader, the budget comes from the options.
        testing::TempFolder folder;
        const std::string path = folder / (std::string("bomb") + TypeParam::Extension);
        testing::WriteBytes(path, c.File);
        PictureOptions options;
        // Just one case, the 2000 × 2000 BMP, uses a budget other than the default. It would fit
        // the default one, so it shows that this option reaches the decoder.
        options.MaxPixels = c.MaxPixels;
        EXPECT_EQ(LoadImageFile(path, ReadFormat::Bgra32, options).Error, c.Expected);
    }
}

} // namespace
} // namespace visagist
