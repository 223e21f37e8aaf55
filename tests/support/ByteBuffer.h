#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist::fixtures {

using Bytes = std::vector<std::uint8_t>;

// Little-endian appends and patches: every number in the game's files and in PE files is
// little-endian.
void PutU8(Bytes& out, std::uint8_t value);
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutU64(Bytes& out, std::uint64_t value);
void PutZeros(Bytes& out, std::size_t count);
void PutText(Bytes& out, const std::string& ascii); // the characters, no terminator
void PadTo(Bytes& out, std::size_t alignment);      // zero bytes up to the next multiple

void SetU16(Bytes& out, std::size_t position, std::uint16_t value);
void SetU32(Bytes& out, std::size_t position, std::uint32_t value);

std::uint16_t GetU16(const Bytes& in, std::size_t position);
std::uint32_t GetU32(const Bytes& in, std::size_t position);

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// UTF-8 to UTF-16 code units; the fixtures only hold valid UTF-8.
std::u16string Utf16FromUtf8(const std::string& utf8);

} // namespace visagist::fixtures
