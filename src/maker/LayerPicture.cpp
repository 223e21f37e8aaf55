/*
 * Stores a picture at three bytes a pixel when its alpha is one value, and puts that value back
 * when the full pixels are asked for. The constructor makes the choice once; Region, Picture and
 * AlphaLevels then branch on Narrowed().
 */
#include "maker/LayerPicture.h"

#include <cstring>

namespace visagist::maker {
namespace {

// The one value every alpha byte of a Bgra32 picture holds, if there is one.
std::optional<std::uint8_t> UniformAlpha(const Bitmap& picture) {
    // The empty test also guards the read of the first pixel's alpha below.
    if (picture.Format() != PixelFormat::Bgra32 || picture.Empty()) return std::nullopt;
    const std::uint8_t value = picture.Bits()[3];
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x)
            if (p[std::size_t(x) * 4 + 3] != value) return std::nullopt;
    }
    return value;
}

} // namespace

// The alpha is examined in the initializer, before the conversion in the body discards those
// bytes.
LayerPicture::LayerPicture(Bitmap picture) : uniformAlpha_(UniformAlpha(picture)) {
    if (uniformAlpha_) picture.ConvertPixelFormat(PixelFormat::Bgr24); // in place
    colour_ = std::move(picture);
}

const Bitmap& LayerPicture::Picture() const {
    if (!Narrowed()) return colour_;
    if (!picture_) picture_ = std::make_unique<const Bitmap>(Region({0, 0, Width(), Height()}));
    return *picture_;
}

Bitmap LayerPicture::Region(const Rect& region) const {
    // Output starts at the clipped corner: a region at x = -10 and 50 wide, on a wide enough
    // picture, yields 40 columns starting at picture column 0.
    const Rect clipped = region.Intersected({0, 0, Width(), Height()});
    if (clipped.Empty()) return Bitmap(0, 0, Format());
    Bitmap part = Bitmap::Uninitialized(clipped.width, clipped.height, Format());
    const int bpp = colour_.BytesPerPixel();
    for (int y = 0; y < clipped.height; ++y) {
        const std::uint8_t* in = colour_.Row(clipped.y + y) + std::size_t(clipped.x) * bpp;
        std::uint8_t* out = part.Row(y);
        if (!Narrowed()) {
            std::memcpy(out, in, part.Stride());
            continue;
        }
        for (int x = 0; x < clipped.width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = *uniformAlpha_;
        }
    }
    return part;
}

AlphaLayer LayerPicture::AlphaLevels() const {
    // No pixels need reading here: the one value fills the whole mask.
    if (Narrowed()) return AlphaLayer::Filled(Width(), Height(), *uniformAlpha_);
    return AlphaLayer::FromAlphaOf(colour_);
}

} // namespace visagist::maker
