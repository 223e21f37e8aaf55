// A picture the maker holds: a layer or the kept copy. Composing reads only the colour of the
// foreground and the background, so a Bgra32 picture whose alpha bytes all hold one value (a
// photo: 255) is held as its colour at three bytes a pixel beside that value; everything else
// reads it as the picture it was given.
#pragma once

#include "imaging/Bitmap.h"
#include "maker/AlphaLayer.h"
#include "maker/FrameGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace visagist::maker {

class LayerPicture {
public:
    LayerPicture() = default;
    explicit LayerPicture(Bitmap picture);

    // Blue, green and red of each pixel (and the alpha when it is not one value): what composing
    // and resampling the colour read.
    const Bitmap& Colour() const { return colour_; }
    // The picture as it was given: the colour itself, or made on the first call and kept.
    const Bitmap& Picture() const;
    // The part inside region (clipped to the picture), in the given picture's format and bytes.
    Bitmap Region(const Rect& region) const;
    // Whether the colour is held without the alpha bytes (Picture() then makes a picture).
    bool Narrowed() const { return uniformAlpha_.has_value(); }

    int Width() const { return colour_.Width(); }
    int Height() const { return colour_.Height(); }
    PixelFormat Format() const { return Narrowed() ? PixelFormat::Bgra32 : colour_.Format(); }
    // AlphaToGrey(Picture()) at one byte a pixel.
    AlphaLayer AlphaLevels() const;
    // The alpha byte of a pixel inside the picture (0 for a picture without alpha).
    std::uint8_t AlphaAt(const std::uint8_t* colourPixel) const {
        if (uniformAlpha_) return *uniformAlpha_;
        return colour_.BytesPerPixel() == 4 ? colourPixel[3] : 0;
    }

private:
    Bitmap colour_;
    std::optional<std::uint8_t> uniformAlpha_;
    mutable std::unique_ptr<const Bitmap> picture_;
};

} // namespace visagist::maker
