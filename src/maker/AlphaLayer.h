// The maker's alpha layer at one byte a pixel: the opacity of the foreground over the
// background. As a picture (the alpha view) it is grey: blue, green and red hold the level, and
// the rule that made the layer decides the rest (the alpha byte the level or 0, or no alpha).
#pragma once

#include "imaging/Bitmap.h"
#include "maker/FrameGeometry.h"

#include <cstdint>
#include <vector>

namespace visagist::maker {

class AlphaLayer {
public:
    AlphaLayer() = default;
    // AlphaToGrey(picture): the level is the picture's alpha (0 for a picture without one).
    static AlphaLayer FromAlphaOf(const Bitmap& picture);
    // GreyFromColor(picture): the level is the colour's brightness.
    static AlphaLayer FromBrightnessOf(const Bitmap& picture);
    // AlphaToGrey of a Bgra32 picture whose alpha bytes all hold level.
    static AlphaLayer Filled(int width, int height, std::uint8_t level);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::uint8_t* Row(int y) const { return levels_.data() + std::size_t(y) * width_; }
    std::size_t ByteSize() const { return levels_.size(); }

    // The layer as a picture, the bytes the rule that made it gives.
    Bitmap Picture() const;
    // The part inside region (clipped to the layer) as a picture.
    Bitmap PictureRegion(const Rect& region) const;
    // CropScale(Picture(), whole layer, width × height, Bgr24): the zoom.
    AlphaLayer Scaled(int width, int height) const;
    // A 1:1 cut of the rectangle as a Bgra32 picture; beyond the layer every byte is 0.
    AlphaLayer Cut(const Rect& rect) const;

    bool operator==(const AlphaLayer&) const = default;

private:
    // How the layer reads as a picture.
    enum class Shape {
        GreyAlpha, // Bgra32, all four bytes the level
        ZeroAlpha, // Bgra32, alpha byte 0
        NoAlpha,   // Bgr24
    };
    AlphaLayer(int width, int height, Shape shape);

    int width_ = 0;
    int height_ = 0;
    Shape shape_ = Shape::GreyAlpha;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> levels_;
};

} // namespace visagist::maker
