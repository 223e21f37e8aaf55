// The area-averaging resampler (StretchSmooth, CropScale): exact values against a plain
// reference, and the properties the maker relies on.
#include "PixelHelpers.h"
#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <vector>

namespace visagist {
namespace {

using namespace testing; // the pixel helpers

// ---- reference: the filter written out pixel by pixel, without the separable machinery ----

struct Tap {
    int index; // rectangle-local source index
    // Share of this source pixel out of the den of its AxisWeights. ReferenceAxis stores a tap
    // only when its weight is above zero.
    std::uint64_t weight;
};

// Weights of one axis, kept as exact integers. For each destination index they add up to den, so
// the two axes can be combined by multiplying their weights and their denominators.
struct AxisWeights {
    std::uint64_t den;
    std::vector<std::vector<Tap>> taps; // per destination index
};

// Shrinking: destination j covers source [j·S/D, (j+1)·S/D), each source pixel weighs by its
// overlap (in units of 1/D pixel, total S). Enlarging: linear interpolation between the two
// source pixels around the centre (2j+1)·S/(2D) − 1/2, clamped to the first and last pixel.
AxisWeights ReferenceAxis(int src, int dest) {
    AxisWeights axis;
    axis.taps.resize(dest);
    if (src >= dest) {
        // One destination pixel is S units of 1/D source pixel long, hence the denominator. For 3
        // → 2 the first output spans 0 to 3: source pixel 0 spans 0 to 2 and weighs 2, source
        // pixel 1 spans 2 to 4 and weighs 1. With equal sizes each output has a single tap of full
        // weight, which is a plain copy.
        axis.den = std::uint64_t(src);
        for (int j = 0; j < dest; ++j)
            for (int i = 0; i < src; ++i) {
                const long long lo = std::max<long long>(1LL * j * src, 1LL * i * dest);
                const long long hi = std::min<long long>(1LL * (j + 1) * src, 1LL * (i + 1) * dest);
                // Source pixels that miss the output or merely touch its edge give hi ≤ lo and
                // must be left out, because a negative overlap would turn into a huge unsigned
                // weight.
                if (hi > lo) axis.taps[j].push_back({i, std::uint64_t(hi - lo)});
            }
    } else {
        // Positions are counted in units of 1/(2D) source pixel, which keeps the half-pixel offset
        // a whole number. For 2 → 4, den is 8 and p runs −2, 2, 6, 10, clamped to 0, 2, 6, 8; p =
        // 2 then gives weights 6 and 2 to source pixels 0 and 1.
        const long long den = 2LL * dest;
        axis.den = std::uint64_t(den);
        for (int j = 0; j < dest; ++j) {
            const long long p =
                std::clamp<long long>((2LL * j + 1) * src - dest, 0, den * (src - 1));
            const int left = int(p / den);
            const long long frac = p % den;
            axis.taps[j].push_back({left, std::uint64_t(den - frac)});
            // At the upper clamp p is a multiple of den, so frac is 0 and no second tap is made;
            // it would point one past the last source pixel. A source of a single pixel ends up
            // here for every output.
            if (frac) axis.taps[j].push_back({left + 1, std::uint64_t(frac)});
        }
    }
    return axis;
}

// Rounds n / den with integers alone, a half going to the even neighbour: 3/2 gives 2 and 5/2
// gives 2 as well. Callers pass a mean of bytes, so the quotient stays within 0 to 255 and the
// cast loses nothing.
std::uint8_t RoundHalfEven(std::uint64_t n, std::uint64_t den) {
    std::uint64_t q = n / den;
    const std::uint64_t twice = 2 * (n % den);
    if (twice > den || (twice == den && q % 2 == 1)) ++q;
    return std::uint8_t(q);
}

// Pixels outside the source picture are white with alpha 0.
Bitmap ReferenceCropScale(const Bitmap& source, int srcX, int srcY, int srcW, int srcH, int destW,
                          int destH) {
    // The axes are worked out separately, so one may shrink while the other enlarges.
    const AxisWeights xs = ReferenceAxis(srcW, destW), ys = ReferenceAxis(srcH, destH);
    Bitmap result(destW, destH, PixelFormat::Bgra32);
    for (int k = 0; k < destH; ++k)
        for (int j = 0; j < destW; ++j) {
            // Each channel is summed over both axes and divided once at the end, so a value is
            // rounded a single time. The sums need 64 bits for the larger cases.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (const Tap& ty : ys.taps[k])
                for (const Tap& tx : xs.taps[j]) {
                    // Widened before the addition, so an origin near the limits of int would not
                    // wrap back into the picture.
                    const long long x = 1LL * srcX + tx.index, y = 1LL * srcY + ty.index;
                    Pixel v{255, 255, 255, 0};
                    if (x >= 0 && y >= 0 && x < source.Width() && y < source.Height()) {
                        v = PixelAt(source, int(x), int(y));
                        // PixelAt gives −1 as the alpha of a picture without an alpha channel.
                        // Counting it as 0 keeps a negative value out of the unsigned sum and
                        // means that a Bgr24 source must yield alpha 0 everywhere.
                        if (v[3] < 0) v[3] = 0;
                    }
                    for (int c = 0; c < 4; ++c)
                        sum[c] += tx.weight * ty.weight * std::uint64_t(v[c]);
                }
            Pixel out;
            for (int c = 0; c < 4; ++c)
                out[c] = RoundHalfEven(sum[c], xs.den * ys.den);
            PutPixel(result, j, k, out);
        }
    return result;
}

// Stops at the first differing pixel. A failed ASSERT leaves only this helper, so the calling test
// goes on with its next case, and the label tells which one failed.
void ExpectSamePixels(const Bitmap& actual, const Bitmap& expected, const std::string& label) {
    ASSERT_EQ(actual.Width(), expected.Width()) << label;
    ASSERT_EQ(actual.Height(), expected.Height()) << label;
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            ASSERT_EQ(PixelAt(actual, x, y), PixelAt(expected, x, y))
                << label << " at " << x << ',' << y;
}

// One resampling job: the size of the picture, the rectangle taken from it, which may reach
// outside, and the size that rectangle is scaled to.
struct ScaleCase {
    int srcWidth, srcHeight;
    int srcX, srcY, srcW, srcH;
    int destW, destH;
};

TEST(CropScale, MatchesTheReferenceFilter) {
    const ScaleCase cases[] = {
        {12, 12, 0, 0, 12, 12, 4, 3},    // integer shrink
        {10, 7, 0, 0, 10, 7, 3, 2},      // fractional shrink
        {5, 4, 0, 0, 5, 4, 13, 11},      // enlarge
        {9, 9, 1, 2, 7, 5, 3, 17},       // shrink one axis, enlarge the other
        {16, 16, 3, 3, 9, 9, 9, 9},      // same size: a plain copy of the rectangle
        {20, 10, -5, -3, 30, 16, 7, 5},  // rectangle around the picture
        {6, 6, 4, 4, 6, 6, 10, 10},      // enlarge across the right and bottom edges
        {40, 30, 35, -20, 20, 25, 9, 8}, // mostly outside
        {1100, 3, 0, 0, 1100, 3, 1, 1},  // long runs of equal weight
        {300, 2, 0, 0, 300, 2, 7, 600},  // many destination rows from few source rows
        {1, 1, 0, 0, 1, 1, 5, 4},        // a single pixel enlarged
        {3, 700, 0, 0, 3, 700, 2, 1},    // long vertical runs
        {37, 41, 2, 5, 33, 31, 33, 31},  // identity of a sub-rectangle
        {64, 48, 0, 0, 64, 48, 24, 37},
        {2, 4507, 0, 0, 2, 4507, 2000, 1}, // sums beyond 32 bits: 255·4000·4507
    };
    unsigned seed = 10;
    for (const ScaleCase& c : cases) {
        for (PixelFormat format : {PixelFormat::Bgra32, PixelFormat::Bgr24}) {
            // Each run passes its own seed, 11 to 40 over the 15 cases and two formats, so a case
            // inserted in the middle changes the pictures of those after it.
            const Bitmap source = RandomPicture(c.srcWidth, c.srcHeight, format, ++seed);
            const Bitmap result = CropScale(source, c.srcX, c.srcY, c.srcW, c.srcH, c.destW,
                                            c.destH, PixelFormat::Bgra32);
            const std::string label = std::to_string(c.srcWidth) + "x" +
                                      std::to_string(c.srcHeight) + " to " +
                                      std::to_string(c.destW) + "x" + std::to_string(c.destH);
            ExpectSamePixels(
                result,
                ReferenceCropScale(source, c.srcX, c.srcY, c.srcW, c.srcH, c.destW, c.destH),
                label);
        }
    }
}

TEST(CropScale, MatchesTheReferenceOnRandomRectangles) {
    std::mt19937 random(77);
    // Every call advances the one shared generator, so the order of the draws below decides the
    // rectangles; adding or moving a draw changes all later rounds.
    auto between = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 60; ++round) {
        const int width = between(1, 30), height = between(1, 30);
        const Bitmap source = RandomPicture(width, height, PixelFormat::Bgra32, round);
        // The origin may lie up to 10 pixels before the picture or exactly at its far edge, and
        // the rectangle may be larger than the picture, so rounds range from fully inside to fully
        // outside.
        const int srcX = between(-10, width), srcY = between(-10, height);
        const int srcW = between(1, 40), srcH = between(1, 40);
        const int destW = between(1, 45), destH = between(1, 45);
        ExpectSamePixels(
            CropScale(source, srcX, srcY, srcW, srcH, destW, destH, PixelFormat::Bgra32),
            ReferenceCropScale(source, srcX, srcY, srcW, srcH, destW, destH),
            "round " + std::to_string(round));
    }
}

// ---- properties ----

TEST(CropScale, ConstantPictureStaysConstant) {
    const Bitmap source = Filled(97, 61, {13, 200, 77, 151});
    // The sizes include one less than, equal to and one more than 97 × 61, around the switch from
    // averaging to interpolation, and pairs that shrink one axis while enlarging the other.
    // Weights that did not add up to the denominator would shift the colour.
    for (auto [w, h] : {std::pair{1, 1},
                        {5, 3},
                        {96, 60},
                        {97, 61},
                        {98, 62},
                        {360, 512},
                        {31, 200},
                        {200, 31}}) {
        const Bitmap result = CropScale(source, 0, 0, 97, 61, w, h, PixelFormat::Bgra32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(PixelAt(result, x, y), (Pixel{13, 200, 77, 151})) << w << 'x' << h;
    }
}

TEST(CropScale, IntegerShrinkIsTheExactBlockMean) {
    const Bitmap source = RandomPicture(24, 24, PixelFormat::Bgra32, 42);
    // Each factor divides 24, so outputs line up with whole blocks and all pixels of a block weigh
    // the same.
    for (auto [fx, fy] : {std::pair{2, 2}, {3, 3}, {4, 4}, {2, 3}, {8, 1}, {24, 24}}) {
        const int w = 24 / fx, h = 24 / fy;
        const Bitmap result = CropScale(source, 0, 0, 24, 24, w, h, PixelFormat::Bgra32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    std::uint64_t sum = 0;
                    for (int by = 0; by < fy; ++by)
                        for (int bx = 0; bx < fx; ++bx)
                            sum += PixelAt(source, x * fx + bx, y * fy + by)[c];
                    // The mean must be rounded once, after both axes. A block with rows 0, 1 and
                    // 1, 1 has mean 0.75 → 1, while rounding each row first gives 0 and 1, then
                    // 0.5 → 0.
                    ASSERT_EQ(PixelAt(result, x, y)[c], RoundHalfEven(sum, fx * fy))
                        << fx << 'x' << fy << " at " << x << ',' << y << " channel " << c;
                }
    }
}

TEST(CropScale, BlockMeanTiesRoundToEven) {
    // 2 × 1 blocks: 0 and 1 average to 0.5 → 0; 1 and 2 to 1.5 → 2; 2 and 3 to 2.5 → 2.
    Bitmap source(6, 1);
    const int values[] = {0, 1, 1, 2, 2, 3};
    for (int x = 0; x < 6; ++x)
        PutPixel(source, x, 0, {values[x], values[x], values[x], 255});
    const Bitmap result = CropScale(source, 0, 0, 6, 1, 3, 1, PixelFormat::Bgra32);
    // Rounding halves up would give 1, 2 and 3, so the first and last outputs are the ones that
    // tell the two rules apart.
    EXPECT_EQ(PixelAt(result, 0, 0)[0], 0);
    EXPECT_EQ(PixelAt(result, 1, 0)[0], 2);
    EXPECT_EQ(PixelAt(result, 2, 0)[0], 2);
}

TEST(CropScale, FractionalShrinkWeighsByCoveredArea) {
    // 3 → 2: the first output covers pixel 0 and half of pixel 1: (2·0 + 90)/3 = 30;
    // the second (90 + 2·255)/3 = 200.
    Bitmap source(3, 1);
    PutPixel(source, 0, 0, {0, 0, 0, 255});
    PutPixel(source, 1, 0, {90, 90, 90, 255});
    PutPixel(source, 2, 0, {255, 255, 255, 255});
    const Bitmap result = CropScale(source, 0, 0, 3, 1, 2, 1, PixelFormat::Bgra32);
    // Both divisions come out exact, so this checks the weights without any influence of rounding.
    EXPECT_EQ(PixelAt(result, 0, 0), (Pixel{30, 30, 30, 255}));
    EXPECT_EQ(PixelAt(result, 1, 0), (Pixel{200, 200, 200, 255}));
}

TEST(CropScale, EnlargeInterpolatesBetweenPixelCentres) {
    // 2 → 4: output centres fall at −1/4, 1/4, 3/4 and 5/4 of the way from source pixel 0
    // to pixel 1: clamped 0, 50, 150, clamped 200.
    Bitmap source(2, 1);
    PutPixel(source, 0, 0, {0, 0, 0, 255});
    PutPixel(source, 1, 0, {200, 200, 200, 255});
    const Bitmap result = CropScale(source, 0, 0, 2, 1, 4, 1, PixelFormat::Bgra32);
    // Without the clamp the line through the two pixels would continue to −50 at the first output
    // and 250 at the last.
    EXPECT_EQ(PixelAt(result, 0, 0)[0], 0);
    EXPECT_EQ(PixelAt(result, 1, 0)[0], 50);
    EXPECT_EQ(PixelAt(result, 2, 0)[0], 150);
    EXPECT_EQ(PixelAt(result, 3, 0)[0], 200);
}

TEST(CropScale, EnlargeIsSmoothAndMonotoneBetweenTwoPixels) {
    // Both rows are equal, so enlarging downwards must not change anything and all seven output
    // rows obey the same limits.
    Bitmap source(2, 2);
    PutPixel(source, 0, 0, {0, 0, 0, 255});
    PutPixel(source, 1, 0, {255, 255, 255, 255});
    PutPixel(source, 0, 1, {0, 0, 0, 255});
    PutPixel(source, 1, 1, {255, 255, 255, 255});
    const Bitmap result = CropScale(source, 0, 0, 2, 2, 40, 7, PixelFormat::Bgra32);
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(PixelAt(result, 0, y)[0], 0);
        EXPECT_EQ(PixelAt(result, 39, y)[0], 255);
        // Counts the rising steps. Outputs 0 to 9 are clamped to 0 and 30 to 39 to 255, and the 20
        // between them lie 12.75 apart, so the exact filter rises 21 times, at x = 10 to 30.
        // Copying the nearest pixel would rise once.
        int distinct = 0;
        for (int x = 1; x < 40; ++x) {
            const int step = PixelAt(result, x, y)[0] - PixelAt(result, x - 1, y)[0];
            EXPECT_GE(step, 0) << x;
            EXPECT_LE(step, 13) << x; // 255 spread over the 20 outputs between the centres
            distinct += step > 0;
        }
        EXPECT_GE(distinct, 18);
    }
}

TEST(CropScale, AlphaIsResampledIndependentlyOfColour) {
    // Colour constant, alpha a checkerboard: colour must stay exactly, alpha averages.
    Bitmap source(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            PutPixel(source, x, y, {10, 20, 30, (x + y) % 2 ? 255 : 0});
    const Bitmap result = CropScale(source, 0, 0, 8, 8, 4, 4, PixelFormat::Bgra32);
    // Each 2 × 2 block holds two alphas of 255 and two of 0: 510/4 = 127.5, which goes to the even
    // 128.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(result, x, y), (Pixel{10, 20, 30, 128}));

    // Alpha constant, colour varying: alpha stays exactly.
    Bitmap varying = RandomPicture(9, 9, PixelFormat::Bgra32, 8);
    SetAlpha(varying, 77);
    const Bitmap scaled = CropScale(varying, 0, 0, 9, 9, 20, 5, PixelFormat::Bgra32);
    // Alpha is byte 3 of each four-byte pixel, so one walk over the whole buffer reaches the alpha
    // of all rows.
    for (std::size_t i = 3; i < scaled.ByteSize(); i += 4)
        ASSERT_EQ(scaled.Bits()[i], 77);
}

TEST(CropScale, ColourMatchesAlphaToGreyResampledAsColour) {
    // By definition: alpha = blue of StretchSmooth(AlphaToGrey(source)), inside the picture.
    const Bitmap source = RandomPicture(31, 17, PixelFormat::Bgra32, 9);
    const Bitmap result = CropScale(source, 2, 1, 27, 15, 11, 40, PixelFormat::Bgra32);
    const Bitmap grey = AlphaToGrey(source);
    Bitmap greyScaled(11, 40, PixelFormat::Bgra32);
    // The rectangle ends at column 29 of 31 and row 16 of 17. It has to stay inside, because
    // outside pixels count as 255 for colour but 0 for alpha and the two results would differ.
    StretchSmooth(greyScaled, 0, 0, 11, 40, grey, 2, 1, 27, 15);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(PixelAt(result, x, y)[3], PixelAt(greyScaled, x, y)[0]);
}

// ---- source rectangles reaching outside the picture: outside is transparent white ----

TEST(CropScale, OutsideThePictureIsTransparentWhite) {
    const Bitmap source = Filled(4, 4, {0, 0, 0, 255});
    const Bitmap far = CropScale(source, 100, -50, 8, 8, 3, 3, PixelFormat::Bgra32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(far, x, y), (Pixel{255, 255, 255, 0}));

    // Left half of the rectangle outside: 8 → 2 puts the outside in output 0 only.
    const Bitmap half = CropScale(source, -4, 0, 8, 4, 2, 1, PixelFormat::Bgra32);
    // Each output covers four source columns, −4 to −1 and 0 to 3, so the picture's edge falls
    // between the outputs and nothing mixes.
    EXPECT_EQ(PixelAt(half, 0, 0), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(PixelAt(half, 1, 0), (Pixel{0, 0, 0, 255}));
}

TEST(CropScale, PixelStraddlingTheEdgeMixesWithTransparentWhite) {
    // Half of the 4 × 4 rectangle outside: colour (255 + v)/2, alpha 255/2 = 127.5 → 128.
    for (auto [v, expected] : {std::pair{0, 128}, {2, 128}, {1, 128}, {255, 255}}) {
        const Bitmap source = Filled(4, 4, {v, v, v, 255});
        // The rectangle spans columns −2 to 1, so 8 of its 16 pixels lie outside. Their white
        // counts fully in the colour although their alpha is 0.
        const Bitmap result = CropScale(source, -2, 0, 4, 4, 1, 1, PixelFormat::Bgra32);
        // (255 + 0)/2 = 127.5 → 128; (255 + 2)/2 = 128.5 → 128; (255 + 1)/2 = 128.
        EXPECT_EQ(PixelAt(result, 0, 0), (Pixel{expected, expected, expected, 128})) << v;
    }
}

TEST(CropScale, ExtremeCoordinatesDoNotOverflow) {
    const Bitmap source = Filled(3, 3, {1, 2, 3, 4});
    for (auto [x, y] :
         {std::pair{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX - 2, 0}, {0, INT_MIN + 1}}) {
        // Origin plus size passes INT_MAX for the large origins, so it cannot be computed in int.
        // In the last two cases one axis does overlap the picture and only the other keeps the
        // rectangle outside.
        const Bitmap result = CropScale(source, x, y, 50, 50, 4, 4, PixelFormat::Bgra32);
        ASSERT_EQ(result.Width(), 4);
        // The last output lies at the far end of the rectangle, where the coordinates are largest.
        EXPECT_EQ(PixelAt(result, 3, 3), (Pixel{255, 255, 255, 0}));
    }
}

TEST(CropScale, DegenerateInputsGiveAnEmptyPicture) {
    const Bitmap source = Filled(3, 3, {1, 2, 3, 4});
    // Refusal is reported by an empty picture alone, so callers have to test Empty() before they
    // use the result.
    EXPECT_TRUE(CropScale(Bitmap(), 0, 0, 3, 3, 2, 2, PixelFormat::Bgra32).Empty());
    EXPECT_TRUE(CropScale(source, 0, 0, 0, 3, 2, 2, PixelFormat::Bgra32).Empty());
    EXPECT_TRUE(CropScale(source, 0, 0, 3, -1, 2, 2, PixelFormat::Bgra32).Empty());
    EXPECT_TRUE(CropScale(source, 0, 0, 3, 3, 0, 2, PixelFormat::Bgra32).Empty());
    EXPECT_TRUE(CropScale(source, 0, 0, 3, 3, 2, -7, PixelFormat::Bgr24).Empty());
    EXPECT_TRUE(CropScale(source, 0, 0, 3, 3, Bitmap::MaxEdge + 1, 2, PixelFormat::Bgra32).Empty());
    // Unlike the origin, which may take extreme values, the size of the source rectangle is
    // limited.
    EXPECT_TRUE(CropScale(source, 0, 0, INT_MAX, 3, 2, 2, PixelFormat::Bgra32).Empty());
}

// ---- StretchSmooth ----

TEST(StretchSmooth, WritesColourOnlyInsideTheDestinationRectangle) {
    // The fill value 9 marks every byte, alpha included, so any write outside the rectangle or to
    // the alpha shows up.
    Bitmap dest(6, 5);
    for (std::size_t i = 0; i < dest.ByteSize(); ++i)
        dest.Bits()[i] = 9;
    // The source alpha of 0 must neither hide the colour nor reach dest.
    const Bitmap source = Filled(4, 4, {100, 110, 120, 0});
    StretchSmooth(dest, 1, 2, 3, 2, source, 0, 0, 4, 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(PixelAt(dest, x, y), (inside ? Pixel{100, 110, 120, 9} : Pixel{9, 9, 9, 9}))
                << x << ',' << y;
        }
}

TEST(StretchSmooth, ClipsTheDestinationRectangleAndKeepsTheFilter) {
    // Drawing 8 → 8 at x = −3 writes the last five columns of the rectangle only.
    const Bitmap source = RandomPicture(8, 8, PixelFormat::Bgra32, 11);
    Bitmap dest(5, 5, PixelFormat::Bgr24);
    // The rectangle covers columns −3 to 4 of dest, so the visible columns 0 to 4 show source
    // columns 3 to 7. Clipping must not squeeze the whole source into the visible part.
    StretchSmooth(dest, -3, -3, 8, 8, source, 0, 0, 8, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const Pixel s = PixelAt(source, x + 3, y + 3);
            // A Bgr24 picture has no alpha, which PixelAt reports as −1.
            EXPECT_EQ(PixelAt(dest, x, y), (Pixel{s[0], s[1], s[2], -1}));
        }
}

TEST(StretchSmooth, OutsideTheSourceIsWhiteAndDegenerateCallsDoNothing) {
    Bitmap dest(2, 2);
    const Bitmap source = Filled(2, 2, {0, 0, 0, 255});
    // The source rectangle starts at column 2, just right of the 2 × 2 picture. The alpha of 0
    // expected below is the one dest had from the start, since only colour is written.
    StretchSmooth(dest, 0, 0, 2, 2, source, 2, 0, 2, 2);
    EXPECT_EQ(PixelAt(dest, 1, 1), (Pixel{255, 255, 255, 0}));
    // Taken after the white draw, while source is black, so a call below that painted source
    // pixels would make the comparison fail.
    const Bitmap before = dest;
    StretchSmooth(dest, 0, 0, 0, 2, source, 0, 0, 2, 2);
    StretchSmooth(dest, 0, 0, 2, 2, source, 0, 0, 2, -2);
    StretchSmooth(dest, 5, 5, 2, 2, source, 0, 0, 2, 2);
    StretchSmooth(dest, 0, 0, 2, 2, Bitmap(), 0, 0, 2, 2);
    EXPECT_EQ(dest, before);
}

} // namespace
} // namespace visagist
