/*
 * Blends two pictures by a mask, or one picture over a checker pattern, into Bgra32 pictures whose
 * alpha byte is the mask level used. The whole-picture calls are region calls with full bounds. A
 * region is clipped first, then SplitRows hands out bands of rows; a band writes only its own
 * output rows, so two threads need no lock. Pixels are worked out in composite coordinates, so a
 * region gives the same bytes as that part of the whole. Where SSE2 is built in, ComposeRows uses
 * it for groups of four pixels and leaves the rest of the row to the scalar loop, so both must
 * round alike.
 */
#include "maker/Compose.h"

#include "imaging/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace visagist::maker {
namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t ParallelPixels = 256 * 1024;

// The colour read for a layer beyond its right or bottom edge.
constexpr std::uint8_t White[4] = {255, 255, 255, 255};

// BlendChannel(x, y, w): ((255 − w)·x + w·y + 127) div 255; the sum fits 16 bits.
inline std::uint8_t Blend(unsigned x, unsigned y, unsigned w) {
    // Adding 127 rounds to the nearest value. With x = 100, y = 200, w = 128: 12700 + 25600 + 127
    // = 38427, and 38427 / 255 gives 150. Weight 0 returns x exactly and 255 returns y.
    return std::uint8_t(((255 - w) * x + w * y + 127) / 255);
}

#ifdef __SSE2__
// Four pixels at once, both layers Bgra32 and inside; levels: each pixel's level in the low byte
// of its 32 bits. Division by 255 of a 16-bit value v is (v · 0x8081) >> 23, exact for every v
// below 65536.
inline void BlendFourPixels(const std::uint8_t* back, const std::uint8_t* fore, __m128i levels,
                            std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fore));
    // This spreading works only because the upper three bytes of each lane are 0.
    __m128i m = _mm_or_si128(levels, _mm_slli_epi32(levels, 8));
    m = _mm_or_si128(m, _mm_slli_epi32(m, 16)); // the level in all four bytes of a pixel
    const __m128i c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127);
    const __m128i magic = _mm_set1_epi16(short(0x8081));
    // Blends eight channels, two pixels, in 16-bit lanes. The sum is at most 255 · 255 + 127 =
    // 65152, so the lanes do not wrap as long as they are read as unsigned.
    auto half = [&](__m128i b16, __m128i f16, __m128i m16) {
        __m128i n = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, m16), b16),
                                  _mm_mullo_epi16(m16, f16));
        n = _mm_add_epi16(n, c127);
        // mulhi keeps the product's upper 16 bits, a shift by 16, and 7 more make 23. For 38427
        // that is 19289, then 150, as in Blend.
        return _mm_srli_epi16(_mm_mulhi_epu16(n, magic), 7);
    };
    const __m128i lo =
        half(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(m, zero));
    const __m128i hi =
        half(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(m, zero));
    const __m128i colour = _mm_packus_epi16(lo, hi);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    // The blended fourth byte is thrown away and the level put in its place, which is why
    // FourBytesEach may leave that byte undefined.
    const __m128i result =
        _mm_or_si128(_mm_andnot_si128(alphaBytes, colour), _mm_and_si128(alphaBytes, m));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

// Pixels the fast path takes at a time from a layer of three bytes a pixel.
constexpr int WidenedPixels = 256;

// count pixels of a row from x at four bytes each (the fourth byte any value): the row itself
// for a Bgra32 layer, else widened into buffer.
inline const std::uint8_t* FourBytesEach(const std::uint8_t* row, int bytesPerPixel, int x,
                                         int count, std::uint8_t* buffer) {
    if (bytesPerPixel == 4) return row + std::size_t(x) * 4;
    const std::uint8_t* in = row + std::size_t(x) * 3;
    for (int i = 0; i + 1 < count; ++i) // four bytes read: the next pixel's first is in the row
        std::memcpy(buffer + std::size_t(i) * 4, in + std::size_t(i) * 3, 4);
    // The last pixel copies three bytes, since a fourth could lie past the end of the row. count
    // must be at least 1.
    std::memcpy(buffer + std::size_t(count - 1) * 4, in + std::size_t(count - 1) * 3, 3);
    return buffer;
}

// The levels of four pixels of a mask row, one to a 32-bit lane.
inline __m128i FourLevels(const std::uint8_t* mask, int bytesPerPixel) {
    if (bytesPerPixel == 4)
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)),
                             _mm_set1_epi32(0xFF));
    int packed;
    // Four one-byte levels are read together, then interleaved with zeros twice, from bytes to 16
    // bits to 32, so each lands in the low byte of its own lane.
    std::memcpy(&packed, mask, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero);
}
#endif

// A view of one picture that must not outlive it. Below the bottom, Row gives null and End then
// gives 0, so tests of x against the end keep the null row from being read. Row checks only the
// lower edge; y must not be negative.
struct Layer {
    const Bitmap& picture;
    int bpp;
    const std::uint8_t* Row(int y) const { return y < picture.Height() ? picture.Row(y) : nullptr; }
    int End(const std::uint8_t* row) const { return row ? picture.Width() : 0; }
};

// Output rows [top, bottom) of the region, x in [left, right) of the composite.
void ComposeRows(const Layer& back, const Layer& fore, const MaskRows& mask, Bitmap& out, int left,
                 int right, int regionTop, int top, int bottom) {
    const int maskBpp = mask.bytesPerPixel;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* backRow = back.Row(y);
        const std::uint8_t* foreRow = fore.Row(y);
        const std::uint8_t* maskRow = y < mask.height ? mask.Row(y) : nullptr;
        const int backEnd = back.End(backRow), foreEnd = fore.End(foreRow);
        const int maskEnd = maskRow ? mask.width : 0;
        std::uint8_t* o = out.Row(y - regionTop);
        int x = left;
#ifdef __SSE2__
        // FourLevels reads masks of one or four bytes a pixel; with three, the whole row goes to
        // the scalar loop.
        if (maskBpp == 4 || maskBpp == 1) {
            // The fast path needs both layers and the mask present. With ends at 100, 90 and 95
            // and x from 0 to 100, it does pixels 0 to 87 and the scalar loop 88 to 99.
            const int fastEnd = std::min({backEnd, foreEnd, maskEnd, right});
            alignas(16) std::uint8_t backWide[WidenedPixels * 4], foreWide[WidenedPixels * 4];
            while (x + 4 <= fastEnd) {
                // Rounded down to a multiple of four and capped at what the buffers hold. The loop
                // condition makes it at least 4, so x moves on at each turn.
                const int count = std::min(WidenedPixels, (fastEnd - x) & ~3);
                const std::uint8_t* b = FourBytesEach(backRow, back.bpp, x, count, backWide);
                const std::uint8_t* f = FourBytesEach(foreRow, fore.bpp, x, count, foreWide);
                for (int i = 0; i < count; i += 4, o += 16)
                    BlendFourPixels(b + std::size_t(i) * 4, f + std::size_t(i) * 4,
                                    FourLevels(maskRow + std::size_t(x + i) * maskBpp, maskBpp), o);
                x += count;
            }
        }
#endif
        // Carries on from the x and o the fast path left, or does the whole row when that path did
        // not run.
        for (; x < right; ++x, o += 4) {
            const std::uint8_t* b = x < backEnd ? backRow + std::size_t(x) * back.bpp : White;
            const std::uint8_t* f = x < foreEnd ? foreRow + std::size_t(x) * fore.bpp : White;
            // Beyond the mask the level is 0: the background shows, or white where it has ended
            // too, with alpha 0.
            const unsigned m = x < maskEnd ? maskRow[std::size_t(x) * maskBpp] : 0;
            o[0] = Blend(b[0], f[0], m);
            o[1] = Blend(b[1], f[1], m);
            o[2] = Blend(b[2], f[2], m);
            o[3] = std::uint8_t(m);
        }
    }
}

// Runs rows(top, bottom) over [0, height), split in two halves on two threads when it pays.
template <typename Rows> void SplitRows(int height, std::int64_t pixels, Rows rows) {
    // hardware_concurrency may return 0 when the count is unknown; that also means one thread.
    if (pixels < ParallelPixels || std::thread::hardware_concurrency() < 2) {
        rows(0, height);
        return;
    }
    // With an odd height the helper takes the extra row: 5 rows split into 2 and 3.
    const int middle = height / 2;
    std::thread helper([&] { rows(middle, height); });
    rows(0, middle);
    // The helper uses rows, height and middle by reference, so it must end before this function
    // returns.
    helper.join();
}

} // namespace

Rect ComposedBounds(const Bitmap& background, const Bitmap& foreground) {
    // The mask has no say in the extent: a larger one is cut off, and a smaller one counts as 0
    // beyond its edge.
    return {0, 0, std::max(background.Width(), foreground.Width()),
            std::max(background.Height(), foreground.Height())};
}

Bitmap ComposeLayers(const Bitmap& background, const Bitmap& foreground, MaskRows mask) {
    return ComposeRegion(background, foreground, mask, ComposedBounds(background, foreground));
}

Bitmap ComposeRegion(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                     Rect region) {
    // Clipping also rules out negative coordinates, which the row lookups in ComposeRows do not
    // check.
    const Rect clipped = region.Intersected(ComposedBounds(background, foreground));
    if (clipped.Empty()) return Bitmap();
    // Starting uninitialized is fine because ComposeRows writes all four bytes of each pixel in
    // the clipped region.
    Bitmap out = Bitmap::Uninitialized(clipped.width, clipped.height, PixelFormat::Bgra32);
    const Layer back{background, background.BytesPerPixel()};
    const Layer fore{foreground, foreground.BytesPerPixel()};
    // Widened before multiplying, so the pixel count cannot overflow an int.
    SplitRows(clipped.height, std::int64_t(clipped.width) * clipped.height,
              [&](int top, int bottom) {
                  ComposeRows(back, fore, mask, out, clipped.x, clipped.x + clipped.width,
                              clipped.y, clipped.y + top, clipped.y + bottom);
              });
    return out;
}

Bitmap ComposeOverChecker(const Bitmap& layer, MaskRows mask, bool inverted) {
    return ComposeOverCheckerRegion(layer, mask, inverted, {0, 0, layer.Width(), layer.Height()});
}

Bitmap ComposeOverCheckerRegion(const Bitmap& layer, MaskRows mask, bool inverted, Rect region) {
    // Bounded by the layer alone, so layer.Row needs no check below; only the mask can end early.
    const Rect clipped = region.Intersected({0, 0, layer.Width(), layer.Height()});
    if (clipped.Empty()) return Bitmap();
    Bitmap out = Bitmap::Uninitialized(clipped.width, clipped.height, PixelFormat::Bgra32);
    const int bpp = layer.BytesPerPixel(), maskBpp = mask.bytesPerPixel;
    // Beyond the mask, mask' is 0 (padded by CompositeLayers) or, inverted, 255 (padded white).
    const unsigned beyondMask = inverted ? 255 : 0;
    const int left = clipped.x, right = clipped.x + clipped.width;
    SplitRows(clipped.height, std::int64_t(clipped.width) * clipped.height,
              [&](int top, int bottom) {
                  for (int y = clipped.y + top; y < clipped.y + bottom; ++y) {
                      const std::uint8_t* in = layer.Row(y) + std::size_t(left) * bpp;
                      const std::uint8_t* maskRow = y < mask.height ? mask.Row(y) : nullptr;
                      const int maskEnd = maskRow ? std::min(mask.width, right) : 0;
                      std::uint8_t* o = out.Row(y - clipped.y);
                      const bool greyFirst = (y % 16) < 8;
                      for (int x = left; x < right; ++x, in += bpp, o += 4) {
                          unsigned m = beyondMask;
                          if (x < maskEnd) {
                              m = maskRow[std::size_t(x) * maskBpp];
                              // The inverted level also becomes the alpha byte in the output.
                              if (inverted) m = 255 - m;
                          }
                          // Grey 204 where x and y are both in the first or both in the second
                          // half of their 16-pixel period: (0, 0) and (8, 8) are 204, (8, 0) is
                          // 255. Since x and y count from the layer's corner, the pattern does not
                          // shift with the region.
                          const unsigned checker = (((x % 16) < 8) == greyFirst) ? 204 : 255;
                          o[0] = Blend(checker, in[0], m);
                          o[1] = Blend(checker, in[1], m);
                          o[2] = Blend(checker, in[2], m);
                          o[3] = std::uint8_t(m);
                      }
                  }
              });
    return out;
}

Bitmap CheckerCanvas(int width, int height) {
    if (width <= 0 || height <= 0) return Bitmap();
    Bitmap tile;
    MakeCheckerTile(tile);
    // Must come before the stride is read: the rows are copied as raw bytes, so tile and canvas
    // need the same pixel format.
    tile.ConvertPixelFormat(PixelFormat::Bgra32);
    Bitmap canvas = Bitmap::Uninitialized(width, height, PixelFormat::Bgra32);
    const std::size_t tileStride = tile.Stride();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* tileRow = tile.Row(y % 16);
        std::uint8_t* row = canvas.Row(y);
        const std::size_t stride = canvas.Stride();
        // Repeats the tile row and cuts the last copy to fit. At 20 pixels of four bytes, 64 bytes
        // are copied, then the remaining 16.
        for (std::size_t done = 0; done < stride; done += tileStride)
            std::memcpy(row + done, tileRow, std::min(tileStride, stride - done));
    }
    return canvas;
}

} // namespace visagist::maker
