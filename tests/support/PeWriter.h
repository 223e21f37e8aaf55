#pragma once

// A minimal but valid Windows PE executable carrying a version resource, written byte by byte
// from the PE and VS_VERSIONINFO layouts, for the version-record reader and the demo game.

#include "support/ByteBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace visagist::fixtures {

struct VersionRecordSpec {
    bool withFixedInfo = true;
    // VS_FIXEDFILEINFO: signature, structure version, file version hi/lo, product version hi/lo,
    // flags mask, flags, OS (VOS_NT_WINDOWS32), type (VFT_APP), subtype, date hi/lo.
    std::array<std::uint32_t, 13> fixedInfo{
        0xFEEF04BD, 0x00010000, 0x00010000, 0x00000002, 0x00010000, 0x00000002, 0x0000003F,
        0,          0x00040004, 0x00000001, 0,          0,          0};
    // VarFileInfo\Translation entries (language, code page); empty = no VarFileInfo block.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    struct StringTable {
        std::string key;                                         // e.g. "080404B0"
        std::vector<std::pair<std::string, std::string>> values; // UTF-8, written as UTF-16LE
    };
    std::vector<StringTable> stringTables; // all inside one StringFileInfo block
};

// The VS_VERSIONINFO block tree. Each block: u16 length, u16 value length, u16 type (1 text,
// 0 binary), UTF-16 key with terminator, padding to 4, value, padding to 4, children.
Bytes VersionResourceBytes(const VersionRecordSpec& spec);

struct PeResource {
    std::uint16_t type = 16; // 16 = RT_VERSION, 24 = RT_MANIFEST, ...
    std::uint16_t id = 1;
    std::uint16_t language = 0x0804;
    Bytes data;
};

struct PeImageSpec {
    bool pe64 = false;
    std::vector<PeResource> resources; // empty = no .rsrc section
    // Bytes placed in .rsrc before the resource directory, so that a reader must take the
    // directory's RVA from data directory 2 rather than assume the section's start.
    std::uint32_t resourceDirectoryShift = 0;
};

// Layout: MZ header and stub (e_lfanew 0x80), "PE\0\0", COFF header, optional header (PE32 0x10B
// or PE32+ 0x20B), .text at RVA 0x1000 / file 0x200, .rsrc at RVA 0x2000 / file 0x400, so RVAs
// and file offsets differ. The resource tree is type → id → language → data entry (RVA, size).
Bytes PeExecutableBytes(const PeImageSpec& spec);

// One RT_VERSION resource, id 1, in language 0x0804 or that of the record's first translation.
// An empty versionResource gives an executable without a resource section.
Bytes PeExecutableBytes(const Bytes& versionResource, bool pe64 = false);

// CompanyName, FileDescription, FileVersion, ProductName in the string table "%04X04B0" and the
// translation (language, 1200).
VersionRecordSpec GameVersionRecord(std::uint16_t language);

// Where the pieces of PeExecutableBytes land, for tests that damage them on purpose.
inline constexpr std::uint32_t kPeHeaderOffset = 0x80;
inline constexpr std::uint32_t kPeResourceSectionRva = 0x2000;
inline constexpr std::uint32_t kPeResourceSectionFileOffset = 0x400;

} // namespace visagist::fixtures
