#include "imaging/Resample.h"

#include "imaging/ImgFun.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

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

// Exact round-half-to-even of n / den for n ≤ 255·den, den < 2^33: a double reciprocal gives
// the quotient within one, the integer remainder settles it.
class RoundingDivider {
public:
    explicit RoundingDivider(std::uint64_t den) : den_(den), inverse_(1.0 / double(den)) {}

    std::uint8_t operator()(std::uint64_t n) const {
        std::int64_t q = std::int64_t(double(n) * inverse_);
        std::int64_t r = std::int64_t(n) - q * std::int64_t(den_);
        if (r < 0) {
            --q;
            r += std::int64_t(den_);
        } else if (r >= std::int64_t(den_)) {
            ++q;
            r -= std::int64_t(den_);
        }
        const std::uint64_t twice = 2 * std::uint64_t(r);
        if (twice > den_ || (twice == den_ && (q & 1))) ++q;
        return std::uint8_t(q);
    }

private:
    std::uint64_t den_;
    double inverse_;
};

// Keeps the horizontally resampled source rows that the current destination row needs, in a
// ring indexed by picture row; destination rows need non-decreasing ranges of source rows.
class RowCache {
public:
    RowCache(int capacity, std::size_t rowValues)
        : capacity_(std::max(capacity, 1)), rowValues_(rowValues),
          storage_(std::size_t(capacity_) * rowValues) {}

    std::uint32_t* Slot(int sourceRow) {
        return storage_.data() + std::size_t(sourceRow % capacity_) * rowValues_;
    }

    int nextRow = -1; // rows below this are computed (or were, and are no longer needed)

private:
    int capacity_;
    std::size_t rowValues_;
    std::vector<std::uint32_t> storage_;
};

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
    std::vector<Acc> acc(rowValues);
    std::vector<std::uint32_t> rowSum(rowValues);

    // An all-outside row of the horizontal pass is outside·den_x in every channel.
    Acc outsideRow[4];
    for (int c = 0; c < 4; ++c)
        outsideRow[c] = Acc(outside[c]) * xPlan.den;
    const RoundingDivider divide(std::uint64_t(xPlan.den) * yPlan.den);
    const int destBpp = dest.BytesPerPixel();

    for (int j = 0; j < yPlan.count; ++j) {
        const std::uint32_t segBegin = yPlan.firstSegment[j], segEnd = yPlan.firstSegment[j + 1];
        const Acc ow = yPlan.outsideWeight[j];
        for (std::size_t k = 0; k < rowValues; k += 4) {
            acc[k] = ow * outsideRow[0];
            acc[k + 1] = ow * outsideRow[1];
            acc[k + 2] = ow * outsideRow[2];
            acc[k + 3] = ow * outsideRow[3];
        }
        if (segBegin != segEnd) {
            const Segment& last = yPlan.segments[segEnd - 1];
            const int firstRow = yPlan.segments[segBegin].start;
            const int endRow = last.start + last.length;
            for (int r = std::max(cache.nextRow, firstRow); r < endRow; ++r)
                HorizontalRow<SrcBpp>(source.Row(r), xPlan, outside, cache.Slot(r));
            cache.nextRow = std::max(cache.nextRow, endRow);
        }
        for (std::uint32_t s = segBegin; s < segEnd; ++s) {
            const Segment seg = yPlan.segments[s];
            const Acc weight = seg.weight;
            if (seg.length == 1) {
                const std::uint32_t* row = cache.Slot(seg.start);
                for (std::size_t k = 0; k < rowValues; ++k)
                    acc[k] += weight * row[k];
                continue;
            }
            // Rows of equal weight: add first (a row value is below 2^24, so 255 rows fit in
            // 32 bits), then weigh once.
            for (int r0 = seg.start; r0 < seg.start + seg.length; r0 += 255) {
                const int r1 = std::min(seg.start + seg.length, r0 + 255);
                std::memcpy(rowSum.data(), cache.Slot(r0), rowValues * sizeof(std::uint32_t));
                for (int r = r0 + 1; r < r1; ++r) {
                    const std::uint32_t* row = cache.Slot(r);
                    for (std::size_t k = 0; k < rowValues; ++k)
                        rowSum[k] += row[k];
                }
                for (std::size_t k = 0; k < rowValues; ++k)
                    acc[k] += weight * rowSum[k];
            }
        }
        std::uint8_t* out = dest.Row(destRow0 + j) + std::size_t(destCol0) * destBpp;
        const Acc* value = acc.data();
        if (channels == 4) {
            for (int i = 0; i < xPlan.count; ++i, out += 4, value += 4) {
                out[0] = divide(value[0]);
                out[1] = divide(value[1]);
                out[2] = divide(value[2]);
                out[3] = divide(value[3]);
            }
        } else {
            for (int i = 0; i < xPlan.count; ++i, out += destBpp, value += 4) {
                out[0] = divide(value[0]);
                out[1] = divide(value[1]);
                out[2] = divide(value[2]);
            }
        }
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
