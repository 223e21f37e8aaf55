// The Bitmap type: construction, SetSize, ConvertPixelFormat and the solid fill.
#include "imaging/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace visagist {
namespace {

// Checks the picture type through its public calls: a test builds a picture, often with a known
// byte pattern, changes it with SetSize, ConvertPixelFormat or FillRect, and compares pixels with
// an untouched copy or with written-out values. Pixels travel as four ints in the order blue,
// green, red, alpha. A 24-bit pixel reads back with alpha -1, a value no byte can have, so a
// comparison also notices a wrong format. The pixel helpers do not check coordinates, so x and y
// must lie inside the picture.
std::array<int, 4> PixelAt(const Bitmap& image, int x, int y) {
    const std::uint8_t* p = image.Row(y) + std::size_t(x) * image.BytesPerPixel();
    return {p[0], p[1], p[2], image.BytesPerPixel() == 4 ? p[3] : -1};
}

// Writes only the channels the format has: for Bgr24 the fourth value is ignored, and callers pass
// 0 there.
void PutPixel(Bitmap& image, int x, int y, std::array<int, 4> bgra) {
    std::uint8_t* p = image.Row(y) + std::size_t(x) * image.BytesPerPixel();
    for (int c = 0; c < image.BytesPerPixel(); ++c)
        p[c] = std::uint8_t(bgra[c]);
}

// A picture whose every byte differs from its neighbours, to see which bytes moved where.
Bitmap Numbered(int width, int height, PixelFormat format) {
    Bitmap image(width, height, format);
    // 251 is prime, so the pattern repeats only after 251 pixels at 3 or 4 bytes each; wrapping at
    // 256 would repeat 4-byte pixels after 64.
    for (std::size_t i = 0; i < image.ByteSize(); ++i)
        image.Bits()[i] = std::uint8_t(i % 251);
    return image;
}

TEST(Bitmap, NewBitmapIsEmptyBgra32) {
    const Bitmap image;
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.Format(), PixelFormat::Bgra32);
    EXPECT_EQ(image.ByteSize(), 0u);
}

TEST(Bitmap, ReusedPictureMemoryIsZeroedOrWhitenedAgain) {
    // Freed picture memory is kept for the next picture of about the same size; what the
    // constructor and SetSize promise must hold for it too. Sizes below, at and above the
    // blocks that are kept, and one on huge pages.
    for (int edge : {100, 128, 300, 1600}) {
        SCOPED_TRACE(edge);
        // Each round's picture dies at the closing brace, so its block, full of 0xAB, can be
        // handed to the next picture. 0xAB is neither 0 nor 0xFF, so any leftover byte lowers the
        // counts below.
        for (int round = 0; round < 2; ++round) {
            Bitmap dirty = Bitmap::Uninitialized(edge, edge);
            std::fill(dirty.Bits(), dirty.Bits() + dirty.ByteSize(), 0xAB);
        }
        const Bitmap zeroed(edge, edge);
        EXPECT_EQ(std::count(zeroed.Bits(), zeroed.Bits() + zeroed.ByteSize(), 0),
                  std::ptrdiff_t(zeroed.ByteSize()));
        {
            // The zeroed picture is still alive and may hold the earlier block, so a new dirty one
            // is made and freed for SetSize to meet.
            Bitmap dirty = Bitmap::Uninitialized(edge, edge);
            std::fill(dirty.Bits(), dirty.Bits() + dirty.ByteSize(), 0xAB);
        }
        Bitmap grown(1, 1);
        grown.SetSize(edge, edge); // added pixels become white
        // The first 4 bytes are the old 1 × 1 pixel, which SetSize keeps; each byte after them was
        // added and must be 0xFF, alpha included.
        EXPECT_EQ(std::count(grown.Bits() + 4, grown.Bits() + grown.ByteSize(), 0xFF),
                  std::ptrdiff_t(grown.ByteSize() - 4));
    }
}

TEST(Bitmap, SizedBitmapIsZeroed) {
    const Bitmap image(5, 3, PixelFormat::Bgr24);
    EXPECT_EQ(image.BytesPerPixel(), 3);
    // Rows are packed without padding: 5 pixels × 3 bytes is 15, and 3 rows make 45.
    EXPECT_EQ(image.Stride(), 15u);
    EXPECT_EQ(image.ByteSize(), 45u);
    for (std::size_t i = 0; i < image.ByteSize(); ++i)
        EXPECT_EQ(image.Bits()[i], 0);
    EXPECT_EQ(Bitmap(5, 3).Stride(), 20u);
}

TEST(Bitmap, ZeroEdgeMeansEmpty) {
    EXPECT_TRUE(Bitmap(0, 7).Empty());
    // One zero edge sets the other to zero too, so no picture of 0 × 7 exists.
    EXPECT_EQ(Bitmap(0, 7).Height(), 0);
    EXPECT_EQ(Bitmap(7, 0).Width(), 0);
}

TEST(Bitmap, RefusesSizesOutOfRange) {
    EXPECT_THROW(Bitmap(-1, 4), std::length_error);
    EXPECT_THROW(Bitmap(4, Bitmap::MaxEdge + 1), std::length_error);
}

TEST(Bitmap, SetSizeKeepsTopLeftAndPadsOpaqueWhite) {
    for (PixelFormat format : {PixelFormat::Bgra32, PixelFormat::Bgr24}) {
        const Bitmap original = Numbered(3, 2, format);
        Bitmap image = original;
        // Kept pixels must stay at their coordinates although rows grow: in Bgra32 the stride goes
        // from 12 to 20, so row 1 moves from byte 12 to byte 20.
        image.SetSize(5, 4);
        ASSERT_EQ(image.Width(), 5);
        ASSERT_EQ(image.Height(), 4);
        EXPECT_EQ(image.Format(), format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                if (x < 3 && y < 2)
                    EXPECT_EQ(PixelAt(image, x, y), PixelAt(original, x, y));
                else if (format == PixelFormat::Bgra32)
                    EXPECT_EQ(PixelAt(image, x, y), (std::array<int, 4>{255, 255, 255, 255}));
                else
                    EXPECT_EQ(PixelAt(image, x, y), (std::array<int, 4>{255, 255, 255, -1}));
            }
    }
}

TEST(Bitmap, SetSizeCutsAtRightAndBottom) {
    const Bitmap original = Numbered(6, 5, PixelFormat::Bgra32);
    Bitmap image = original;
    image.SetSize(2, 3);
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(image, x, y), PixelAt(original, x, y));
}

TEST(Bitmap, SetSizeWidensOneEdgeAndCutsTheOther) {
    const Bitmap original = Numbered(4, 4, PixelFormat::Bgra32);
    Bitmap image = original;
    image.SetSize(6, 2);
    // Pixel 3, 1 is the last one kept by both the old width and the new height; 4, 0 is the first
    // one added.
    EXPECT_EQ(PixelAt(image, 3, 1), PixelAt(original, 3, 1));
    EXPECT_EQ(PixelAt(image, 4, 0), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(Bitmap, SetSizeFromAndToEmpty) {
    Bitmap image;
    image.SetSize(2, 2);
    EXPECT_EQ(PixelAt(image, 1, 1), (std::array<int, 4>{255, 255, 255, 255}));
    image.SetSize(0, 2);
    EXPECT_TRUE(image.Empty());
}

TEST(Bitmap, WideningGivesAlphaZero) {
    Bitmap image(2, 1, PixelFormat::Bgr24);
    PutPixel(image, 0, 0, {10, 20, 30, 0});
    // White is tried as well because SetSize pads with opaque white, while widening must give
    // alpha 0 whatever the colour.
    PutPixel(image, 1, 0, {255, 255, 255, 0});
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    EXPECT_EQ(image.Format(), PixelFormat::Bgra32);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::array<int, 4>{10, 20, 30, 0}));
    EXPECT_EQ(PixelAt(image, 1, 0), (std::array<int, 4>{255, 255, 255, 0}));
}

TEST(Bitmap, NarrowingDropsAlpha) {
    Bitmap image(2, 2);
    PutPixel(image, 1, 1, {1, 2, 3, 200});
    image.ConvertPixelFormat(PixelFormat::Bgr24);
    EXPECT_EQ(image.Format(), PixelFormat::Bgr24);
    EXPECT_EQ(image.ByteSize(), 12u);
    EXPECT_EQ(PixelAt(image, 1, 1), (std::array<int, 4>{1, 2, 3, -1}));
    // The alpha of 200 went with the narrowing, so widening again yields 0 and not the old value.
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    EXPECT_EQ(PixelAt(image, 1, 1), (std::array<int, 4>{1, 2, 3, 0}));
}

// A large picture (a mapped block) narrows in place and gives its last quarter back: every pixel
// keeps its colour, and the picture stays whole when copied and widened again.
TEST(Bitmap, NarrowingALargePictureKeepsEveryColour) {
    const Bitmap original = Numbered(301, 203, PixelFormat::Bgra32);
    Bitmap image = original;
    image.ConvertPixelFormat(PixelFormat::Bgr24);
    ASSERT_EQ(image.ByteSize(), std::size_t(301) * 203 * 3);
    // Copied while still narrow, so the loop can check the 24-bit state after the picture itself
    // has been widened: alpha reads -1 in the copy and 0 in the picture.
    const Bitmap copy = image;
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 301; ++x) {
            std::array<int, 4> expected = PixelAt(original, x, y);
            expected[3] = -1;
            // ASSERT ends the test at the first wrong pixel; EXPECT could report all 61103 of
            // them.
            ASSERT_EQ(PixelAt(copy, x, y), expected) << x << "," << y;
            expected[3] = 0;
            ASSERT_EQ(PixelAt(image, x, y), expected) << x << "," << y;
        }
}

TEST(Bitmap, ConvertingToTheSameFormatChangesNothing) {
    const Bitmap original = Numbered(3, 3, PixelFormat::Bgra32);
    Bitmap image = original;
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    EXPECT_EQ(image, original);
}

TEST(Bitmap, FillRectSetsColourAndClearsAlpha) {
    Bitmap image(4, 4);
    // Sets each alpha byte (3, 7, 11 and so on) to 255 first; on a fresh, zeroed picture the
    // clearing by FillRect could not be seen.
    for (std::size_t i = 3; i < image.ByteSize(); i += 4)
        image.Bits()[i] = 255;
    image.FillRect(1, 1, 2, 2, MakeRgb(10, 20, 30)); // red 10, green 20, blue 30
    EXPECT_EQ(PixelAt(image, 1, 1), (std::array<int, 4>{30, 20, 10, 0}));
    EXPECT_EQ(PixelAt(image, 2, 2), (std::array<int, 4>{30, 20, 10, 0}));
    EXPECT_EQ(PixelAt(image, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 3, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(Bitmap, FillRectIsClippedToThePicture) {
    Bitmap image(3, 3, PixelFormat::Bgr24);
    // Clipping leaves x from 0 to 2 and only y = 2, so row 1 must stay black.
    image.FillRect(-5, 2, 100, 100, MakeRgb(1, 2, 3));
    EXPECT_EQ(PixelAt(image, 0, 2), (std::array<int, 4>{3, 2, 1, -1}));
    EXPECT_EQ(PixelAt(image, 2, 2), (std::array<int, 4>{3, 2, 1, -1}));
    EXPECT_EQ(PixelAt(image, 2, 1), (std::array<int, 4>{0, 0, 0, -1}));
    // 2147483000 + 2000 exceeds the largest int, 2147483647, so a right edge computed in plain int
    // would overflow. This call and the negative width after it must paint nothing.
    image.FillRect(2147483000, 2147483000, 2000, 2000, MakeRgb(9, 9, 9));
    image.FillRect(0, 0, -3, 2, MakeRgb(9, 9, 9));
    EXPECT_EQ(PixelAt(image, 0, 0), (std::array<int, 4>{0, 0, 0, -1}));
}

TEST(Bitmap, ColourHelpersKeepRedInTheLowestByte) {
    // The packed colour has red lowest while pixels in memory start with blue, so a fill has to
    // swap the two.
    EXPECT_EQ(MakeRgb(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(RedOf(0x332211), 0x11);
    EXPECT_EQ(GreenOf(0x332211), 0x22);
    EXPECT_EQ(BlueOf(0x332211), 0x33);
}

} // namespace
} // namespace visagist
