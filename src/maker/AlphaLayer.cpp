/*
 * Keeps one level a pixel in packed rows and converts between such a layer and grey pictures. The
 * factories read the level from a picture or take a constant, and shape_ records how the layer
 * later reads as a picture. PictureRegion is where that shape picks the format and the alpha byte.
 * Scaled and Cut build new layers whose shape follows the result, not simply the source.
 */
#include "maker/AlphaLayer.h"

#include "imaging/PixelOps.h"

#include <algorithm>
#include <cstring>

namespace visagist::maker {

// A side of 0 or less leaves both sizes 0 and no levels, so row loops over the layer do not run.
// The makers here write the levels themselves after construction.
AlphaLayer::AlphaLayer(int width, int height, Shape shape) : shape_(shape) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    levels_.resize(std::size_t(width) * height);
}

AlphaLayer AlphaLayer::FromAlphaOf(const Bitmap& picture) {
    AlphaLayer layer(picture.Width(), picture.Height(), Shape::GreyAlpha);
    // Only Bgra32 has a fourth byte to read; the loop below steps four bytes a pixel.
    if (picture.Format() != PixelFormat::Bgra32) {
        std::fill(layer.levels_.begin(), layer.levels_.end(), std::uint8_t(0));
        return layer;
    }
    for (int y = 0; y < layer.height_; ++y) {
        const std::uint8_t* in = picture.Row(y);
        std::uint8_t* out = layer.levels_.data() + std::size_t(y) * layer.width_;
        for (int x = 0; x < layer.width_; ++x)
            out[x] = in[std::size_t(x) * 4 + 3];
    }
    return layer;
}

AlphaLayer AlphaLayer::Filled(int width, int height, std::uint8_t level) {
    AlphaLayer layer(width, height, Shape::GreyAlpha);
    std::fill(layer.levels_.begin(), layer.levels_.end(), level);
    return layer;
}

AlphaLayer AlphaLayer::FromBrightnessOf(const Bitmap& picture) {
    AlphaLayer layer(picture.Width(), picture.Height(), Shape::GreyAlpha);
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < layer.height_; ++y) {
        const std::uint8_t* in = picture.Row(y);
        std::uint8_t* out = layer.levels_.data() + std::size_t(y) * layer.width_;
        // The weights add up to 100, so white stays 255; the division drops the fraction: pure
        // blue gives 2805 / 100 = 28.
        for (int x = 0; x < layer.width_; ++x, in += bpp)
            out[x] = std::uint8_t((11u * in[0] + 59u * in[1] + 30u * in[2]) / 100);
    }
    return layer;
}

Bitmap AlphaLayer::Picture() const {
    return PictureRegion({0, 0, width_, height_});
}

Bitmap AlphaLayer::PictureRegion(const Rect& region) const {
    const Rect clipped = region.Intersected({0, 0, width_, height_});
    if (clipped.Empty())
        return Bitmap(0, 0, shape_ == Shape::NoAlpha ? PixelFormat::Bgr24 : PixelFormat::Bgra32);
    const PixelFormat format = shape_ == Shape::NoAlpha ? PixelFormat::Bgr24 : PixelFormat::Bgra32;
    Bitmap picture = Bitmap::Uninitialized(clipped.width, clipped.height, format);
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < clipped.height; ++y) {
        const std::uint8_t* in = Row(clipped.y + y) + clipped.x;
        std::uint8_t* out = picture.Row(y);
        for (int x = 0; x < clipped.width; ++x, out += bpp) {
            out[0] = out[1] = out[2] = in[x];
            // A three-byte pixel must skip this write: out[3] would be the next pixel's blue, or
            // lie past the last pixel.
            if (bpp == 4) out[3] = shape_ == Shape::GreyAlpha ? in[x] : 0;
        }
    }
    return picture;
}

AlphaLayer AlphaLayer::Scaled(int width, int height) const {
    // The resampler treats blue, green and red alike, so the grey colour of a Bgr24 copy gives
    // the same levels as the whole picture would, at three quarters of its memory.
    Bitmap grey = Bitmap::Uninitialized(width_, height_, PixelFormat::Bgr24);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = Row(y);
        std::uint8_t* out = grey.Row(y);
        for (int x = 0; x < width_; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
    }
    const Bitmap scaled = CropScale(grey, 0, 0, width_, height_, width, height, PixelFormat::Bgr24);
    // The copy has served its purpose; dropping it now means it is not held while the new layer is
    // allocated.
    grey = Bitmap();
    AlphaLayer layer(scaled.Width(), scaled.Height(), Shape::NoAlpha);
    // shape_ takes part in ==, so an empty result is returned as the default layer and equals one.
    if (layer.Empty()) return AlphaLayer();
    for (int y = 0; y < layer.height_; ++y) {
        const std::uint8_t* in = scaled.Row(y);
        std::uint8_t* out = layer.levels_.data() + std::size_t(y) * layer.width_;
        for (int x = 0; x < layer.width_; ++x)
            out[x] = in[std::size_t(x) * 3];
    }
    return layer;
}

AlphaLayer AlphaLayer::Cut(const Rect& rect) const {
    // A cut is Bgra32; beyond the layer, and in the alpha byte of a layer without one, 0.
    AlphaLayer cut(rect.width, rect.height,
                   shape_ == Shape::GreyAlpha ? Shape::GreyAlpha : Shape::ZeroAlpha);
    for (int y = 0; y < cut.height_; ++y) {
        std::uint8_t* out = cut.levels_.data() + std::size_t(y) * cut.width_;
        std::memset(out, 0, std::size_t(cut.width_));
        const int sy = rect.y + y;
        if (sy < 0 || sy >= height_) continue;
        // The overlap in layer columns. For a layer 10 wide and a rect at x = -3, 8 wide, left is
        // 0 and right is 5: five levels go to out + 3, and the first three stay 0.
        const int left = std::max(rect.x, 0), right = std::min(rect.x + rect.width, width_);
        if (left < right)
            std::memcpy(out + (left - rect.x), Row(sy) + left, std::size_t(right - left));
    }
    return cut;
}

} // namespace visagist::maker
