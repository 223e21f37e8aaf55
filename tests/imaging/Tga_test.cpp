/*
 * Builds small TGA files byte by byte in memory, checks what DecodeTga makes of them, and checks
 * the bytes EncodeTga writes. Header supplies the leading 18 bytes and operator+ appends packets
 * and pixels to it. Pixel24 puts a number into the blue byte and Blues reads these numbers back,
 * so row order and run expansion can be compared as plain lists. Files that must be accepted go
 * through Load, which reports a failed decode; refused files are decoded directly to inspect
 * error, message and picture.
 */
#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Width and height are stored low byte first: 3000 becomes 0xB8, 0x0B. idLength only sets the
// first byte; the caller appends the ID bytes itself.
Bytes Header(int width, int height, int depth, int imageType, int descriptor = 0,
             int colorMapType = 0, int idLength = 0) {
    return {std::uint8_t(idLength),
            std::uint8_t(colorMapType),
            std::uint8_t(imageType),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            std::uint8_t(depth),
            std::uint8_t(descriptor)};
}

// The left operand is taken by value and extended, so neither argument is changed and calls can be
// chained.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pixel i of a 24-bit picture: blue i, green 100 + i, red 200 + i.
Bytes Pixel24(int i) {
    // Red wraps past 255 from i = 56 on, so keep i below that.
    return {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i)};
}

// The blue byte of every pixel, top row first: with Pixel24 it names the pixel.
std::vector<int> Blues(const Bitmap& picture) {
    std::vector<int> blues;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            blues.push_back(picture.Row(y)[x * picture.BytesPerPixel()]);
    return blues;
}

Bitmap Load(const Bytes& bytes) {
    PictureResult read = DecodeTga(bytes.data(), bytes.size());
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller goes on with whatever picture came back.
    EXPECT_TRUE(read.Ok()) << read.Reason;
    return read.Picture;
}

TEST(TgaLoad, PixelLayoutCases) {
    const Bytes rows = Pixel24(1) + Pixel24(2) + Pixel24(3) + Pixel24(4); // 2 × 2, stored order
    // In a packet byte the high bit marks a run and the low seven bits hold the count minus one:
    // 0x85 is a run of 6, 0x02 is 3 raw pixels, and 0x8F is a run of 16, of which only the 2 that
    // fit are kept.
    const struct {
        const char* what;
        Bytes file;
        // Bottom-first files come out with their rows swapped. The two runs 5 5 5 and 6 6 6 fill
        // rows of two as 5 5, 5 6, 6 6, which read from the top is 6 6 5 6 5 5.
        std::vector<int> blues; // expected, top row first
    } cases[] = {
        {"bottom row stored first", Header(2, 2, 24, 2) + rows, {3, 4, 1, 2}},
        {"top row stored first (descriptor 0x20)", Header(2, 2, 24, 2, 0x20) + rows, {1, 2, 3, 4}},
        {"other descriptor bits ignored", Header(2, 2, 24, 2, 0x18) + rows, {3, 4, 1, 2}},
        {"ID field skipped", Header(2, 2, 24, 2, 0x20, 0, 3) + Bytes{9, 9, 9} + rows, {1, 2, 3, 4}},
        {"run 0x85 gives 6 equal pixels",
         Header(3, 2, 24, 10, 0x20) + Bytes{0x85} + Pixel24(7),
         {7, 7, 7, 7, 7, 7}},
        {"raw 0x02 copies 3 pixels, a run fills the rest",
         Header(3, 2, 24, 10, 0x20) + Bytes{0x02} + Pixel24(1) + Pixel24(2) + Pixel24(3) +
             Bytes{0x82} + Pixel24(4),
         {1, 2, 3, 4, 4, 4}},
        {"a run continues into the next row",
         Header(2, 3, 24, 10) + Bytes{0x82} + Pixel24(5) + Bytes{0x82} + Pixel24(6),
         {6, 6, 5, 6, 5, 5}},
        {"a raw packet continues into the next row",
         Header(2, 2, 24, 10, 0x20) + Bytes{0x02} + Pixel24(1) + Pixel24(2) + Pixel24(3) +
             Bytes{0x80} + Pixel24(4),
         {1, 2, 3, 4}},
        {"a packet past the last pixel is cut",
         Header(2, 1, 24, 10) + Bytes{0x8F} + Pixel24(8),
         {8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap image = Load(c.file);
        EXPECT_EQ(image.Format(), PixelFormat::Bgr24);
        EXPECT_EQ(Blues(image), c.blues);
    }
}

TEST(TgaLoad, ThirtyTwoBitsKeepAlphaAndColours) {
    // One raw pixel, then a run of one. The first is the bottom row, so it is expected in Row(1),
    // and the alpha of 0 in the second must not be replaced by 255.
    const Bytes file = Header(1, 2, 32, 10) + Bytes{0x00, 1, 2, 3, 4, 0x80, 5, 6, 7, 0};
    const Bitmap image = Load(file);
    // ASSERT, because the lines below read four bytes from each one-pixel row.
    ASSERT_EQ(image.Format(), PixelFormat::Bgra32);
    EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 4), (Bytes{5, 6, 7, 0}));
    EXPECT_EQ(Bytes(image.Row(1), image.Row(1) + 4), (Bytes{1, 2, 3, 4}));
}

TEST(TgaLoad, NoImageDataGivesAnEmptyPicture) {
    // No data follows the header, yet Load expects success: an empty picture is not an error here.
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        EXPECT_TRUE(Load(Header(4, 4, depth, 0)).Empty());
    }
    EXPECT_TRUE(Load(Header(0, 5, 24, 2)).Empty());
}

TEST(TgaLoad, RefusedFilesGiveTheirReasonAndMessage) {
    // Six bytes, enough for 2 × 1 at 24 bits. The 32-bit case of image type 3 would need eight,
    // yet must report UnsupportedKind, so the kind is judged before the amount of data.
    const Bytes pixels = Pixel24(1) + Pixel24(2);
    using enum PictureError;
    const struct {
        const char* what;
        Bytes file;
        PictureError reason;
        std::string message;
    } cases[] = {
        {"colour-mapped, image type 2", Header(2, 1, 24, 2, 0, 1) + pixels, UnsupportedKind,
         "ColorMapped TGA unsupported"},
        {"16 bits", Header(2, 1, 16, 2) + pixels, UnsupportedKind, "Unsupported TGA ImageType"},
        {"8 bits", Header(2, 1, 8, 2) + pixels, UnsupportedKind, "Unsupported TGA ImageType"},
        {"image type 3", Header(2, 1, 32, 3) + pixels, UnsupportedKind,
         "Unsupported TGA ImageType 3"},
        {"image type 9", Header(2, 1, 24, 9) + pixels, UnsupportedKind,
         "Unsupported TGA ImageType 9"},
        {"header cut short", Bytes(17, 0), Truncated, TgaTruncatedMessage},
        {"pixel data cut short", Header(2, 1, 24, 2) + Pixel24(1), Truncated, TgaTruncatedMessage},
        {"ID field beyond the end", Header(2, 1, 24, 2, 0, 0, 200) + pixels, Truncated,
         TgaTruncatedMessage},
        {"run-length data ends early", Header(2, 2, 24, 10) + Bytes{0x81} + Pixel24(1), Truncated,
         TgaTruncatedMessage},
        {"raw packet cut short", Header(4, 1, 24, 10) + Bytes{0x03} + Pixel24(1), Truncated,
         TgaTruncatedMessage},
        {"large picture, little data", Header(3000, 3000, 32, 10) + Bytes{0xFF, 1, 2, 3, 4},
         Truncated, TgaTruncatedMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult read = DecodeTga(c.file.data(), c.file.size());
        EXPECT_EQ(read.Error, c.reason);
        EXPECT_EQ(read.Reason, c.message);
        EXPECT_TRUE(read.Picture.Empty());
    }
}

TEST(TgaSave, WritesAnUncompressedBottomFirstFile) {
    Bitmap picture(2, 1, PixelFormat::Bgr24);
    picture.Row(0)[0] = 0xAB;
    Bytes bytes;
    ASSERT_TRUE(EncodeTga(picture, bytes));
    // Two pixels of three bytes follow the header directly, with no row padding and nothing after
    // them.
    ASSERT_EQ(bytes.size(), 18u + 6u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18), Header(2, 1, 24, 2));
    EXPECT_EQ(bytes[18], 0xAB);
}

TEST(TgaSave, ThirtyTwoBitPicturesRoundTripWithAlpha) {
    const Bitmap picture = testing::PatternPicture(5, 3, PixelFormat::Bgra32);
    Bytes bytes;
    ASSERT_TRUE(EncodeTga(picture, bytes));
    EXPECT_EQ(bytes[16], 32);
    EXPECT_EQ(bytes[17], 0);
    // The three rows differ, so reading them back in another order than they were written would
    // fail here.
    EXPECT_EQ(Load(bytes), picture);
}

} // namespace
} // namespace visagist
