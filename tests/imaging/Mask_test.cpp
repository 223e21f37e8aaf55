// The half-body mask: the built-in rounded-rectangle ramp, mask files, ApplyMask,
// and the rounded-rectangle fill behind them. Expected grey levels are worked out by hand from
// the rule: rectangle i (0..39) has grey round(i·255/39), inset a(i) = i/2 rounded half to
// even, bottom edge 512 − i; a pixel shows the last rectangle that covers it.
#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace visagist {
namespace {

namespace fs = std::filesystem;

// Reads byte 0 of the pixel, which in a grey picture is its level. The step comes from
// BytesPerPixel, so Bgr24 and Bgra32 both work; x and y are not checked here and must lie inside
// the picture.
int Blue(const Bitmap& image, int x, int y) {
    return image.Row(y)[std::size_t(x) * image.BytesPerPixel()];
}

// A folder for one test, deleted with its contents when the object goes out of scope. Construct it
// inside a running test: the name is built from current_test_info(), which is null outside one.
class TempDir {
public:
    TempDir() {
        path_ =
            fs::temp_directory_path() /
            ("visagist-mask-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left under the same name, so a file a
        // test expects to be missing really is. A path that does not exist is no error for
        // remove_all.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    // An empty name yields the folder itself with a trailing separator, which one test uses as a
    // path that exists but is not a file.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A 24-bit BMP written byte by byte (bottom-up rows padded to 4 bytes); grey(x, y) gives the
// level of each pixel.
template <typename GreyOf>
void WriteGreyBmp(const std::string& path, int width, int height, GreyOf grey) {
    // Rounds the row length up to a multiple of 4, as BMP requires: width 3 gives 9 bytes, (9 + 3)
    // & ~3 = 12, so 3 padding bytes follow each row.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = std::uint32_t(stride) * height;
    std::vector<std::uint8_t> bytes;
    // BMP fields are little-endian: put16 writes the low byte first, and put32 the low half first.
    auto put16 = [&](std::uint32_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bytes.push_back('B');
    bytes.push_back('M');
    // The file size counts the 14-byte file header and the 40-byte info header, 54 in all, plus
    // the padded rows. A 3 × 2 picture has 2 · 12 = 24 bytes of rows and a file of 78. The same 54
    // is written below as the offset of the pixel data.
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32(std::uint32_t(width));
    // A positive height declares the rows bottom-up, so the loop below has to start at the last
    // row; writing from row 0 would turn the picture upside down.
    put32(std::uint32_t(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = height - 1; y >= 0; --y) {
        // The same level goes into blue, green and red. It is narrowed to a byte, so grey(x, y)
        // has to stay within 0..255 to arrive unchanged.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bytes.push_back(std::uint8_t(grey(x, y)));
        for (int pad = width * 3; pad < stride; ++pad)
            bytes.push_back(0);
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the caller hands its path on.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The reference picture for the tests below, built afresh on each call so that no test can disturb
// another's copy.
Bitmap BuiltInMask() {
    Bitmap mask;
    MakeDefaultMask(mask, "");
    return mask;
}

TEST(BuiltInMask, IsAGrey360By512Picture) {
    // The size is asserted before any Row access, since the loops index by the fixed 360 × 512.
    // ASSERT in the loop stops at the first bad pixel instead of reporting up to 184,320 of them.
    const Bitmap mask = BuiltInMask();
    ASSERT_EQ(mask.Width(), 360);
    ASSERT_EQ(mask.Height(), 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 360; ++x) {
            // Equal blue, green and red are what allow the later tests to look at the blue byte
            // alone.
            const std::uint8_t* p = mask.Row(y) + std::size_t(x) * mask.BytesPerPixel();
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[0], p[2]);
        }
}

// One hand-computed pixel; why is printed with the coordinates when the comparison fails.
struct Sample {
    int x, y, grey;
    const char* why;
};

TEST(BuiltInMask, SampledPixels) {
    // Take (20, 472), where three rectangles meet. Rectangle 39 starts at column 20 and ends at
    // row 472, so this is its outermost corner pixel and is cut. For rectangle 38 (inset 19, last
    // row 473) it lies one column and one row in, but row 1 starts at column 3: cut again. For
    // rectangle 37 (18.5 rounds to inset 18, last row 474) it lies two in, where row 2 starts at
    // column 2: covered, 37·255/39 = 241.92, so 242.
    const Sample samples[] = {
        {0, 0, 0, "outer corner: cut from rectangles 0 and 1, outside the rest"},
        {180, 256, 255, "centre"},
        {180, 511, 0, "bottom row: only rectangle 0 reaches it, and it is black"},
        {180, 480, 203, "bottom ramp: last cover i = 31, 31·255/39 = 202.69"},
        {180, 473, 248, "i = 38: 248.46"},
        {180, 472, 255, "i = 39 reaches row 472"},
        {180, 0, 7, "top row: rectangles 0 and 1 share inset 0; 255/39 = 6.54"},
        {180, 1, 13, "inset 1 is rectangle 2 only: 13.08"},
        {180, 2, 33, "inset 2 is rectangles 3, 4 and 5: 5·255/39 = 32.69"},
        {180, 3, 39, "inset 3 is rectangle 6: 39.23"},
        {180, 4, 59, "inset 4 is rectangles 7, 8, 9: 58.85"},
        {180, 10, 137, "inset 10 is rectangles 19 to 21: 137.31"},
        {180, 19, 248, "inset 19 is rectangle 38"},
        {180, 20, 255, "inset 20 is rectangle 39"},
        {0, 256, 7, "left column"},
        {2, 256, 33, "left ramp mirrors the top"},
        {19, 256, 248, ""},
        {20, 256, 255, ""},
        {339, 256, 255, "right edge at 360 − a(i), exclusive"},
        {340, 256, 248, ""},
        {357, 256, 33, ""},
        {359, 256, 7, ""},
        // The 15 × 15 corner ellipse, pixel centres inside or on it: counted from a corner,
        // rows 0..4 start at columns 5, 3, 2, 1, 1.
        {0, 4, 0, "corner of rectangles 0/1: column 0 starts at row 5"},
        {0, 5, 7, ""},
        {1, 3, 7, "column 1 starts at row 3"},
        {1, 2, 0, "not in rectangles 0/1, not in rectangle 2's corner"},
        {2, 2, 7, "column 2 starts at row 2"},
        {5, 0, 7, "row 0 starts at column 5"},
        {4, 0, 0, ""},
        {354, 0, 7, "top right corner mirrors the top left"},
        {355, 0, 0, ""},
        {0, 505, 7, "bottom left corner of rectangle 1 (last row 510)"},
        {0, 506, 0, ""},
        {20, 472, 242, "corner of the white area: rectangles 39 and 38 cut, 37 covers"},
        {339, 472, 242, "the same on the right"},
        {21, 471, 248, "cut from rectangle 39's corner, covered by 38's"},
        {22, 470, 255, "rectangle 39: two rows and columns in from its corner"},
    };
    const Bitmap mask = BuiltInMask();
    // EXPECT rather than ASSERT, so one run lists each wrong sample.
    for (const Sample& s : samples)
        EXPECT_EQ(Blue(mask, s.x, s.y), s.grey) << "(" << s.x << ", " << s.y << ") " << s.why;
}

TEST(BuiltInMask, WhiteInsideAndSymmetricLeftToRight) {
    // Columns x and 359 − x mirror each other about the line between 179 and 180, so walking the
    // left half compares the full width.
    const Bitmap mask = BuiltInMask();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 180; ++x)
            ASSERT_EQ(Blue(mask, x, y), Blue(mask, 359 - x, y));
    // The white rectangle 39 spans columns 20..339 and rows 20..472. Going 7 pixels in from each
    // side (20 + 7 = 27, 339 − 7 = 332, 472 − 7 = 465) clears its rounded corners, which cut only
    // the outer 5 rows and columns.
    for (int y = 27; y < 466; ++y)
        for (int x = 27; x < 333; ++x)
            ASSERT_EQ(Blue(mask, x, y), 255) << x << ',' << y;
}

TEST(BuiltInMask, RampsRiseTowardsTheInside) {
    const Bitmap mask = BuiltInMask();
    // Column 180 is far from the corners, so only insets and bottom edges matter here. Equal
    // neighbours are allowed because the middle is flat white.
    for (int y = 1; y <= 256; ++y)
        EXPECT_GE(Blue(mask, 180, y), Blue(mask, 180, y - 1));
    for (int y = 510; y >= 256; --y)
        EXPECT_GE(Blue(mask, 180, y), Blue(mask, 180, y + 1));
    // The bottom ramp is about twice as tall as the top one.
    int topRamp = 0, bottomRamp = 0;
    for (int y = 0; y < 256; ++y)
        topRamp += Blue(mask, 180, y) < 255;
    for (int y = 256; y < 512; ++y)
        bottomRamp += Blue(mask, 180, y) < 255;
    // At the top, insets 0..19 each take one row before rectangle 39 starts at row 20 (19.5 rounds
    // to 20). At the bottom, the edge moves up one row per rectangle, so rectangles 0..38 show in
    // the 39 rows 473..511.
    EXPECT_EQ(topRamp, 20);
    EXPECT_EQ(bottomRamp, 39);
}

// A missing file and a folder are treated alike: neither is a mask file, so the built-in ramp is
// used and not the white fallback of an undecodable file.
TEST(MakeDefaultMask, PathNamingNoFileGivesTheBuiltInMask) {
    TempDir dir;
    Bitmap missing, folder;
    MakeDefaultMask(missing, dir.File("no-such-mask.bmp"));
    MakeDefaultMask(folder, dir.File(""));
    EXPECT_EQ(missing, BuiltInMask());
    EXPECT_EQ(folder, BuiltInMask());
}

// Here the file exists but cannot be read as a picture. The result is white at the full mask size,
// and multiplying by 255/255 leaves a target's colours as they were.
TEST(MakeDefaultMask, UndecodableFileGivesAllWhite) {
    TempDir dir;
    const std::string path = dir.File("broken.bmp");
    std::ofstream(path, std::ios::binary) << "this is not a picture";
    Bitmap mask;
    MakeDefaultMask(mask, path);
    ASSERT_EQ(mask.Width(), 360);
    ASSERT_EQ(mask.Height(), 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 360; ++x)
            ASSERT_EQ(Blue(mask, x, y), 255);
}

TEST(MakeDefaultMask, SmallFileIsPaddedWithWhite) {
    TempDir dir;
    const std::string path = dir.File("small.bmp");
    // The six pixels get six different levels (0, 10, 20 and 100, 110, 120), so a flipped, swapped
    // or scaled picture would show up in the checks.
    WriteGreyBmp(path, 3, 2, [](int x, int y) { return 10 * x + 100 * y; });
    Bitmap mask;
    MakeDefaultMask(mask, path);
    ASSERT_EQ(mask.Width(), 360);
    ASSERT_EQ(mask.Height(), 512);
    EXPECT_EQ(Blue(mask, 0, 0), 0);
    EXPECT_EQ(Blue(mask, 2, 0), 20);
    EXPECT_EQ(Blue(mask, 1, 1), 110);
    // The first column to the right of the file's pixels, then the first row below them, then the
    // far corner: white begins directly at the file's edge.
    EXPECT_EQ(Blue(mask, 3, 0), 255);
    EXPECT_EQ(Blue(mask, 0, 2), 255);
    EXPECT_EQ(Blue(mask, 359, 511), 255);
}

TEST(MakeDefaultMask, LargeFileIsCutAtRightAndBottom) {
    TempDir dir;
    const std::string path = dir.File("large.bmp");
    WriteGreyBmp(path, 400, 520, [](int x, int y) { return (x + y) % 256; });
    Bitmap mask;
    MakeDefaultMask(mask, path);
    ASSERT_EQ(mask.Width(), 360);
    ASSERT_EQ(mask.Height(), 512);
    // The pixel keeps its file coordinates: 870 % 256 = 102. Scaling the file to fit or centring
    // it would put a different level here.
    EXPECT_EQ(Blue(mask, 359, 511), (359 + 511) % 256);
}

// ---- ApplyMask ----

TEST(ApplyMask, MultipliesByTheMaskRounded) {
    TempDir dir;
    const std::string path = dir.File("levels.bmp");
    // Mask level x in column x (0..255); target level y in row y; alpha marks the pixel.
    WriteGreyBmp(path, 256, 256, [](int x, int) { return x; });
    // The target fits inside the 360 × 512 mask and has the size of the file, so the white padding
    // plays no part and each pair of levels occurs exactly once.
    Bitmap target(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = target.Row(y) + 4 * x;
            p[0] = p[1] = p[2] = std::uint8_t(y);
            // Within a row x ^ y differs for each x, so alpha that was multiplied, overwritten or
            // taken from a neighbour would be noticed.
            p[3] = std::uint8_t(x ^ y);
        }
    ApplyMask(target, path);
    for (int y = 0; y < 256; ++y)
        for (int m = 0; m < 256; ++m) {
            const std::uint8_t* p = target.Row(y) + 4 * m;
            const int product = y * m; // result·255 must be within 127 of it: the nearest
            // For level 1 under mask 128 the product is 128: result 1 is off by 127 and passes,
            // while a truncated 0 is off by 128 and fails.
            ASSERT_LE(std::abs(255 * int(p[0]) - product), 127) << y << " under " << m;
            ASSERT_EQ(p[1], p[0]);
            ASSERT_EQ(p[2], p[0]);
            ASSERT_EQ(p[3], m ^ y) << "alpha is left as it was";
        }
    // The worked cases of the mask rule.
    EXPECT_EQ(target.Row(200)[4 * 128], 100);
    EXPECT_EQ(target.Row(200)[4 * 255], 200);
    EXPECT_EQ(target.Row(200)[4 * 0], 0);
}

TEST(ApplyMask, TargetWiderThanTheMaskKeepsItsRightBand) {
    // The mask is 360 wide, so columns 360..511 have no mask level and must keep their value
    // instead of turning black.
    Bitmap target(512, 512);
    for (std::size_t i = 0; i < target.ByteSize(); ++i)
        target.Bits()[i] = 200;
    ApplyMask(target, "");
    EXPECT_EQ(Blue(target, 0, 0), 0);
    EXPECT_EQ(Blue(target, 180, 0), 5); // 200·7/255 = 5.49
    EXPECT_EQ(Blue(target, 180, 256), 200);
    EXPECT_EQ(Blue(target, 180, 480), 159); // 200·203/255 = 159.22
    for (int y = 0; y < 512; ++y)
        for (int x = 360; x < 512; ++x)
            ASSERT_EQ(Blue(target, x, y), 200);
    // The colour of this corner pixel went to 0, but its alpha is still the 200 it was filled
    // with.
    EXPECT_EQ(target.Row(0)[3], 200);
}

TEST(ApplyMask, WhitePictureShowsTheMask) {
    // White under level m gives 255·m/255 = m exactly, so the result has to equal the mask itself.
    // The picture starts as Bgr24, and ApplyMask is expected to widen it to Bgra32 in place.
    Bitmap preview(360, 512, PixelFormat::Bgr24);
    for (std::size_t i = 0; i < preview.ByteSize(); ++i)
        preview.Bits()[i] = 255;
    ApplyMask(preview, "");
    ASSERT_EQ(preview.Format(), PixelFormat::Bgra32);
    const Bitmap mask = BuiltInMask();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 360; ++x)
            ASSERT_EQ(Blue(preview, x, y), Blue(mask, x, y));
}

// An empty target must not be enlarged to the size of the mask.
TEST(ApplyMask, EmptyTargetStaysEmpty) {
    Bitmap target;
    ApplyMask(target, "");
    EXPECT_TRUE(target.Empty());
}

// ---- FillRoundRect ----

TEST(FillRoundRect, CornersOfA15By15Ellipse) {
    Bitmap image(30, 20);
    image.FillRect(0, 0, 30, 20, MakeRgb(0, 0, 0));
    // Right and bottom are exclusive: the rectangle covers columns 2..27 and rows 1..18, leaving a
    // border that must stay black.
    FillRoundRect(image, 2, 1, 28, 19, 15, 15, MakeRgb(9, 9, 9));
    // The circle has centre 7.5 and radius 7.5. In row 0 the pixel centres lie 7 above the middle,
    // leaving √(56.25 − 49) = 2.69 to each side; the first column centre at or beyond 7.5 − 2.69 =
    // 4.81 is 5.5, hence column 5.
    const int firstColumn[] = {5, 3, 2, 1, 1, 0, 0, 0, 0}; // by rows from the top or bottom edge
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 2 && x < 28 && y >= 1 && y < 19;
            if (inside) {
                // Distances to the nearer edge fold the four corners onto one: row 18 and row 1
                // both give 0, and so do columns 27 and 2.
                const int fromEdgeRow = std::min(y - 1, 18 - y);
                const int fromEdgeCol = std::min(x - 2, 27 - x);
                if (fromEdgeRow < 9) inside = fromEdgeCol >= firstColumn[fromEdgeRow];
            }
            ASSERT_EQ(Blue(image, x, y), inside ? 9 : 0) << x << ',' << y;
        }
}

TEST(FillRoundRect, ClipsAndToleratesSmallRectangles) {
    Bitmap image(4, 4);
    // The rectangle reaches far outside the 4 × 4 picture, so only the part inside may be written.
    // Pixel (0, 0) lies 10 rows and columns in from the rectangle's corner.
    FillRoundRect(image, -10, -10, 100, 100, 15, 15, MakeRgb(1, 1, 1));
    EXPECT_EQ(Blue(image, 0, 0), 1); // far from the rectangle's own corners
    // An unclamped 15 × 15 corner would cut away the whole 2 × 2 square; clamped to 2 × 2, its
    // pixel centres lie 0.71 from the middle, within the radius of 1.
    FillRoundRect(image, 1, 1, 3, 3, 15, 15, MakeRgb(2, 2, 2)); // ellipse clamped to 2 × 2
    EXPECT_EQ(Blue(image, 1, 1), 2);
    // Right and bottom lie before left and top. Swapping them would paint pixel (2, 2), which has
    // to keep its 2.
    FillRoundRect(image, 3, 3, 1, 1, 15, 15, MakeRgb(5, 5, 5)); // empty: nothing drawn
    EXPECT_EQ(Blue(image, 2, 2), 2);
}

} // namespace
} // namespace visagist
