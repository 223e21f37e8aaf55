/*
 * Builds a version resource and wraps it in a small PE image, all in memory. A record spec becomes
 * a tree of nested version blocks, the tree becomes the data of one resource, and the resource
 * section is laid out for a fixed RVA before the headers that state its size are written. Sizes
 * and offsets are thus computed ahead of the bytes they describe, and two checks throw when the
 * resource tree or the optional header comes out at another size.
 */
#include "support/PeWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

namespace visagist::fixtures {
namespace {

void PutUtf16Z(Bytes& out, const std::string& utf8) {
    for (char16_t unit : Utf16FromUtf8(utf8))
        PutU16(out, unit);
    PutU16(out, 0);
}

// One version block; children start on 4-byte boundaries and the length does not count the
// padding after the last child, as resource compilers write it.
Bytes VersionBlock(const std::string& key, std::uint16_t type, const Bytes& value,
                   std::uint16_t valueLength, const std::vector<Bytes>& children) {
    // Padding is counted from this block's own first byte. It still holds in the finished tree
    // because a parent places each child on a 4-byte boundary of its own buffer.
    Bytes out;
    // Holds the place of the length, which is known only once the children are in.
    PutU16(out, 0);
    PutU16(out, valueLength);
    PutU16(out, type);
    PutUtf16Z(out, key);
    PadTo(out, 4);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        PadTo(out, 4);
        out.insert(out.end(), child.begin(), child.end());
    }
    // The length field has 16 bits; a longer block would be written with a truncated length.
    if (out.size() > 0xFFFF) throw std::length_error("version block longer than 65535 bytes");
    SetU16(out, 0, static_cast<std::uint16_t>(out.size()));
    return out;
}

// The language of the first VarFileInfo\Translation entry of a block tree this file wrote.
std::optional<std::uint16_t> FirstTranslationLanguage(const Bytes& versionResource) {
    // Searches for the key as UTF-16 with its terminator, 24 bytes, instead of walking the blocks.
    Bytes key;
    PutUtf16Z(key, "Translation");
    const auto found =
        std::search(versionResource.begin(), versionResource.end(), key.begin(), key.end());
    if (found == versionResource.end()) return std::nullopt;
    std::size_t value = static_cast<std::size_t>(found - versionResource.begin()) + key.size();
    // The value follows the key at the next 4-byte boundary. In a block starting at offset b the
    // key runs from b + 6 to b + 30, so the value is at b + 32, and its first word is the
    // language.
    value = (value + 3) / 4 * 4;
    if (value + 2 > versionResource.size()) return std::nullopt;
    return GetU16(versionResource, value);
}

// Rounds up by integer division: 0x201 to a multiple of 0x200 gives 0x400, while 0x200 and 0 stay
// as they are. The sum must fit in 32 bits.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The .rsrc section content: directory tables (root, per type, per id), then data entries, then
// the data, each piece 8-byte aligned as the linker places them.
Bytes ResourceSection(const std::vector<PeResource>& resources, std::uint32_t sectionRva,
                      std::uint32_t directoryShift) {
    // Sorted maps give the ascending ids that the PE format asks for in a directory table, and the
    // same order in each loop below. Of two resources with equal type, id and language the later
    // one wins. The pointers refer into the caller's vector.
    std::map<std::uint16_t, std::map<std::uint16_t, std::map<std::uint16_t, const PeResource*>>>
        tree;
    for (const PeResource& resource : resources)
        tree[resource.type][resource.id][resource.language] = &resource;

    // A table is a 16-byte header followed by 8 bytes per entry.
    auto tableSize = [](std::size_t entries) {
        return 16 + 8 * static_cast<std::uint32_t>(entries);
    };
    // Offsets inside the tree count from the directory's start, not from the section's.
    std::uint32_t position = tableSize(tree.size());
    std::map<std::uint16_t, std::uint32_t> typeTable;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint32_t> idTable;
    for (const auto& [type, ids] : tree) {
        typeTable[type] = position;
        position += tableSize(ids.size());
    }
    std::size_t leafCount = 0;
    // A second pass is needed because the id tables start only after the last type table.
    for (const auto& [type, ids] : tree)
        for (const auto& [id, languages] : ids) {
            idTable[{type, id}] = position;
            position += tableSize(languages.size());
            leafCount += languages.size();
        }
    position = AlignUp(position, 8);
    const std::uint32_t firstDataEntry = position;
    position += 16 * static_cast<std::uint32_t>(leafCount);

    // From here on a tree offset is out.size() minus directoryShift.
    Bytes out(directoryShift, 0xCC);
    // Aligns relative to the directory, as AlignUp does with the computed offsets, so the two
    // agree even for a shift that is not a multiple of 8.
    auto alignTree = [&out, directoryShift] {
        while ((out.size() - directoryShift) % 8 != 0)
            out.push_back(0);
    };
    auto putTableHeader = [&out](std::size_t idEntries) {
        PutU32(out, 0);          // characteristics
        PutU32(out, 0x4D2A5F00); // time stamp
        PutU16(out, 4);          // major version
        PutU16(out, 0);
        PutU16(out, 0); // named entries
        PutU16(out, static_cast<std::uint16_t>(idEntries));
    };
    // The high bit marks an entry that leads to another table; the language entries below leave it
    // clear because they lead to a data entry.
    constexpr std::uint32_t kSubdirectory = 0x80000000;

    // The tables must be written in the order in which the offsets were assigned: root, type
    // tables, id tables.
    putTableHeader(tree.size());
    for (const auto& [type, ids] : tree) {
        PutU32(out, type);
        PutU32(out, kSubdirectory | typeTable[type]);
    }
    for (const auto& [type, ids] : tree) {
        putTableHeader(ids.size());
        for (const auto& [id, languages] : ids) {
            PutU32(out, id);
            PutU32(out, kSubdirectory | idTable[{type, id}]);
        }
    }
    // Data entries are numbered as the language entries are written, and leaves keeps that order
    // for both the entries and the data.
    std::uint32_t dataEntry = firstDataEntry;
    std::vector<const PeResource*> leaves;
    for (const auto& [type, ids] : tree)
        for (const auto& [id, languages] : ids) {
            putTableHeader(languages.size());
            for (const auto& [language, resource] : languages) {
                PutU32(out, language);
                PutU32(out, dataEntry);
                dataEntry += 16;
                leaves.push_back(resource);
            }
        }
    alignTree();
    // Catches a table written with another size than the first pass assumed, which would leave the
    // stored offsets pointing at the wrong bytes.
    if (out.size() - directoryShift != firstDataEntry) throw std::logic_error("resource tree size");

    // Runs ahead of the output to state where each leaf's data will land.
    std::uint32_t dataPosition = AlignUp(position, 8);
    for (const PeResource* leaf : leaves) {
        PutU32(out, sectionRva + directoryShift + dataPosition); // an RVA, not a tree offset
        PutU32(out, static_cast<std::uint32_t>(leaf->data.size()));
        PutU32(out, 0); // code page
        PutU32(out, 0);
        // Only the position is rounded; the entry above keeps the exact size. After 5 bytes at 88
        // the next leaf starts at 96.
        dataPosition = AlignUp(dataPosition + static_cast<std::uint32_t>(leaf->data.size()), 8);
    }
    for (const PeResource* leaf : leaves) {
        // Repeats the rounding of dataPosition in actual bytes. Nothing is padded after the last
        // leaf, so the section ends with its data.
        alignTree();
        out.insert(out.end(), leaf->data.begin(), leaf->data.end());
    }
    return out;
}

} // namespace

// Works from the innermost blocks outwards, since a parent copies its children as finished bytes.
// Without fixed info the root keeps a value length of 0.
Bytes VersionResourceBytes(const VersionRecordSpec& spec) {
    Bytes fixed;
    if (spec.withFixedInfo)
        for (std::uint32_t word : spec.fixedInfo)
            PutU32(fixed, word);

    std::vector<Bytes> children;
    if (!spec.stringTables.empty()) {
        std::vector<Bytes> tables;
        for (const auto& table : spec.stringTables) {
            std::vector<Bytes> strings;
            for (const auto& [name, text] : table.values) {
                Bytes value;
                PutUtf16Z(value, text);
                strings.push_back(
                    VersionBlock(name, 1, value, static_cast<std::uint16_t>(value.size() / 2), {}));
            }
            tables.push_back(VersionBlock(table.key, 1, {}, 0, strings));
        }
        children.push_back(VersionBlock("StringFileInfo", 1, {}, 0, tables));
    }
    if (!spec.translations.empty()) {
        Bytes value;
        // The pairs share one value, language before code page. Its length is in bytes, unlike
        // that of the strings: 4 for one pair.
        for (const auto& [language, codePage] : spec.translations) {
            PutU16(value, language);
            PutU16(value, codePage);
        }
        const Bytes var =
            VersionBlock("Translation", 0, value, static_cast<std::uint16_t>(value.size()), {});
        children.push_back(VersionBlock("VarFileInfo", 1, {}, 0, {var}));
    }
    return VersionBlock("VS_VERSION_INFO", 0, fixed, static_cast<std::uint16_t>(fixed.size()),
                        children);
}

Bytes PeExecutableBytes(const PeImageSpec& spec) {
    constexpr std::uint32_t kFileAlignment = 0x200;
    constexpr std::uint32_t kSectionAlignment = 0x1000;
    constexpr std::uint32_t kTextRva = 0x1000;
    constexpr std::uint32_t kTextFileOffset = 0x200;
    const bool withResources = !spec.resources.empty();

    const Bytes code{0x31, 0xC0, 0xC3}; // xor eax, eax; ret
    // The section's RVA goes in because data entries hold RVAs, not offsets in the tree.
    const Bytes resources = withResources ? ResourceSection(spec.resources, kPeResourceSectionRva,
                                                            spec.resourceDirectoryShift)
                                          : Bytes{};
    const auto resourceSize = static_cast<std::uint32_t>(resources.size());
    // The size in the file is rounded to 0x200 and the size in memory to 0x1000: 0x458 bytes of
    // resources take 0x600 in the file and give an image size of 0x3000.
    const std::uint32_t resourceRaw = AlignUp(resourceSize, kFileAlignment);
    const std::uint32_t imageSize =
        withResources ? kPeResourceSectionRva + AlignUp(resourceSize, kSectionAlignment)
                      : kTextRva + kSectionAlignment;
    const std::uint16_t sections = withResources ? 2 : 1;

    Bytes out;
    // MZ header: only the magic and e_lfanew matter to a PE reader.
    PutText(out, "MZ");
    for (std::uint16_t word : {0x90, 3, 0, 4, 0, 0xFFFF, 0, 0xB8, 0, 0, 0, 0x40, 0})
        PutU16(out, word);
    PutZeros(out, 0x3C - out.size());
    PutU32(out, kPeHeaderOffset);
    // The stub prints the text that follows it: its code is 14 bytes long, and the 0x0E loaded as
    // the text's address is that length. The text ends in $ because the DOS print call stops
    // there.
    for (std::uint8_t byte :
         {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21})
        PutU8(out, byte);
    PutText(out, "This program cannot be run in DOS mode.\r\r\n$");
    PutZeros(out, kPeHeaderOffset - out.size());

    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    PutText(out, std::string("PE\0\0", 4));
    PutU16(out, spec.pe64 ? 0x8664 : 0x014C); // machine
    PutU16(out, sections);
    PutU32(out, 0x4D2A5F00); // time stamp
    PutU32(out, 0);          // symbol table
    PutU32(out, 0);
    PutU16(out, spec.pe64 ? 240 : 224);       // optional header size
    PutU16(out, spec.pe64 ? 0x0022 : 0x0102); // executable, large-address-aware / 32-bit machine

    const std::size_t optionalStart = out.size();
    PutU16(out, spec.pe64 ? 0x20B : 0x10B);
    PutU8(out, 9); // linker version
    PutU8(out, 0);
    PutU32(out, kFileAlignment); // size of code
    PutU32(out, resourceRaw);    // size of initialised data
    PutU32(out, 0);
    PutU32(out, kTextRva); // entry point
    PutU32(out, kTextRva); // base of code
    // Both branches write 8 bytes: PE32+ drops the base of data and widens the image base to 64
    // bits.
    if (spec.pe64) {
        PutU64(out, 0x140000000);
    } else {
        PutU32(out, kPeResourceSectionRva); // base of data
        PutU32(out, 0x400000);
    }
    PutU32(out, kSectionAlignment);
    PutU32(out, kFileAlignment);
    for (std::uint16_t word : {5, 1, 0, 0, 5, 1}) // OS, image, subsystem versions
        PutU16(out, word);
    PutU32(out, 0); // Win32 version value
    PutU32(out, imageSize);
    PutU32(out, kTextFileOffset); // size of headers
    PutU32(out, 0);               // checksum
    PutU16(out, 2);               // Windows GUI subsystem
    PutU16(out, 0);
    // These four fields are 8 bytes wide in PE32+ and 4 in PE32, which makes the whole difference
    // between the header sizes 240 and 224.
    for (std::uint32_t amount : {0x100000u, 0x1000u, 0x100000u, 0x1000u}) // stack, heap
        spec.pe64 ? PutU64(out, amount) : PutU32(out, amount);
    PutU32(out, 0);  // loader flags
    PutU32(out, 16); // data directories
    for (int directory = 0; directory < 16; ++directory) {
        const bool isResource = directory == 2 && withResources;
        // Entry 2 is the resource directory. The shift is added to the RVA and taken off the size,
        // so the filler before the directory lies outside the stated range.
        PutU32(out, isResource ? kPeResourceSectionRva + spec.resourceDirectoryShift : 0);
        PutU32(out, isResource ? resourceSize - spec.resourceDirectoryShift : 0);
    }
    // The size was already stated in the COFF header, and a reader finds the section headers by
    // it.
    if (out.size() - optionalStart != (spec.pe64 ? 240u : 224u))
        throw std::logic_error("optional header size");

    auto putSection = [&out](const char* name, std::uint32_t virtualSize, std::uint32_t rva,
                             std::uint32_t rawSize, std::uint32_t rawOffset,
                             std::uint32_t characteristics) {
        std::string padded(name);
        // The name field is exactly 8 bytes, filled with zeros; a longer name would be cut.
        padded.resize(8, '\0');
        PutText(out, padded);
        PutU32(out, virtualSize);
        PutU32(out, rva);
        PutU32(out, rawSize);
        PutU32(out, rawOffset);
        PutZeros(out, 12); // relocations, line numbers and their counts
        PutU32(out, characteristics);
    };
    putSection(".text", static_cast<std::uint32_t>(code.size()), kTextRva, kFileAlignment,
               kTextFileOffset, 0x60000020);
    if (withResources)
        putSection(".rsrc", resourceSize, kPeResourceSectionRva, resourceRaw,
                   kPeResourceSectionFileOffset, 0x40000040);
    // With two sections and PE32+ the headers end at 0x1D8, 40 bytes short of 0x200. Headers
    // beyond that would make this unsigned subtraction wrap.
    PutZeros(out, kTextFileOffset - out.size());

    out.insert(out.end(), code.begin(), code.end());
    // Needed without resources too, because the .text header promises 0x200 bytes in the file.
    PutZeros(out, kPeResourceSectionFileOffset - out.size());
    if (withResources) {
        out.insert(out.end(), resources.begin(), resources.end());
        // The section starts at a multiple of 0x200, so padding the whole file brings it to the
        // raw size in its header.
        PadTo(out, kFileAlignment);
    }
    return out;
}

Bytes PeExecutableBytes(const Bytes& versionResource, bool pe64) {
    PeImageSpec spec;
    spec.pe64 = pe64;
    if (!versionResource.empty()) {
        PeResource version;
        version.type = 16;
        version.id = 1;
        // Files the resource under the language the record itself names; a record without a
        // translation falls back to 0x0804.
        version.language = FirstTranslationLanguage(versionResource).value_or(0x0804);
        version.data = versionResource;
        spec.resources.push_back(std::move(version));
    }
    return PeExecutableBytes(spec);
}

VersionRecordSpec GameVersionRecord(std::uint16_t language) {
    VersionRecordSpec spec;
    spec.translations = {{language, 1200}};
    // Eight hex digits and the terminator; a 16-bit language never needs more than four digits.
    // 04B0 is 1200 in hex, so the key matches the translation: 2052 gives "080404B0".
    char key[9];
    std::snprintf(key, sizeof key, "%04X04B0", static_cast<unsigned>(language));
    // 2052 is 0x0804, simplified Chinese; any other language gets the traditional spelling.
    const std::string product = language == 2052 ? "三国志12" : "三國志12";
    spec.stringTables.push_back({key,
                                 {{"CompanyName", "KOEI TECMO GAMES CO., LTD."},
                                  {"FileDescription", product},
                                  {"FileVersion", "1.0.0.2"},
                                  {"ProductName", product}}});
    return spec;
}

} // namespace visagist::fixtures
