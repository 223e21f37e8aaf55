// 32-bit BMP files written byte by byte (40-byte header, no compression, bottom row first, the
// fourth byte of each pixel its alpha), independent of the codecs under test.
#pragma once

#include "support/ByteBuffer.h"

#include <array>
#include <functional>

namespace visagist::fixtures {

using BgraPixel = std::array<std::uint8_t, 4>; // blue, green, red, alpha

inline Bytes Bgra32BmpBytes(int width, int height,
                            const std::function<BgraPixel(int x, int y)>& pixel) {
    const std::uint32_t pixelBytes = 4u * std::uint32_t(width) * std::uint32_t(height);
    Bytes bytes;
    PutText(bytes, "BM");
    PutU32(bytes, 54 + pixelBytes);
    PutU32(bytes, 0);
    PutU32(bytes, 54);
    PutU32(bytes, 40);
    PutU32(bytes, std::uint32_t(width));
    PutU32(bytes, std::uint32_t(height));
    PutU16(bytes, 1);
    PutU16(bytes, 32);
    PutU32(bytes, 0); // no compression
    PutU32(bytes, pixelBytes);
    PutU32(bytes, 2835);
    PutU32(bytes, 2835);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const BgraPixel p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    return bytes;
}

} // namespace visagist::fixtures
