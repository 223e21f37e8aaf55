/*
 * Builds little-endian byte images for the fixtures and reads numbers back from them. The Put
 * functions append to a growing buffer, while the Set and Get functions work on bytes that must
 * already exist and throw std::out_of_range past the end, so a field can be appended first and
 * patched later. The checksum and the UTF-16 conversion keep no state between calls.
 */
#include "support/ByteBuffer.h"

#include <stdexcept>

namespace visagist::fixtures {

void PutU8(Bytes& out, std::uint8_t value) {
    out.push_back(value);
}

void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU64(Bytes& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutZeros(Bytes& out, std::size_t count) {
    out.insert(out.end(), count, 0);
}

void PutText(Bytes& out, const std::string& ascii) {
    out.insert(out.end(), ascii.begin(), ascii.end());
}

void PadTo(Bytes& out, std::size_t alignment) {
    // A buffer of 13 bytes with alignment 4 gains three zeros; one already at a multiple gains
    // none.
    while (out.size() % alignment != 0)
        out.push_back(0);
}

void SetU16(Bytes& out, std::size_t position, std::uint16_t value) {
    out.at(position) = static_cast<std::uint8_t>(value);
    out.at(position + 1) = static_cast<std::uint8_t>(value >> 8);
}

void SetU32(Bytes& out, std::size_t position, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.at(position + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t GetU16(const Bytes& in, std::size_t position) {
    return static_cast<std::uint16_t>(in.at(position) | in.at(position + 1) << 8);
}

std::uint32_t GetU32(const Bytes& in, std::size_t position) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in.at(position + i)) << (8 * i);
    return value;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::u16string Utf16FromUtf8(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > utf8.size())
            throw std::invalid_argument("truncated UTF-8 in a fixture text");
        // The mask drops the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which gives the surrogate pair D83D DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

} // namespace visagist::fixtures
