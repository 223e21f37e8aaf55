#include "imaging/ImageFiles.h"
#include "imaging/reference/ReferenceSet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace visagist {
namespace {

using testing::TempFolder;

// Byte-level BMP writer for the cases the other programs cannot make.
struct BmpBytes {
    std::vector<std::uint8_t> bytes;

    void U8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void U16(unsigned v) { U8(v), U8(v >> 8); }
    void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void Raw(std::initializer_list<unsigned> values) {
        for (unsigned v : values)
            U8(v);
    }
    // File header and 40-byte information header; the palette or masks and pixels follow.
    static BmpBytes Info(int width, int height, int bits, std::uint32_t compression,
                         std::uint32_t colorsUsed, std::uint32_t extraBytes) {
        BmpBytes b;
        b.Raw({'B', 'M'});
        b.U32(0);
        b.U32(0);
        b.U32(14 + 40 + extraBytes);
        b.U32(40);
        b.U32(std::uint32_t(width));
        b.U32(std::uint32_t(height));
        b.U16(1);
        b.U16(unsigned(bits));
        b.U32(compression);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        b.U32(colorsUsed);
        b.U32(0);
        return b;
    }
};

// Palette entry i is the grey level 10 × i, so a decoded pixel shows its index.
BmpBytes GreyPaletteRle8(int width, int height) {
    BmpBytes b = BmpBytes::Info(width, height, 8, 1, 16, 16 * 4);
    for (unsigned i = 0; i < 16; ++i)
        b.Raw({10 * i, 10 * i, 10 * i, 0});
    return b;
}

// Picture row y (top first) as indices of the grey palette above.
std::vector<int> IndexRow(const Bitmap& picture, int y) {
    std::vector<int> row;
    for (int x = 0; x < picture.Width(); ++x)
        row.push_back(picture.Row(y)[3 * x] / 10);
    return row;
}

TEST(BmpWriter, WritesTheHeadersAndPaddedBottomUpRows) {
    TempFolder folder;
    Bitmap picture(3, 2, PixelFormat::Bgr24);
    picture.Row(0)[0] = 0x11; // top-left blue
    picture.Row(1)[0] = 0x22; // bottom-left blue
    ASSERT_TRUE(SaveBmpFile(picture, folder / "a.bmp"));
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(folder / "a.bmp");
    ASSERT_EQ(bytes.size(), 14u + 40u + 2 * 12u); // 9 bytes a row padded to 12
    auto u32 = [&](std::size_t at) {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(2), 14 + 40 + 24);
    EXPECT_EQ(u32(10), 54);
    EXPECT_EQ(u32(14), 40);
    EXPECT_EQ(u32(18), 3);
    EXPECT_EQ(u32(22), 2);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(u32(30), 0); // uncompressed
    EXPECT_EQ(bytes[54], 0x22);
    EXPECT_EQ(bytes[54 + 12], 0x11);

    Bitmap alpha(1, 1, PixelFormat::Bgra32);
    alpha.Row(0)[3] = 0x7F;
    ASSERT_TRUE(SaveBmpFile(alpha, folder / "b.bmp"));
    const std::vector<std::uint8_t> bgra = testing::ReadBytes(folder / "b.bmp");
    ASSERT_EQ(bgra.size(), 14u + 40u + 4u);
    EXPECT_EQ(bgra[28], 32);
    EXPECT_EQ(bgra[57], 0x7F);
}

TEST(BmpWriter, RefusesAnEmptyPictureAndAnUnwritablePath) {
    TempFolder folder;
    EXPECT_FALSE(SaveBmpFile(Bitmap(), folder / "empty.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.bmp"));
    EXPECT_FALSE(SaveBmpFile(Bitmap(2, 2), folder / "missing/folder/a.bmp"));
}

TEST(BmpRle, CodesAreFollowedExactly) {
    // 4 × 3: row 2 (bottom) gets a run cut at the row's end, row 1 an odd absolute run and a
    // delta that skips into row 0; the data then ends without an end-of-picture code.
    BmpBytes b = GreyPaletteRle8(4, 3);
    b.Raw({6, 3});             // a run of 6 on a row of 4: cut there
    b.Raw({0, 0});             // end of line
    b.Raw({0, 3, 1, 2, 4, 0}); // absolute 1 2 4, padded
    b.Raw({0, 2, 1, 1});       // delta: right 1 to x = 4, up 1 to row 0
    b.Raw({1, 5});             // nothing fits at x = 4 on row 0
    const Bitmap picture = DecodeBmp(b.bytes.data(), b.bytes.size()).Picture;
    ASSERT_EQ(picture.Width(), 4);
    ASSERT_EQ(picture.Format(), PixelFormat::Bgr24);
    EXPECT_EQ(IndexRow(picture, 2), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(IndexRow(picture, 1), (std::vector<int>{1, 2, 4, 0}));
    EXPECT_EQ(IndexRow(picture, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(BmpRle, Rle4RowsTopDownAndAnEndCode) {
    BmpBytes b = BmpBytes::Info(5, -2, 4, 2, 16, 16 * 4);
    for (unsigned i = 0; i < 16; ++i)
        b.Raw({10 * i, 10 * i, 10 * i, 0});
    b.Raw({5, 0x9A});                   // 9 A 9 A 9 on the top row (top-down file)
    b.Raw({0, 0});                      // end of line
    b.Raw({0, 5, 0x12, 0x34, 0x50, 0}); // absolute 1 2 3 4 5 in 3 bytes and a pad byte
    b.Raw({0, 1});                      // end of picture
    b.Raw({7, 7});                      // after the end: ignored
    const Bitmap picture = DecodeBmp(b.bytes.data(), b.bytes.size()).Picture;
    ASSERT_EQ(picture.Height(), 2);
    EXPECT_EQ(IndexRow(picture, 0), (std::vector<int>{9, 10, 9, 10, 9}));
    EXPECT_EQ(IndexRow(picture, 1), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(BmpBitfields, ChannelsOfAnyWidthAreWidenedByRepeatingTheirBits) {
    // 16-bit 4-4-4 with the top four bits unused: a 4-bit value v becomes 17 × v.
    BmpBytes b = BmpBytes::Info(2, 1, 16, 3, 0, 12);
    b.U32(0x0F00);
    b.U32(0x00F0);
    b.U32(0x000F);
    b.U16(0xF1A3); // red 1, green A, blue 3
    b.U16(0x0F00); // red F
    const Bitmap picture = DecodeBmp(b.bytes.data(), b.bytes.size()).Picture;
    ASSERT_EQ(picture.Width(), 2);
    const std::uint8_t* p = picture.Row(0);
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0xAA);
    EXPECT_EQ(p[2], 0x11);
    EXPECT_EQ(p[3], 0x00);
    EXPECT_EQ(p[5], 0xFF);
}

TEST(BmpDamaged, FilesThatDoNotHoldTheirPictureGiveTheirReason) {
    auto plain24 = [](int width, int height, std::size_t pixelBytes) {
        BmpBytes b = BmpBytes::Info(width, height, 24, 0, 0, 0);
        b.bytes.resize(b.bytes.size() + pixelBytes, 0x40);
        return b.bytes;
    };
    auto withByte = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const std::vector<std::uint8_t> good = plain24(3, 2, 24);
    ASSERT_TRUE(DecodeBmp(good.data(), good.size()).Ok());

    BmpBytes paletteBeyondEnd = BmpBytes::Info(2, 2, 8, 0, 200, 800);
    paletteBeyondEnd.bytes.resize(paletteBeyondEnd.bytes.size() + 40);
    BmpBytes rleCutShort = GreyPaletteRle8(4, 2);
    rleCutShort.Raw({0, 9, 1, 2}); // an absolute run of 9 with 2 bytes left

    using enum PictureError;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        PictureError reason;
    } cases[] = {
        {"only the signature", {'B', 'M'}, Truncated},
        {"pixel data one byte short", plain24(3, 2, 23), Truncated},
        {"width zero", plain24(0, 2, 24), NotAPicture},
        {"height zero", plain24(3, 0, 24), NotAPicture},
        {"wider than 32768", plain24(32769, 1, 0), TooLarge},
        {"height of -2^31", plain24(3, std::int32_t(0x80000000u), 24), TooLarge},
        {"huge stated size", plain24(30000, 30000, 24), TooLarge},
        {"three bits a pixel", withByte(good, 28, 3), UnsupportedKind},
        {"JPEG compression", withByte(good, 30, 4), UnsupportedKind},
        {"RLE8 on a 24-bit picture", withByte(good, 30, 1), NotAPicture},
        {"header size 30", withByte(good, 14, 30), NotAPicture},
        {"header larger than the file", withByte(good, 15, 0xFF), Truncated},
        {"palette beyond the end", paletteBeyondEnd.bytes, Truncated},
        {"RLE run beyond the data", rleCutShort.bytes, Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult read = DecodeBmp(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(read.Error, c.reason);
        EXPECT_TRUE(read.Picture.Empty());
    }
}

} // namespace
} // namespace visagist
