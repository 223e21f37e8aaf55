// Picture files written byte by byte, independent of the codecs under test.
#pragma once

#include "support/ByteBuffer.h"

namespace visagist::fixtures {

// A 24-bit uncompressed TGA of the given size, bottom row first, every pixel blue 40, green 80,
// red 120.
inline Bytes Tga24Bytes(int width, int height) {
    Bytes bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU16(bytes, std::uint16_t(width));
    PutU16(bytes, std::uint16_t(height));
    bytes.insert(bytes.end(), {24, 0});
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), {40, 80, 120});
    return bytes;
}

} // namespace visagist::fixtures
