/*
 * Runs the composing functions beside plain bitmap ones and demands equal bytes. ComposeLayers is
 * measured against CompositeLayers, and the region and checker forms against part of a whole
 * composite or a composite over CheckerCanvas. The layers are random from explicit seeds that step
 * on from case to case. The shared case table feeds the first two tests; the others build their
 * own input for clipping, extreme levels and inverted masks.
 */
#include "maker/Compose.h"

#include "imaging/PixelOps.h"
#include "maker/MakerHelpers.h"

#include <gtest/gtest.h>

namespace visagist::maker {
namespace {

using testing::PixelOf;
using testing::RandomGrey;
using testing::RandomLayer;

struct LayerShape {
    int width, height;
    PixelFormat format;
};

// The three shapes are independent, so a foreground or mask can be smaller or larger than the
// background.
struct ComposeCase {
    const char* name;
    LayerShape background, foreground, mask;
};

// Sizes around the four-pixel steps of the fast path, layers of different sizes (padding),
// layers without alpha, and one large enough to be split over two threads.
const ComposeCase kComposeCases[] = {
    {"same size",
     {37, 5, PixelFormat::Bgra32},
     {37, 5, PixelFormat::Bgra32},
     {37, 5, PixelFormat::Bgra32}},
    {"wider foreground",
     {13, 9, PixelFormat::Bgra32},
     {22, 4, PixelFormat::Bgra32},
     {13, 9, PixelFormat::Bgra32}},
    {"small mask",
     {16, 16, PixelFormat::Bgra32},
     {16, 16, PixelFormat::Bgra32},
     {5, 7, PixelFormat::Bgra32}},
    {"large mask",
     {6, 6, PixelFormat::Bgra32},
     {7, 3, PixelFormat::Bgra32},
     {30, 30, PixelFormat::Bgra32}},
    {"without alpha",
     {9, 9, PixelFormat::Bgr24},
     {11, 8, PixelFormat::Bgr24},
     {10, 10, PixelFormat::Bgr24}},
    {"mixed formats",
     {9, 9, PixelFormat::Bgra32},
     {9, 9, PixelFormat::Bgr24},
     {9, 9, PixelFormat::Bgra32}},
    {"split over threads",
     {701, 801, PixelFormat::Bgra32},
     {699, 803, PixelFormat::Bgra32},
     {701, 800, PixelFormat::Bgra32}},
};

// The case's background and foreground, random, from the seeds seed and seed + 1.
std::pair<Bitmap, Bitmap> CaseLayers(const ComposeCase& c, unsigned seed) {
    return {RandomLayer(c.background.width, c.background.height, c.background.format, seed),
            RandomLayer(c.foreground.width, c.foreground.height, c.foreground.format, seed + 1)};
}

TEST(ComposeLayers, GivesTheBytesOfCompositeLayers) {
    unsigned seed = 1;
    for (const ComposeCase& c : kComposeCases) {
        SCOPED_TRACE(c.name);
        const auto [back, fore] = CaseLayers(c, seed);
        // CaseLayers has used seed and seed + 1, so the step of two leaves a fresh one for the
        // mask; each case takes three in all.
        seed += 2;
        Bitmap mask = RandomGrey(c.mask.width, c.mask.height, seed++);
        mask.ConvertPixelFormat(c.mask.format);
        EXPECT_TRUE(ComposeLayers(back, fore, mask) == CompositeLayers(back, fore, mask));
    }
}

// The maker holds its alpha layer at one byte a pixel: composing by it gives the bytes the grey
// picture gives, on the fast path and off it, whole, in parts and over the checker.
TEST(ComposeLayers, AOneByteMaskComposesAsTheGreyPicture) {
    unsigned seed = 60;
    for (const ComposeCase& c : kComposeCases) {
        SCOPED_TRACE(c.name);
        const auto [back, fore] = CaseLayers(c, seed);
        seed += 2;
        const Bitmap grey = RandomGrey(c.mask.width, c.mask.height, seed++);
        const AlphaLayer levels = AlphaLayer::FromAlphaOf(grey);
        EXPECT_TRUE(ComposeLayers(back, fore, levels) == CompositeLayers(back, fore, grey));
        // Starts off the four-pixel step and, being as high as the background but two rows down,
        // runs over its bottom edge: 37 × 5 gives {3, 2, 19, 5}, rows 2 to 6.
        const Rect part{3, 2, c.background.width / 2 + 1, c.background.height};
        EXPECT_TRUE(ComposeRegion(back, fore, levels, part) ==
                    ComposeRegion(back, fore, grey, part));
        for (bool inverted : {false, true}) {
            EXPECT_TRUE(ComposeOverChecker(fore, levels, inverted) ==
                        ComposeOverChecker(fore, grey, inverted));
            // The region form clips to the foreground, so the expected crop is clipped by hand. In
            // the 37 × 5 case the part {3, 2, 19, 5} leaves 19 × 3, as only 5 − 2 rows remain.
            // Source and target sizes are equal, so CropScale does not zoom.
            EXPECT_TRUE(ComposeOverCheckerRegion(fore, levels, inverted, part) ==
                        CropScale(ComposeOverChecker(fore, grey, inverted), part.x, part.y,
                                  std::min(part.width, fore.Width() - part.x),
                                  std::min(part.height, fore.Height() - part.y),
                                  std::min(part.width, fore.Width() - part.x),
                                  std::min(part.height, fore.Height() - part.y),
                                  PixelFormat::Bgra32));
        }
    }
}

TEST(ComposeLayers, ExtremeWeightsAndValues) {
    // Every pair of 0, 1, 127, 128, 254, 255 under every such weight, in one row.
    const int values[] = {0, 1, 127, 128, 254, 255};
    const int n = 6 * 6 * 6;
    Bitmap back(n, 1), fore(n, 1), mask(n, 1);
    int i = 0;
    for (int b : values)
        for (int f : values)
            for (int m : values) {
                // All four bytes of a pixel get the same value, so the weight is the same
                // whichever mask channel is read.
                for (int c = 0; c < 4; ++c) {
                    back.Row(0)[i * 4 + c] = std::uint8_t(b);
                    fore.Row(0)[i * 4 + c] = std::uint8_t(f);
                    mask.Row(0)[i * 4 + c] = std::uint8_t(m);
                }
                ++i;
            }
    const Bitmap composed = ComposeLayers(back, fore, mask);
    EXPECT_TRUE(composed == CompositeLayers(back, fore, mask));
    for (int x = 0; x < n; ++x) {
        const int b = back.Row(0)[x * 4], f = fore.Row(0)[x * 4], m = mask.Row(0)[x * 4];
        // Compared with the single-channel formula as well, not just with the other composite. One
        // colour channel will do, as the inputs hold the same value in all of them.
        ASSERT_EQ(PixelOf(composed, x, 0)[0], BlendChannel(b, f, m)) << b << " " << f << " " << m;
        // The composite's alpha is the mask level itself, not a blend of the layers' alphas.
        ASSERT_EQ(PixelOf(composed, x, 0)[3], m);
    }
}

TEST(ComposeRegion, IsThatPartOfTheWholeComposite) {
    const Bitmap back = RandomLayer(50, 40, PixelFormat::Bgra32, 7);
    const Bitmap fore = RandomLayer(45, 60, PixelFormat::Bgra32, 8);
    const Bitmap mask = RandomGrey(48, 41, 9);
    const Bitmap whole = CompositeLayers(back, fore, mask);
    struct Case {
        Rect region, clipped;
    };
    // The composite spans the larger width and the larger height of back and fore, 50 × 60; the
    // mask's 48 × 41 does not count. So {40, 50, 100, 100} keeps 10 × 10 pixels, and {-10, -4, 20,
    // 30} loses 10 columns and 4 rows.
    const Case cases[] = {{{3, 5, 17, 9}, {3, 5, 17, 9}},
                          {{-10, -4, 20, 30}, {0, 0, 10, 26}},
                          {{40, 50, 100, 100}, {40, 50, 10, 10}},
                          {{0, 0, 50, 60}, {0, 0, 50, 60}}};
    for (const Case& c : cases) {
        const Bitmap part = ComposeRegion(back, fore, mask, c.region);
        ASSERT_EQ(part.Width(), c.clipped.width);
        ASSERT_EQ(part.Height(), c.clipped.height);
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                ASSERT_EQ(PixelOf(part, x, y), PixelOf(whole, c.clipped.x + x, c.clipped.y + y))
                    << x << "," << y;
    }
    // Both regions only touch the composite: this one begins at column 50, one past the last, and
    // the next ends just before column 0.
    EXPECT_TRUE(ComposeRegion(back, fore, mask, {50, 0, 10, 10}).Empty());
    EXPECT_TRUE(ComposeRegion(back, fore, mask, {-20, -20, 20, 100}).Empty());
}

TEST(ComposeOverChecker, GivesTheBytesOfTheCheckerComposite) {
    struct Case {
        const char* name;
        LayerShape layer, mask;
    };
    const Case cases[] = {
        {"same size", {40, 33, PixelFormat::Bgra32}, {40, 33, PixelFormat::Bgra32}},
        {"smaller mask", {40, 33, PixelFormat::Bgra32}, {17, 20, PixelFormat::Bgra32}},
        {"larger mask", {21, 18, PixelFormat::Bgra32}, {50, 50, PixelFormat::Bgra32}},
        {"without alpha", {25, 19, PixelFormat::Bgr24}, {22, 30, PixelFormat::Bgr24}},
        {"split over threads", {700, 500, PixelFormat::Bgra32}, {650, 520, PixelFormat::Bgra32}},
    };
    unsigned seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap layer = RandomLayer(c.layer.width, c.layer.height, c.layer.format, seed++);
        Bitmap mask = RandomGrey(c.mask.width, c.mask.height, seed++);
        mask.ConvertPixelFormat(c.mask.format);
        const Bitmap canvas = CheckerCanvas(layer.Width(), layer.Height());
        EXPECT_TRUE(ComposeOverChecker(layer, mask, false) == CompositeLayers(canvas, layer, mask));
        Bitmap inverted = mask;
        InvertImage(inverted);
        // The order matters: the mask is inverted at its own size and then fitted to the layer, so
        // the pixels SetSize adds to a smaller mask, as from 17 × 20 to 40 × 33, are not inverted.
        inverted.SetSize(layer.Width(), layer.Height());
        EXPECT_TRUE(ComposeOverChecker(layer, mask, true) ==
                    CompositeLayers(canvas, layer, inverted));
    }
}

TEST(CheckerCanvas, RepeatsTheTileFromTheTopLeft) {
    Bitmap tile;
    MakeCheckerTile(tile);
    // Neither side is a multiple of 16, so the last tiles are cut: 37 = 2 × 16 + 5 and 21 = 16 +
    // 5.
    const Bitmap canvas = CheckerCanvas(37, 21);
    ASSERT_EQ(canvas.Width(), 37);
    ASSERT_EQ(canvas.Height(), 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(PixelOf(canvas, x, y), PixelOf(tile, x % 16, y % 16)) << x << "," << y;
    // The loop above would pass with any tile, so two of its pixels are pinned here; their alpha
    // byte is 0.
    EXPECT_EQ(PixelOf(canvas, 0, 0), (std::array<int, 4>{204, 204, 204, 0}));
    EXPECT_EQ(PixelOf(canvas, 8, 0), (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_TRUE(CheckerCanvas(0, 5).Empty());
}

} // namespace
} // namespace visagist::maker
