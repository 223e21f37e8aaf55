// The maker's pictures built from its layers: the composite of foreground over background by
// the alpha layer (the rule of CompositeLayers, bit for bit), computed for the whole picture or
// for one rectangle of it, over both cores for large pictures; and the checker canvas.
#pragma once

#include "imaging/Bitmap.h"
#include "maker/FrameGeometry.h"

namespace visagist::maker {

// The composite's extent: the larger of the two layers' widths and heights, at (0, 0).
Rect ComposedBounds(const Bitmap& background, const Bitmap& foreground);

// CompositeLayers(background, foreground, mask), the same bytes.
Bitmap ComposeLayers(const Bitmap& background, const Bitmap& foreground, const Bitmap& mask);

// The part of that composite inside region, clipped to ComposedBounds: a picture of the clipped
// size whose (0, 0) is the clipped region's top-left. Empty when nothing is left.
Bitmap ComposeRegion(const Bitmap& background, const Bitmap& foreground, const Bitmap& mask,
                     Rect region);

// A Bgra32 picture of the given size covered with the 16 × 16 checker tile from the top-left.
Bitmap CheckerCanvas(int width, int height);

// CompositeLayers(CheckerCanvas(layer's size), layer, mask'), the same bytes, without making the
// canvas or mask': mask' is the mask itself (the foreground view), or with inverted true, the
// mask inverted and then padded with white to the layer's size (the background view).
Bitmap ComposeOverChecker(const Bitmap& layer, const Bitmap& mask, bool inverted);

} // namespace visagist::maker
