#include "imaging/Resample.h"

#include "imaging/PixelOps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace visagist::resample {
namespace {

// A run of consecutive source pixels that share one weight; `start` is a picture index.
struct Segment {
    std::int32_t start;
    std::int32_t length;
    std::uint32_t weight;
};

// The weights of one axis for the destination indices actually written (0 .. count−1 after
// clipping). Every index's weights, its outside weight included, add up to `den`.
struct AxisPlan {
    std::uint32_t den = 1;
    int count = 0;
    std::vector<Segment> segments;           // of index j: [firstSegment[j], firstSegment[j+1])
    std::vector<std::uint32_t> firstSegment; // count + 1 entries
    std::vector<std::uint32_t> outsideWeight;
};

class AxisBuilder {
public:
    AxisBuilder(AxisPlan& plan, std::int64_t srcStart, int pictureLen)
        : plan_(plan), srcStart_(srcStart), pictureLen_(pictureLen) {}

    void BeginIndex() {
        plan_.firstSegment.push_back(std::uint32_t(plan_.segments.size()));
        plan_.outsideWeight.push_back(0);
    }

    // `length` source pixels from rectangle-local index `localStart`, each of weight `weight`;
    // the part outside the picture only adds to the index's outside weight.
    void AddRun(std::int64_t localStart, std::int64_t length, std::uint32_t weight) {
        const std::int64_t first = srcStart_ + localStart;
        const std::int64_t inBegin = std::max<std::int64_t>(first, 0);
        const std::int64_t inEnd = std::min<std::int64_t>(first + length, pictureLen_);
        const std::int64_t inside = std::max<std::int64_t>(inEnd - inBegin, 0);
        plan_.outsideWeight.back() += std::uint32_t((length - inside) * weight);
        if (inside == 0) return;
        const bool sameIndex = plan_.segments.size() > plan_.firstSegment.back();
        if (sameIndex) {
            Segment& last = plan_.segments.back();
            if (last.weight == weight && last.start + last.length == inBegin) {
                last.length += std::int32_t(inside);
                return;
            }
        }
        plan_.segments.push_back({std::int32_t(inBegin), std::int32_t(inside), weight});
    }

private:
    AxisPlan& plan_;
    std::int64_t srcStart_;
    int pictureLen_;
};

// srcLen source pixels starting at picture index srcStart map onto destLen destination pixels;
// plans destination indices [destBegin, destEnd). Sizes are at most Bitmap::MaxEdge.
AxisPlan PlanAxis(std::int64_t srcStart, std::int64_t srcLen, int pictureLen, std::int64_t destLen,
                  std::int64_t destBegin, std::int64_t destEnd) {
    AxisPlan plan;
    plan.count = int(destEnd - destBegin);
    plan.firstSegment.reserve(plan.count + 1);
    plan.outsideWeight.reserve(plan.count);
    AxisBuilder builder(plan, srcStart, pictureLen);
    if (srcLen >= destLen) {
        // Box weights in units of 1/D' of a source pixel: destination j covers
        // [j·S', (j+1)·S'), source pixel i covers [i·D', (i+1)·D'); weight = overlap.
        const std::int64_t common = std::gcd(srcLen, destLen);
        const std::int64_t units = srcLen / common, pixelUnits = destLen / common;
        plan.den = std::uint32_t(units);
        for (std::int64_t j = destBegin; j < destEnd; ++j) {
            builder.BeginIndex();
            const std::int64_t lo = j * units, hi = lo + units;
            const std::int64_t first = lo / pixelUnits, last = (hi - 1) / pixelUnits;
            if (first == last) {
                builder.AddRun(first, 1, std::uint32_t(units));
                continue;
            }
            builder.AddRun(first, 1, std::uint32_t((first + 1) * pixelUnits - lo));
            if (last > first + 1)
                builder.AddRun(first + 1, last - first - 1, std::uint32_t(pixelUnits));
            builder.AddRun(last, 1, std::uint32_t(hi - last * pixelUnits));
        }
    } else {
        // Linear interpolation in units of 1/(2D): the centre of destination j lies at
        // p = (2j+1)·S − D from the centre of source pixel 0; clamped to the first and last.
        const std::int64_t den = 2 * destLen;
        plan.den = std::uint32_t(den);
        for (std::int64_t j = destBegin; j < destEnd; ++j) {
            builder.BeginIndex();
            const std::int64_t p = (2 * j + 1) * srcLen - destLen;
            if (p <= 0) {
                builder.AddRun(0, 1, std::uint32_t(den));
                continue;
            }
            const std::int64_t left = p / den, frac = p % den;
            if (left >= srcLen - 1) {
                builder.AddRun(srcLen - 1, 1, std::uint32_t(den));
                continue;
            }
            builder.AddRun(left, 1, std::uint32_t(den - frac));
            if (frac != 0) builder.AddRun(left + 1, 1, std::uint32_t(frac));
        }
    }
    plan.firstSegment.push_back(std::uint32_t(plan.segments.size()));
    return plan;
}

// Sums of the four bytes of `length` Bgra32 pixels, added to sums (blue, green, red, alpha).
// Two pixels a 64-bit word, each channel in a 16-bit lane, flushed every 256 pairs.
inline void SumRun4(const std::uint8_t* p, int length, std::uint32_t* sums) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t laneMask = 0x00FF00FF00FF00FFull;
        while (length > 0) {
            const int chunk = std::min(length, 512);
            std::uint64_t blueRed = 0, greenAlpha = 0;
            for (int pair = 0; pair < chunk / 2; ++pair, p += 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                blueRed += word & laneMask;
                greenAlpha += (word >> 8) & laneMask;
            }
            if (chunk & 1) {
                std::uint32_t word;
                std::memcpy(&word, p, 4);
                blueRed += word & 0x00FF00FFu;
                greenAlpha += (word >> 8) & 0x00FF00FFu;
                p += 4;
            }
            sums[0] += std::uint32_t((blueRed & 0xFFFF) + ((blueRed >> 32) & 0xFFFF));
            sums[2] += std::uint32_t(((blueRed >> 16) & 0xFFFF) + (blueRed >> 48));
            sums[1] += std::uint32_t((greenAlpha & 0xFFFF) + ((greenAlpha >> 32) & 0xFFFF));
            sums[3] += std::uint32_t(((greenAlpha >> 16) & 0xFFFF) + (greenAlpha >> 48));
            length -= chunk;
        }
    } else {
        for (int k = 0; k < length; ++k, p += 4)
            for (int c = 0; c < 4; ++c)
                sums[c] += p[c];
    }
}

inline void SumRun3(const std::uint8_t* p, int length, std::uint32_t* sums) {
    for (int k = 0; k < length; ++k, p += 3) {
        sums[0] += p[0];
        sums[1] += p[1];
        sums[2] += p[2];
    }
}

// One source row through the horizontal plan: 4 exact sums (scaled by plan.den) per index.
template <int Bpp>
void HorizontalRow(const std::uint8_t* row, const AxisPlan& plan,
                   const std::array<std::uint8_t, 4>& outside, std::uint32_t* out) {
    const Segment* segments = plan.segments.data();
    for (int j = 0; j < plan.count; ++j, out += 4) {
        const std::uint32_t ow = plan.outsideWeight[j];
        // A Bgr24 source adds alpha 0 inside the picture.
        std::uint32_t acc[4] = {ow * outside[0], ow * outside[1], ow * outside[2], ow * outside[3]};
        for (std::uint32_t s = plan.firstSegment[j]; s < plan.firstSegment[j + 1]; ++s) {
            const Segment seg = segments[s];
            const std::uint8_t* p = row + std::size_t(seg.start) * Bpp;
            if (seg.length == 1) {
                acc[0] += seg.weight * p[0];
                acc[1] += seg.weight * p[1];
                acc[2] += seg.weight * p[2];
                if constexpr (Bpp == 4) acc[3] += seg.weight * p[3];
            } else {
                std::uint32_t sums[4] = {0, 0, 0, 0};
                if constexpr (Bpp == 4)
                    SumRun4(p, seg.length, sums);
                else
                    SumRun3(p, seg.length, sums);
                acc[0] += seg.weight * sums[0];
                acc[1] += seg.weight * sums[1];
                acc[2] += seg.weight * sums[2];
                acc[3] += seg.weight * sums[3];
            }
        }
        out[0] = acc[0];
        out[1] = acc[1];
        out[2] = acc[2];
        out[3] = acc[3];
    }
}

// Box-shrink fast path for Bgra32 rows. When every destination index weighs its inside
// pixels as (first, middle, …, middle, last) — the shape of box weights — one index is
// first·p0 + last·pn + middle·Σ(p1..pn−1), summed with SSE2: the middle pixels add as 16-bit
// lanes, and 16-bit multiply-adds apply the weights. Exactly the same sums as HorizontalRow.
struct BoxEntry {
    std::int32_t start; // first inside pixel
    std::int32_t count; // inside pixels, 0 when the index lies wholly outside the picture
    std::int32_t firstWeight, middleWeight, lastWeight;
    std::uint32_t outsideWeight;
};

// False when the plan does not have the box shape or a weight does not fit in 15 bits.
bool BuildBoxEntries(const AxisPlan& plan, std::vector<BoxEntry>& entries) {
    entries.clear();
    entries.reserve(plan.count);
    for (int j = 0; j < plan.count; ++j) {
        BoxEntry entry{0, 0, 0, 0, 0, plan.outsideWeight[j]};
        const std::uint32_t b = plan.firstSegment[j], e = plan.firstSegment[j + 1];
        if (b != e) {
            entry.start = plan.segments[b].start;
            std::int64_t expectedStart = entry.start;
            std::int64_t middle = -1;
            for (std::uint32_t s = b; s < e; ++s) {
                const Segment& seg = plan.segments[s];
                if (seg.start != expectedStart || seg.weight > 32767) return false;
                expectedStart += seg.length;
                // Pixels strictly between the first and the last must share one weight.
                const bool touchesFirst = s == b, touchesLast = s + 1 == e;
                const int inner = seg.length - int(touchesFirst) - int(touchesLast);
                if (inner > 0) {
                    if (middle >= 0 && middle != seg.weight) return false;
                    middle = seg.weight;
                }
            }
            entry.count = std::int32_t(expectedStart - entry.start);
            entry.firstWeight = std::int32_t(plan.segments[b].weight);
            entry.lastWeight = entry.count > 1 ? std::int32_t(plan.segments[e - 1].weight) : 0;
            entry.middleWeight = middle < 0 ? 0 : std::int32_t(middle);
        }
        entries.push_back(entry);
    }
    return true;
}

#if defined(__SSE2__)
void HorizontalRowBox(const std::uint8_t* row, const std::vector<BoxEntry>& entries,
                      const std::array<std::uint8_t, 4>& outside, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    auto load1 = [](const std::uint8_t* p) {
        std::int32_t word;
        std::memcpy(&word, p, 4);
        return _mm_cvtsi32_si128(word);
    };
    for (const BoxEntry& entry : entries) {
        __m128i acc = zero;
        if (entry.count > 0) {
            const std::uint8_t* p = row + std::size_t(entry.start) * 4;
            const __m128i first = load1(p);
            const __m128i last =
                entry.count > 1 ? load1(p + std::size_t(entry.count - 1) * 4) : zero;
            // 16-bit lanes first.b, last.b, first.g, last.g, …; weights alternate to match.
            const __m128i ends = _mm_unpacklo_epi8(_mm_unpacklo_epi8(first, last), zero);
            const __m128i endWeights = _mm_set1_epi32(entry.firstWeight | (entry.lastWeight << 16));
            acc = _mm_madd_epi16(ends, endWeights);
            const __m128i middleWeight = _mm_set1_epi32(entry.middleWeight);
            int remaining = entry.count - 2;
            p += 4;
            while (remaining > 0) {
                // Four pixels a step into two pixels' worth of 16-bit lanes: 256 pixels keep
                // a lane below 32768.
                const int chunk = std::min(remaining, 256);
                const std::uint8_t* end = p + std::size_t(chunk) * 4;
                __m128i sums = zero;
                for (; p + 16 <= end; p += 16) {
                    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    sums = _mm_add_epi16(sums, _mm_unpacklo_epi8(four, zero));
                    sums = _mm_add_epi16(sums, _mm_unpackhi_epi8(four, zero));
                }
                if (p + 8 <= end) {
                    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                    sums = _mm_add_epi16(sums, _mm_unpacklo_epi8(two, zero));
                    p += 8;
                }
                if (p < end) {
                    sums = _mm_add_epi16(sums, _mm_unpacklo_epi8(load1(p), zero));
                    p += 4;
                }
                acc = _mm_add_epi32(acc,
                                    _mm_madd_epi16(_mm_unpacklo_epi16(sums, zero), middleWeight));
                acc = _mm_add_epi32(acc,
                                    _mm_madd_epi16(_mm_unpackhi_epi16(sums, zero), middleWeight));
                remaining -= chunk;
            }
        }
        if (entry.outsideWeight != 0) {
            const std::uint32_t w = entry.outsideWeight;
            acc = _mm_add_epi32(acc, _mm_setr_epi32(int(w * outside[0]), int(w * outside[1]),
                                                    int(w * outside[2]), int(w * outside[3])));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), acc);
        out += 4;
    }
}
#endif

// The horizontal pass chosen once per call: the box fast path where it applies.
template <int Bpp> class HorizontalPass {
public:
    HorizontalPass(const AxisPlan& plan, const std::array<std::uint8_t, 4>& outside)
        : plan_(plan), outside_(outside) {
#if defined(__SSE2__)
        if constexpr (Bpp == 4) useBox_ = BuildBoxEntries(plan, entries_);
#endif
    }

    void operator()(const std::uint8_t* row, std::uint32_t* out) const {
#if defined(__SSE2__)
        if (useBox_) return HorizontalRowBox(row, entries_, outside_, out);
#endif
        HorizontalRow<Bpp>(row, plan_, outside_, out);
    }

private:
    const AxisPlan& plan_;
    const std::array<std::uint8_t, 4>& outside_;
    std::vector<BoxEntry> entries_;
    bool useBox_ = false;
};

// Exact round-half-to-even of n / den for n ≤ 255·den, den ≤ 2^32, without a division:
// q = ⌊m / 2den⌋ for m = 2n + den by the high half of m·⌈2^(63+l) / 2den⌉, l = ⌈log2 2den⌉,
// exact for every m < 2^63 (Granlund–Montgomery); a tie (2den divides m) is taken back to
// the even neighbour.
class RoundingDivider {
public:
    explicit RoundingDivider(std::uint64_t den)
        : den_(den), twiceDen_(2 * den), shift_(std::bit_width(twiceDen_ - 1) - 1),
          magic_(std::uint64_t(((Wide(1) << (64 + shift_)) + twiceDen_ - 1) / twiceDen_)) {}

    std::uint8_t operator()(std::uint64_t n) const {
        const std::uint64_t m = 2 * n + den_;
        std::uint64_t q = std::uint64_t((Wide(m) * magic_) >> 64) >> shift_;
        q -= std::uint64_t(q * twiceDen_ == m) & q & 1;
        return std::uint8_t(q);
    }

private:
    __extension__ using Wide = unsigned __int128;
    std::uint64_t den_, twiceDen_;
    int shift_;
    std::uint64_t magic_;
};

// Keeps the horizontally resampled source rows that the current destination row needs, in a
// ring indexed by picture row; destination rows need non-decreasing ranges of source rows.
class RowCache {
public:
    RowCache(int capacity, std::size_t rowValues)
        : capacity_(std::max(capacity, 1)), rowValues_(rowValues),
          storage_(std::size_t(capacity_) * rowValues) {}

    const std::uint32_t* Row(int sourceRow) const {
        return storage_.data() + std::size_t(sourceRow % capacity_) * rowValues_;
    }
    std::uint32_t* Row(int sourceRow) {
        return storage_.data() + std::size_t(sourceRow % capacity_) * rowValues_;
    }

    int nextRow = -1; // rows below this are computed (or were, and are no longer needed)

private:
    int capacity_;
    std::size_t rowValues_;
    std::vector<std::uint32_t> storage_;
};

// The source rows of one destination row: runs of equal weight, summed before weighing.
struct RowGroup {
    int first; // index into the row pointers
    int count;
    std::uint32_t weight;
};

struct VerticalTerms {
    std::vector<const std::uint32_t*> rows;
    std::vector<RowGroup> groups;
    std::uint32_t outsideWeight = 0;
};

// Writes one destination row from its weighted source rows. Acc holds the final sums
// (255·den_x·den_y at most).
template <typename Acc>
void VerticalRowScalar(const VerticalTerms& terms, const Acc* outsideInit, std::size_t rowValues,
                       const RoundingDivider& divide, int channels, int destBpp,
                       std::uint8_t* out) {
    for (std::size_t k = 0; k < rowValues; k += 4, out += destBpp) {
        Acc acc[4] = {outsideInit[0], outsideInit[1], outsideInit[2], outsideInit[3]};
        for (const RowGroup& group : terms.groups) {
            Acc sum[4] = {0, 0, 0, 0};
            for (int r = group.first; r < group.first + group.count; ++r) {
                const std::uint32_t* value = terms.rows[r] + k;
                sum[0] += value[0];
                sum[1] += value[1];
                sum[2] += value[2];
                sum[3] += value[3];
            }
            for (int c = 0; c < 4; ++c)
                acc[c] += Acc(group.weight) * sum[c];
        }
        for (int c = 0; c < channels; ++c)
            out[c] = divide(acc[c]);
    }
}

#if defined(__SSE2__)
// 32-bit lane products (low halves) with SSE2's two-lane multiplier.
inline __m128i MultiplyLanes(__m128i a, __m128i weight) {
    const __m128i even = _mm_mul_epu32(a, weight);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), weight);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The same sums in 32-bit lanes, for calls whose final sums fit in 32 bits: then so does every
// unweighted group sum, since each weight is at least 1.
void VerticalRowNarrow(const VerticalTerms& terms, const std::uint32_t* outsideInit,
                       std::size_t rowValues, const RoundingDivider& divide, int channels,
                       int destBpp, std::uint8_t* out) {
    const __m128i init = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outsideInit));
    alignas(16) std::uint32_t acc[4];
    for (std::size_t k = 0; k < rowValues; k += 4, out += destBpp) {
        __m128i total = init;
        for (const RowGroup& group : terms.groups) {
            __m128i sum =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms.rows[group.first] + k));
            for (int r = group.first + 1; r < group.first + group.count; ++r)
                sum = _mm_add_epi32(
                    sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms.rows[r] + k)));
            total = _mm_add_epi32(total, MultiplyLanes(sum, _mm_set1_epi32(int(group.weight))));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(acc), total);
        out[0] = divide(acc[0]);
        out[1] = divide(acc[1]);
        out[2] = divide(acc[2]);
        if (channels == 4) out[3] = divide(acc[3]);
    }
}
#endif

template <typename Acc, int SrcBpp>
void RunPasses(Bitmap& dest, int destCol0, int destRow0, int channels, const Bitmap& source,
               const AxisPlan& xPlan, const AxisPlan& yPlan,
               const std::array<std::uint8_t, 4>& outside) {
    const std::size_t rowValues = std::size_t(xPlan.count) * 4;
    int span = 1;
    for (int j = 0; j < yPlan.count; ++j) {
        const std::uint32_t b = yPlan.firstSegment[j], e = yPlan.firstSegment[j + 1];
        if (b == e) continue;
        const Segment& last = yPlan.segments[e - 1];
        span = std::max(span, last.start + last.length - yPlan.segments[b].start);
    }
    RowCache cache(span, rowValues);
    const HorizontalPass<SrcBpp> horizontal(xPlan, outside);
    const RoundingDivider divide(std::uint64_t(xPlan.den) * yPlan.den);
    const int destBpp = dest.BytesPerPixel();
    VerticalTerms terms;
    terms.rows.reserve(span);
    terms.groups.reserve(8);

    for (int j = 0; j < yPlan.count; ++j) {
        const std::uint32_t segBegin = yPlan.firstSegment[j], segEnd = yPlan.firstSegment[j + 1];
        if (segBegin != segEnd) {
            const Segment& last = yPlan.segments[segEnd - 1];
            const int firstRow = yPlan.segments[segBegin].start;
            const int endRow = last.start + last.length;
            for (int r = std::max(cache.nextRow, firstRow); r < endRow; ++r)
                horizontal(source.Row(r), cache.Row(r));
            cache.nextRow = std::max(cache.nextRow, endRow);
        }
        terms.rows.clear();
        terms.groups.clear();
        for (std::uint32_t s = segBegin; s < segEnd; ++s) {
            const Segment& seg = yPlan.segments[s];
            terms.groups.push_back({int(terms.rows.size()), seg.length, seg.weight});
            for (int r = seg.start; r < seg.start + seg.length; ++r)
                terms.rows.push_back(cache.Row(r));
        }
        // Rows outside the picture: every value of an all-outside row is outside·den_x.
        Acc outsideInit[4];
        for (int c = 0; c < 4; ++c)
            outsideInit[c] = Acc(yPlan.outsideWeight[j]) * xPlan.den * outside[c];

        std::uint8_t* out = dest.Row(destRow0 + j) + std::size_t(destCol0) * destBpp;
#if defined(__SSE2__)
        if constexpr (sizeof(Acc) == 4) {
            VerticalRowNarrow(terms, outsideInit, rowValues, divide, channels, destBpp, out);
            continue;
        }
#endif
        VerticalRowScalar<Acc>(terms, outsideInit, rowValues, divide, channels, destBpp, out);
    }
}

} // namespace

void ResampleRect(Bitmap& dest, int destX, int destY, int destW, int destH, int channels,
                  const Bitmap& source, int srcX, int srcY, int srcW, int srcH,
                  const std::array<std::uint8_t, 4>& outside) {
    constexpr int maxEdge = Bitmap::MaxEdge;
    if (source.Empty() || dest.Empty()) return;
    if (srcW <= 0 || srcH <= 0 || destW <= 0 || destH <= 0) return;
    if (srcW > maxEdge || srcH > maxEdge || destW > maxEdge || destH > maxEdge) return;
    if (channels == 4 && dest.Format() != PixelFormat::Bgra32) channels = 3;

    const std::int64_t col0 = std::max<std::int64_t>(destX, 0);
    const std::int64_t col1 = std::min<std::int64_t>(std::int64_t(destX) + destW, dest.Width());
    const std::int64_t row0 = std::max<std::int64_t>(destY, 0);
    const std::int64_t row1 = std::min<std::int64_t>(std::int64_t(destY) + destH, dest.Height());
    if (col0 >= col1 || row0 >= row1) return;

    const AxisPlan xPlan = PlanAxis(srcX, srcW, source.Width(), destW, col0 - destX, col1 - destX);
    const AxisPlan yPlan = PlanAxis(srcY, srcH, source.Height(), destH, row0 - destY, row1 - destY);

    // The final sums reach 255·den_x·den_y: 32 bits suffice for most calls.
    const bool narrow = 255ull * xPlan.den * yPlan.den <= 0xFFFFFFFFull;
    const bool bgra = source.Format() == PixelFormat::Bgra32;
    if (narrow && bgra)
        RunPasses<std::uint32_t, 4>(dest, int(col0), int(row0), channels, source, xPlan, yPlan,
                                    outside);
    else if (narrow)
        RunPasses<std::uint32_t, 3>(dest, int(col0), int(row0), channels, source, xPlan, yPlan,
                                    outside);
    else if (bgra)
        RunPasses<std::uint64_t, 4>(dest, int(col0), int(row0), channels, source, xPlan, yPlan,
                                    outside);
    else
        RunPasses<std::uint64_t, 3>(dest, int(col0), int(row0), channels, source, xPlan, yPlan,
                                    outside);
}

} // namespace visagist::resample

namespace visagist {

// Outside the source picture counts as white (the colour SetSize pads with).
void StretchSmooth(Bitmap& dest, int destX, int destY, int destW, int destH, const Bitmap& source,
                   int srcX, int srcY, int srcW, int srcH) {
    resample::ResampleRect(dest, destX, destY, destW, destH, 3, source, srcX, srcY, srcW, srcH,
                           {255, 255, 255, 0});
}

} // namespace visagist
