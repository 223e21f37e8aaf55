// Pixel operations on Bitmaps: blends, layers, resampling, masks.
// Colours are RgbColor values (0x00BBGGRR). Operations either change the picture they are given
// in place or return a new one and leave their inputs unchanged, as each declaration says.
#pragma once

#include "imaging/Bitmap.h"
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <string>

namespace visagist {

// (255 − w)·x + w·y divided by 255, rounded to nearest (ties cannot occur): (N + 127) / 255.
std::uint8_t BlendChannel(std::uint8_t x, std::uint8_t y, std::uint8_t w);

// In place: each colour channel := BlendChannel(background, channel, alpha); alpha unchanged.
Bitmap& BlendOverColor(Bitmap& image, RgbColor color);

// New Bgra32 picture of the larger width and height: background and foreground blended by the
// mask's blue byte, which also becomes the alpha; outside the mask alpha is 0.
Bitmap CompositeLayers(const Bitmap& background, const Bitmap& foreground, const Bitmap& mask);

// Target becomes the 16 × 16 checker tile shown behind transparent pixels.
void MakeCheckerTile(Bitmap& target);

// New Bgra32 picture filled with the colour, alpha 0.
Bitmap MakeSolidImage(int width, int height, RgbColor color);

// Area-averaging resample of the colour channels of the source rectangle into the destination
// rectangle of dest; dest's alpha bytes are not touched. Box weights when shrinking, linear
// interpolation when enlarging, exactly rounded (Resample.h). Source pixels outside the source
// picture count as white; the destination rectangle is clipped to dest.
void StretchSmooth(Bitmap& dest, int destX, int destY, int destW, int destH, const Bitmap& source,
                   int srcX, int srcY, int srcW, int srcH);

// New destW × destH picture in the given format from the source rectangle; colour and alpha are
// resampled independently. Outside the source picture counts as transparent white (colour white,
// alpha 0). An empty source, or a size that is not positive or exceeds Bitmap::MaxEdge, gives
// an empty Bitmap.
Bitmap CropScale(const Bitmap& source, int srcX, int srcY, int srcW, int srcH, int destW, int destH,
                 PixelFormat format);

// Solid fill of the rectangle [left, right) × [top, bottom) with its corners rounded by an
// ellipseW × ellipseH ellipse (clamped to the rectangle); on Bgra32 the filled alpha becomes 0,
// as with FillRect. Clipped to the picture.
void FillRoundRect(Bitmap& image, int left, int top, int right, int bottom, int ellipseW,
                   int ellipseH, RgbColor color);

void SetAlpha(Bitmap& image, std::uint8_t value); // in place; becomes Bgra32
Bitmap GreyFromColor(const Bitmap& image);        // new Bgra32 grey picture
void InvertImage(Bitmap& image);                  // in place; becomes Bgra32
Bitmap AlphaToGrey(const Bitmap& image);          // new Bgra32 grey picture of the alpha

// The half-body mask, 360 × 512 grey: the picture file at maskPath when it names an existing
// file, otherwise the built-in soft rounded-rectangle ramp. options: how the file is read.
void MakeDefaultMask(Bitmap& target, const std::string& maskPath,
                     const PictureOptions& options = {});
// Multiplies the target's grey levels by the mask (padded with white to the target's size).
void ApplyMask(Bitmap& target, const std::string& maskPath, const PictureOptions& options = {});

} // namespace visagist
