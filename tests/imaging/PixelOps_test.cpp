// Pixel operations: the blend arithmetic, layers, grey pictures and fills.
#include "PixelHelpers.h"
#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace visagist {
namespace {

using namespace testing; // the pixel helpers

// ---- BlendChannel ----

struct BlendCase {
    // w is the weight of y out of 255, and x gets the remaining 255 − w.
    int x, y, w, expected;
};

// Most cases sit just beside a half: a remainder of 127/255 must round down and 128/255 up. Plain
// truncation would fail the first row, and always rounding up the second.
TEST(BlendChannel, RoundingBoundaries) {
    const BlendCase cases[] = {
        {1, 0, 127, 1},                         // 128/255 = 0.502 → 1
        {1, 0, 128, 0},                         // 127/255 = 0.498 → 0
        {0, 255, 128, 128},                     // 128·255/255 = 128
        {0, 255, 127, 127}, {0, 200, 128, 100}, // 25600/255 = 100.39
        {255, 0, 128, 127},                     // 127·255/255
        {100, 200, 1, 100},                     // (254·100 + 200)/255 = 100.39
        {100, 200, 2, 101},                     // (253·100 + 400)/255 = 100.78
        {0, 1, 127, 0},                         // 127/255 = 0.498
        {0, 1, 128, 1},                         // 128/255 = 0.502
        {10, 20, 0, 10},    {10, 20, 255, 20},
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(BlendChannel(c.x, c.y, c.w), c.expected)
            << "x=" << c.x << " y=" << c.y << " w=" << c.w;
}

// The ends must be exact for each pair of bytes, since fully transparent and fully opaque pixels
// depend on it. Dividing by 256 instead of 255 would turn 255 at full weight into 254.
TEST(BlendChannel, WeightZeroGivesXAndFullWeightGivesY) {
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            ASSERT_EQ(BlendChannel(x, y, 0), x);
            ASSERT_EQ(BlendChannel(x, y, 255), y);
        }
}

// The steps 3 and 5 both divide 255, so the sampled x and y still include 0 and 255, while the
// weight takes each of its 256 values.
TEST(BlendChannel, IsTheNearestIntegerEverywhere) {
    // |255·result − N| ≤ 127 means the result is N/255 rounded (255 is odd: no ties).
    for (int x = 0; x < 256; x += 3)
        for (int y = 0; y < 256; y += 5)
            for (int w = 0; w < 256; ++w) {
                const int n = (255 - w) * x + w * y;
                const int result = BlendChannel(x, y, w);
                ASSERT_LE(std::abs(255 * result - n), 127) << x << ' ' << y << ' ' << w;
            }
}

// ---- BlendOverColor ----

TEST(BlendOverColor, BlendsByAlphaAndKeepsAlpha) {
    // Three alphas cover the range: at 0 the given colour replaces the pixel, at 255 the pixel
    // stays, and at 128 they mix. The alpha byte itself is not blended.
    Bitmap image(3, 1);
    PutPixel(image, 0, 0, {10, 20, 30, 0});
    PutPixel(image, 1, 0, {10, 20, 30, 255});
    PutPixel(image, 2, 0, {200, 200, 200, 128});
    BlendOverColor(image, MakeRgb(1, 2, 3)); // red 1, green 2, blue 3
    // MakeRgb takes red first while Pixel lists blue first, so colour (1, 2, 3) reads back as 3,
    // 2, 1.
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{3, 2, 1, 0}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Pixel{10, 20, 30, 255}));
    // Blue (127·3 + 128·200)/255 = 101.89, green (127·2 + 25600)/255 = 101.39,
    // red (127·1 + 25600)/255 = 100.89.
    EXPECT_EQ(PixelAt(image, 2, 0), (Pixel{102, 101, 101, 128}));
}

// The reference returned is the argument itself, changed in place, so a call can be used inside an
// expression. An empty picture is accepted and stays empty.
TEST(BlendOverColor, ReturnsTheSameImage) {
    Bitmap image(1, 1);
    EXPECT_EQ(&BlendOverColor(image, 0), &image);
    Bitmap empty;
    EXPECT_TRUE(BlendOverColor(empty, 0x123456).Empty());
}

// ---- CompositeLayers ----

TEST(CompositeLayers, SamePictureTwiceKeepsColoursAndTakesMaskAsAlpha) {
    // Blending a value with itself gives ((255 − w)·x + w·x)/255 = x at any weight, so the colours
    // must survive a random mask exactly, and only alpha shows what the mask held.
    const Bitmap picture = RandomPicture(37, 23, PixelFormat::Bgra32, 1);
    Bitmap mask = RandomPicture(37, 23, PixelFormat::Bgra32, 2);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const int m = PixelAt(mask, x, y)[0];
            // Alpha is set to 255 − m, which can never equal m because 255 is odd. Code that took
            // the weight from the mask's alpha instead of its blue would fail at each pixel.
            PutPixel(mask, x, y, {m, m, m, 255 - m});
        }
    const Bitmap result = CompositeLayers(picture, picture, mask);
    ASSERT_EQ(result.Width(), 37);
    ASSERT_EQ(result.Height(), 23);
    EXPECT_EQ(result.Format(), PixelFormat::Bgra32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const Pixel p = PixelAt(picture, x, y);
            ASSERT_EQ(PixelAt(result, x, y), (Pixel{p[0], p[1], p[2], PixelAt(mask, x, y)[0]}));
        }
}

TEST(CompositeLayers, BlendsBackgroundAndForegroundByMaskBlue) {
    // The layer alphas 7 and 9 appear nowhere in the expected pixels: the result's alpha comes
    // from the mask alone.
    const Bitmap background = Filled(2, 1, {0, 100, 255, 7});
    const Bitmap foreground = Filled(2, 1, {255, 0, 55, 9});
    Bitmap mask(2, 1);
    PutPixel(mask, 0, 0, {128, 0, 0, 0}); // only blue is read
    PutPixel(mask, 1, 0, {0, 255, 255, 255});
    const Bitmap result = CompositeLayers(background, foreground, mask);
    // BlendChannel(0,255,128) = 128; (127·100 + 127)/255 = 50; (127·255 + 128·55 + 127)/255 = 155.
    EXPECT_EQ(PixelAt(result, 0, 0), (Pixel{128, 50, 155, 128}));
    // Mask blue is 0 here, so the background shows unchanged although the mask's green, red and
    // alpha are 255.
    EXPECT_EQ(PixelAt(result, 1, 0), (Pixel{0, 100, 255, 0}));
}

// Beyond its own edge the mask counts as 0, so the background shows there with alpha 0. The layers
// are padded differently, with white.
TEST(CompositeLayers, MaskSmallerThanLayersShowsBackgroundTransparentOutside) {
    const Bitmap background = Filled(5, 4, {10, 20, 30, 255});
    const Bitmap foreground = Filled(5, 4, {200, 210, 220, 255});
    const Bitmap mask = Filled(2, 3, {255, 255, 255, 255});
    const Bitmap result = CompositeLayers(background, foreground, mask);
    ASSERT_EQ(result.Width(), 5);
    ASSERT_EQ(result.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            if (x < 2 && y < 3)
                EXPECT_EQ(PixelAt(result, x, y), (Pixel{200, 210, 220, 255}));
            else
                EXPECT_EQ(PixelAt(result, x, y), (Pixel{10, 20, 30, 0}));
        }
}

TEST(CompositeLayers, LayersOfDifferentSizesArePaddedWithWhite) {
    // The result takes the larger width and the larger height, 4 × 5, a size neither layer has.
    // Each layer therefore needs padding on a different side.
    const Bitmap background = Filled(4, 2, {1, 2, 3, 4}); // wide and short
    const Bitmap foreground = Filled(2, 5, {5, 6, 7, 8}); // narrow and tall
    const Bitmap showBackground;                          // empty mask: 0 everywhere
    const Bitmap showForeground = Filled(4, 5, {255, 255, 255, 255});

    // With weight 0 only the background shows. Its two rows end at row 1, so rows 2 to 4 are
    // white, yet their alpha is still the mask's 0.
    const Bitmap back = CompositeLayers(background, foreground, showBackground);
    ASSERT_EQ(back.Width(), 4);
    ASSERT_EQ(back.Height(), 5);
    EXPECT_EQ(PixelAt(back, 3, 1), (Pixel{1, 2, 3, 0}));
    EXPECT_EQ(PixelAt(back, 0, 2), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(PixelAt(back, 3, 4), (Pixel{255, 255, 255, 0}));

    // With weight 255 only the foreground shows. It is two columns wide, so column 2 is already
    // padding even where the background has pixels.
    const Bitmap fore = CompositeLayers(background, foreground, showForeground);
    ASSERT_EQ(fore.Width(), 4);
    ASSERT_EQ(fore.Height(), 5);
    EXPECT_EQ(PixelAt(fore, 1, 4), (Pixel{5, 6, 7, 255}));
    EXPECT_EQ(PixelAt(fore, 2, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(fore, 3, 4), (Pixel{255, 255, 255, 255}));
}

// The mask has no say in the result's size: only its top left 2 × 2 part is used.
TEST(CompositeLayers, MaskLargerThanLayersIsCut) {
    const Bitmap picture = Filled(2, 2, {9, 9, 9, 9});
    const Bitmap mask = Filled(6, 6, {77, 77, 77, 77});
    const Bitmap result = CompositeLayers(picture, picture, mask);
    EXPECT_EQ(result.Width(), 2);
    EXPECT_EQ(result.Height(), 2);
    EXPECT_EQ(PixelAt(result, 1, 1), (Pixel{9, 9, 9, 77}));
}

TEST(CompositeLayers, AcceptsBgr24Layers) {
    const Bitmap background = Filled(2, 2, {1, 2, 3, 0}, PixelFormat::Bgr24);
    const Bitmap foreground = Filled(3, 1, {40, 50, 60, 0}, PixelFormat::Bgr24);
    // Only blue is set, which is enough for full weight. The result is 3 × 2 because the width
    // comes from the foreground and the height from the background.
    const Bitmap mask = Filled(3, 2, {255, 0, 0, 0}, PixelFormat::Bgr24);
    const Bitmap result = CompositeLayers(background, foreground, mask);
    ASSERT_EQ(result.Width(), 3);
    ASSERT_EQ(result.Height(), 2);
    EXPECT_EQ(PixelAt(result, 2, 0), (Pixel{40, 50, 60, 255}));
    EXPECT_EQ(PixelAt(result, 0, 1), (Pixel{255, 255, 255, 255})); // foreground padding
}

// The copies are taken before the call and compared after it, so writing into a layer or the mask,
// for example while padding, would be caught. Three empty pictures give an empty result.
TEST(CompositeLayers, LeavesInputsUnchangedAndHandlesEmpty) {
    const Bitmap picture = RandomPicture(4, 4, PixelFormat::Bgra32, 3);
    const Bitmap copy = picture;
    const Bitmap mask = RandomPicture(3, 3, PixelFormat::Bgr24, 4);
    const Bitmap maskCopy = mask;
    CompositeLayers(picture, picture, mask);
    EXPECT_EQ(picture, copy);
    EXPECT_EQ(mask, maskCopy);
    EXPECT_TRUE(CompositeLayers(Bitmap(), Bitmap(), Bitmap()).Empty());
}

// ---- grey pictures, inversion, alpha ----

TEST(GreyFromColor, WeighsBlueGreenRed) {
    struct {
        Pixel in;
        int grey;
    } const cases[] = {
        {{0, 0, 255, 255}, 76},                       // red: 30·255/100 = 76.5, truncated
        {{0, 255, 0, 255}, 150},                      // green: 59·255/100 = 150.45
        {{255, 0, 0, 255}, 28},                       // blue: 11·255/100 = 28.05
        {{255, 255, 255, 0}, 255},                    // white
        {{0, 0, 0, 255}, 0},                          // black
        {{100, 100, 100, 9}, 100}, {{1, 1, 2, 0}, 1}, // (11 + 59 + 60)/100 = 1.3
    };
    Bitmap image(std::size(cases), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        PutPixel(image, int(i), 0, cases[i].in);
    const Bitmap copy = image;
    const Bitmap grey = GreyFromColor(image);
    EXPECT_EQ(image, copy);
    ASSERT_EQ(grey.Format(), PixelFormat::Bgra32);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int g = cases[i].grey;
        // The level goes into alpha as well, replacing the input's: the white pixel comes in with
        // alpha 0 and leaves with 255.
        EXPECT_EQ(PixelAt(grey, int(i), 0), (Pixel{g, g, g, g})) << "case " << i;
    }
}

// Three-byte input needs its own pixel step, while the output is Bgra32 as before.
TEST(GreyFromColor, ReadsBgr24) {
    const Bitmap image = Filled(2, 2, {0, 255, 0, 0}, PixelFormat::Bgr24);
    const Bitmap grey = GreyFromColor(image);
    ASSERT_EQ(grey.Format(), PixelFormat::Bgra32);
    EXPECT_EQ(PixelAt(grey, 1, 1), (Pixel{150, 150, 150, 150}));
}

TEST(AlphaToGrey, CopiesAlphaIntoEveryByte) {
    Bitmap image(2, 1);
    PutPixel(image, 0, 0, {1, 2, 3, 77});
    PutPixel(image, 1, 0, {255, 255, 255, 0});
    const Bitmap grey = AlphaToGrey(image);
    EXPECT_EQ(PixelAt(grey, 0, 0), (Pixel{77, 77, 77, 77}));
    EXPECT_EQ(PixelAt(grey, 1, 0), (Pixel{0, 0, 0, 0}));
    // The source is read only; the grey picture is a separate one.
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{1, 2, 3, 77}));
}

// A picture without alpha reads as alpha 0 throughout, so its grey version is black and not white.
TEST(AlphaToGrey, Bgr24GivesBlack) {
    const Bitmap grey = AlphaToGrey(Filled(3, 2, {200, 200, 200, 0}, PixelFormat::Bgr24));
    ASSERT_EQ(grey.Format(), PixelFormat::Bgra32);
    ASSERT_EQ(grey.Width(), 3);
    for (std::size_t i = 0; i < grey.ByteSize(); ++i)
        EXPECT_EQ(grey.Bits()[i], 0);
}

// Alpha is inverted like the colours, in place. For Bgr24 the order shows: widening adds alpha 0
// first, and inverting then makes it 255.
TEST(InvertImage, InvertsEveryByteAndWidens) {
    Bitmap image(1, 1);
    PutPixel(image, 0, 0, {0, 1, 128, 255});
    InvertImage(image);
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{255, 254, 127, 0}));

    Bitmap narrow = Filled(1, 1, {10, 20, 30, 0}, PixelFormat::Bgr24);
    InvertImage(narrow);
    ASSERT_EQ(narrow.Format(), PixelFormat::Bgra32);
    EXPECT_EQ(PixelAt(narrow, 0, 0), (Pixel{245, 235, 225, 255})); // widened alpha 0, inverted
}

// Colours pass through the widening untouched; only alpha takes the new value.
TEST(SetAlpha, SetsEveryAlphaAndWidens) {
    Bitmap image = Filled(2, 2, {1, 2, 3, 0}, PixelFormat::Bgr24);
    SetAlpha(image, 200);
    ASSERT_EQ(image.Format(), PixelFormat::Bgra32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(image, x, y), (Pixel{1, 2, 3, 200}));
}

// ---- solid pictures ----

TEST(MakeSolidImage, IsTheColourWithAlphaZero) {
    // The colour is given red first and stored blue first, so (10, 20, 30) reads back as 30, 20,
    // 10.
    const Bitmap image = MakeSolidImage(3, 2, MakeRgb(10, 20, 30));
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    ASSERT_EQ(image.Format(), PixelFormat::Bgra32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(image, x, y), (Pixel{30, 20, 10, 0}));
}

// This works because a solid picture has alpha 0: BlendOverColor then gives the picture's own
// colour no weight, and the black disappears completely.
TEST(MakeSolidImage, BlackPlaceholderShowsOnlyTheBackgroundWhenBlended) {
    Bitmap image = MakeSolidImage(32, 32, MakeRgb(0, 0, 0));
    BlendOverColor(image, MakeRgb(0x12, 0x34, 0x56));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(PixelAt(image, x, y), (Pixel{0x56, 0x34, 0x12, 0}));
}

// A zero side, a negative side and one just past MaxEdge give an empty picture, so callers have to
// check Empty() before touching pixels.
TEST(MakeSolidImage, DegenerateSizesGiveAnEmptyPicture) {
    EXPECT_TRUE(MakeSolidImage(0, 5, 0).Empty());
    EXPECT_TRUE(MakeSolidImage(5, -1, 0).Empty());
    EXPECT_TRUE(MakeSolidImage(Bitmap::MaxEdge + 1, 1, 0).Empty());
}

TEST(MakeCheckerTile, WhiteWithTwoLightGreySquares) {
    // The 3 × 3 size is deliberately different from 16 × 16: MakeCheckerTile replaces whatever
    // picture it is given.
    Bitmap tile(3, 3);
    MakeCheckerTile(tile);
    ASSERT_EQ(tile.Width(), 16);
    ASSERT_EQ(tile.Height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The two tests agree in the top left and bottom right 8 × 8 squares, which are grey
            // 204; the other two are white.
            const int level = ((x < 8) == (y < 8)) ? 204 : 255;
            ASSERT_EQ(PixelAt(tile, x, y), (Pixel{level, level, level, 0})) << x << ',' << y;
        }
}

// ---- CropScale basics (the resampler itself: Resample_test.cpp) ----

TEST(CropScale, Bgr24HasNoAlpha) {
    // In a uniform source, averaging cannot change the colours, so the check is about the format:
    // the source's alpha 4 is dropped, and PixelAt reports −1.
    const Bitmap source = Filled(8, 8, {1, 2, 3, 4});
    const Bitmap result = CropScale(source, 0, 0, 8, 8, 4, 4, PixelFormat::Bgr24);
    ASSERT_EQ(result.Format(), PixelFormat::Bgr24);
    ASSERT_EQ(result.Width(), 4);
    ASSERT_EQ(result.Height(), 4);
    EXPECT_EQ(PixelAt(result, 3, 3), (Pixel{1, 2, 3, -1}));
}

TEST(CropScale, OpaqueSourceGivesOpaqueResult) {
    Bitmap source = RandomPicture(50, 40, PixelFormat::Bgra32, 5);
    SetAlpha(source, 255);
    const Bitmap copy = source;
    // The first element names std::pair so that the list's type can be deduced from it; the bare
    // braces after it convert to that type. The sizes run from strong enlargement, 360 × 512, down
    // to 7 × 3.
    for (auto [w, h] : {std::pair{360, 512}, {90, 128}, {48, 60}, {32, 32}, {7, 3}}) {
        const Bitmap result = CropScale(source, 3, 2, 40, 30, w, h, PixelFormat::Bgra32);
        ASSERT_EQ(result.Width(), w);
        ASSERT_EQ(result.Height(), h);
        ASSERT_EQ(result.Format(), PixelFormat::Bgra32);
        // Alpha is byte 3 of each four. Filter weights that fell slightly short of one in total
        // would leave some of these at 254.
        for (std::size_t i = 3; i < result.ByteSize(); i += 4)
            ASSERT_EQ(result.Bits()[i], 255);
    }
    EXPECT_EQ(source, copy);
}

// The missing alpha becomes 0, not 255, so callers wanting an opaque result need SetAlpha. The
// colours still come through, which rules out weighting them by alpha.
TEST(CropScale, Bgr24SourceReadsAsTransparent) {
    const Bitmap source = Filled(4, 4, {9, 8, 7, 0}, PixelFormat::Bgr24);
    const Bitmap result = CropScale(source, 0, 0, 4, 4, 2, 2, PixelFormat::Bgra32);
    EXPECT_EQ(PixelAt(result, 1, 1), (Pixel{9, 8, 7, 0}));
}

} // namespace
} // namespace visagist
