// The maker's pictures built from its layers: the composite of foreground over background by
// the alpha layer (the rule of CompositeLayers, bit for bit), computed for the whole picture or
// for one rectangle of it, over both cores for large pictures; and the checker canvas.
#pragma once

#include "imaging/Bitmap.h"
#include "maker/AlphaLayer.h"
#include "maker/FrameGeometry.h"

#include <cstddef>
#include <cstdint>

namespace visagist::maker {

// The alpha layer as composing reads it: one level a pixel, the first byte of each pixel of a
// grey picture or the maker's one-byte layer.
struct MaskRows {
    MaskRows(const Bitmap& mask)
        : bits(mask.Bits()), stride(mask.Stride()), width(mask.Width()), height(mask.Height()),
          bytesPerPixel(mask.BytesPerPixel()) {}
    MaskRows(const AlphaLayer& mask)
        : bits(mask.Empty() ? nullptr : mask.Row(0)), stride(std::size_t(mask.Width())),
          width(mask.Width()), height(mask.Height()), bytesPerPixel(1) {}
    const std::uint8_t* Row(int y) const { return bits + std::size_t(y) * stride; }

    const std::uint8_t* bits;
    std::size_t stride;
    int width, height, bytesPerPixel;
};

// The composite's extent: the larger of the two layers' widths and heights, at (0, 0).
Rect ComposedBounds(const Bitmap& background, const Bitmap& foreground);

// CompositeLayers(background, foreground, mask), the same bytes.
Bitmap ComposeLayers(const Bitmap& background, const Bitmap& foreground, MaskRows mask);

// The part of that composite inside region, clipped to ComposedBounds: a picture of the clipped
// size whose (0, 0) is the clipped region's top-left. Empty when nothing is left.
Bitmap ComposeRegion(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                     Rect region);

// A Bgra32 picture of the given size covered with the 16 × 16 checker tile from the top-left.
Bitmap CheckerCanvas(int width, int height);

// CompositeLayers(CheckerCanvas(layer's size), layer, mask'), the same bytes, without making the
// canvas or mask': mask' is the mask itself (the foreground view), or with inverted true, the
// mask inverted and then padded with white to the layer's size (the background view).
Bitmap ComposeOverChecker(const Bitmap& layer, MaskRows mask, bool inverted);
// The part of that picture inside region, clipped to the layer, as ComposeRegion.
Bitmap ComposeOverCheckerRegion(const Bitmap& layer, MaskRows mask, bool inverted, Rect region);

} // namespace visagist::maker
