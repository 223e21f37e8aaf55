// The area-averaging resampler behind StretchSmooth and CropScale.
//
// Each axis is planned once per call: every destination index gets integer weights over the
// source indices it covers, with one denominator for the whole axis. Shrinking uses exact box
// (area) weights: destination pixel j covers the source interval [j·S/D, (j+1)·S/D) and each
// source pixel weighs by its overlap. Enlarging interpolates linearly between the two source
// pixels around the destination pixel's centre, clamped at the rectangle's edges. The
// horizontal pass keeps exact integer sums, the vertical pass weighs those, and only the final
// value is divided by the product of the two denominators and rounded half to even — so the
// result is the exactly rounded weighted mean, independent of the order of evaluation.
//
// Pixels of the source rectangle that lie outside the source picture take a fixed value per
// channel (the caller's `outside`), as if the picture had been padded with it.
#pragma once

#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>

namespace visagist::resample {

// Resamples the rectangle (srcX, srcY, srcW, srcH) of source into the rectangle
// (destX, destY, destW, destH) of dest. Writes the first `channels` bytes of each destination
// pixel: 3 = blue, green, red (alpha untouched); 4 = also alpha, which needs a Bgra32 dest.
// A Bgr24 source reads as alpha 0. The destination rectangle is clipped to dest. Does nothing
// when a size is not positive, exceeds Bitmap::MaxEdge, or the source is empty.
void ResampleRect(Bitmap& dest, int destX, int destY, int destW, int destH, int channels,
                  const Bitmap& source, int srcX, int srcY, int srcW, int srcH,
                  const std::array<std::uint8_t, 4>& outside);

} // namespace visagist::resample
