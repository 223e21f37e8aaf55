// Reading, writing and making pictures pixel by pixel in the imaging tests.
#pragma once

#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <random>

namespace visagist::testing {

using Pixel = std::array<int, 4>; // blue, green, red, alpha (−1 for Bgr24)

// The −1 for a missing alpha lies outside 0..255, so a Bgr24 pixel never equals an expected value
// with a real alpha.
inline Pixel PixelAt(const Bitmap& image, int x, int y) {
    const std::uint8_t* p = image.Row(y) + std::size_t(x) * image.BytesPerPixel();
    return {p[0], p[1], p[2], image.BytesPerPixel() == 4 ? p[3] : -1};
}

// Writes only as many channels as the format has: for Bgr24 the alpha in bgra is ignored.
inline void PutPixel(Bitmap& image, int x, int y, Pixel bgra) {
    std::uint8_t* p = image.Row(y) + std::size_t(x) * image.BytesPerPixel();
    for (int c = 0; c < image.BytesPerPixel(); ++c)
        p[c] = std::uint8_t(bgra[c]);
}

// The standard fixes the output of mt19937 for a given seed, so a failing test sees the same bytes
// on each run. Alpha is random too.
inline Bitmap RandomPicture(int width, int height, PixelFormat format, unsigned seed) {
    Bitmap image(width, height, format);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < image.ByteSize(); ++i)
        image.Bits()[i] = std::uint8_t(random());
    return image;
}

inline Bitmap Filled(int width, int height, Pixel bgra, PixelFormat format = PixelFormat::Bgra32) {
    Bitmap image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutPixel(image, x, y, bgra);
    return image;
}

} // namespace visagist::testing
