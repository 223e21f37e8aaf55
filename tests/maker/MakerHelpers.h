// Pictures and comparisons for the maker tests.
#pragma once

#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <random>

namespace visagist::testing {

// Fast pseudo-random bytes (xorshift), so that large test pictures stay cheap to make.
inline Bitmap RandomLayer(int width, int height, PixelFormat format, unsigned seed) {
    Bitmap image(width, height, format);
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    std::uint8_t* bytes = image.Bits();
    for (std::size_t i = 0; i < image.ByteSize(); ++i) {
        if (i % 8 == 0) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
        }
        bytes[i] = std::uint8_t(state >> (8 * (i % 8)));
    }
    return image;
}

// Grey: all four bytes of a pixel equal, as the maker's alpha layer.
inline Bitmap RandomGrey(int width, int height, unsigned seed) {
    Bitmap image(width, height, PixelFormat::Bgra32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = std::uint8_t(random());
            for (int c = 0; c < 4; ++c)
                image.Row(y)[x * 4 + c] = v;
        }
    return image;
}

inline Bitmap Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                    std::uint8_t a) {
    Bitmap image(width, height, PixelFormat::Bgra32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Row(y) + x * 4;
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        }
    return image;
}

// Blue, green, red, alpha (alpha −1 for a picture without one).
inline std::array<int, 4> PixelOf(const Bitmap& image, int x, int y) {
    const std::uint8_t* p = image.Row(y) + std::size_t(x) * image.BytesPerPixel();
    return {p[0], p[1], p[2], image.BytesPerPixel() == 4 ? p[3] : -1};
}

} // namespace visagist::testing
