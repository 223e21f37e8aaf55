// The version record of a Windows executable (its VS_VERSIONINFO resource), read from the PE
// file itself: the fixed part, the first translation and the strings of the matching table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace visagist {

struct VersionInfo {
    // Signature 0xFEEF04BD, structure version, file version high/low, product version high/low,
    // flags mask, flags, operating system, file type, file subtype, file date high/low.
    std::array<std::uint32_t, 13> FixedInfo{};
    std::string CompanyName; // all texts UTF-8
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string LocalPort;     // "66500" when the record has none
    std::int32_t Language = 0; // language of the first translation, 0 when none
    std::int32_t CodePage = 0; // its code page, 0 when none
};

// Executables larger than this are refused without being read.
inline constexpr std::uint64_t MaxExecutableBytes = 256ull << 20;

// Fills info from the executable's version record. False, with info untouched, when the file is
// missing, is no PE executable, or its record has no fixed part or no CompanyName string in the
// table of its first translation (table 00000000 when there is no translation).
bool ReadVersionInfo(const std::string& path, VersionInfo& info);

// The same over an executable already in memory.
bool ReadVersionInfoFromBytes(const std::uint8_t* data, std::size_t size, VersionInfo& info);

} // namespace visagist
