// Little-endian loads and stores: every number in the game's files and in our picture files is
// stored least significant byte first, whatever the machine's own order.
#pragma once

#include <cstdint>

namespace visagist {

constexpr std::uint16_t LoadLE16(const std::uint8_t* bytes) {
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

constexpr std::uint32_t LoadLE32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

constexpr std::uint64_t LoadLE64(const std::uint8_t* bytes) {
    return std::uint64_t(LoadLE32(bytes)) | std::uint64_t(LoadLE32(bytes + 4)) << 32;
}

constexpr void StoreLE16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = std::uint8_t(value);
    bytes[1] = std::uint8_t(value >> 8);
}

constexpr void StoreLE32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
}

constexpr void StoreLE64(std::uint8_t* bytes, std::uint64_t value) {
    StoreLE32(bytes, std::uint32_t(value));
    StoreLE32(bytes + 4, std::uint32_t(value >> 32));
}

} // namespace visagist
