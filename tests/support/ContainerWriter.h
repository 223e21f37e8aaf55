#pragma once

// Byte-level writers of the game's portrait files: the container resfiles_01.bin, the enable
// table KAODATA.S12, the program's side file data.bin and the game editor's makedata.s12.
// Everything is written from the files' tables; nothing here depends on src/game.

#include "support/ByteBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace visagist::fixtures {

// The four image sets of the game's container: texture edge and visible size of each slot.
struct SlotShape {
    int edge;
    std::uint16_t shownWidth, shownHeight;
};
inline constexpr std::array<SlotShape, 4> kStandardSlots{{
    {64, 48, 60},    // small head
    {32, 32, 32},    // micro head
    {512, 360, 512}, // half-body
    {128, 90, 128},  // medium head
}};
inline constexpr std::uint32_t kBlankImageSize = 48;
inline constexpr std::array<std::uint8_t, 4> kSetTrailer{0xEF, 0xCD, 0xAB, 0x89};

constexpr std::uint32_t TextureSizeFor(int edge) {
    return 44 + 4 * static_cast<std::uint32_t>(edge) * static_cast<std::uint32_t>(edge);
}

// The 44-byte texture header: "GT1G0500", size 44 + 4·edge², 32, 1, zeros, 4, 0x10, 0x01,
// dimension byte l·17 (l = log2 edge), 0, 0, 0x10, 0x21, 0.
Bytes TextureHeaderBytes(int edge);
// A texture as the game stores it: the header, then edge rows of edge BGRA pixels from the top.
Bytes TextureBytes(int edge, const std::function<std::array<std::uint8_t, 4>(int x, int y)>& bgra);
// A deterministic pattern that differs by seed (and from pixel to pixel).
Bytes TextureBytes(int edge, std::uint32_t seed);
// The 48-byte blank image: size field 48, dimension byte 0, one pixel 54 51 40 FF.
Bytes BlankImageBytes();

// The 32-byte head of an image set: "LINK", the entry count, the item table's start (32), 0, the
// info table's start (32 + 8 × entries), 12 zero bytes.
void PutImageSetHead(Bytes& out, std::uint32_t entries);

struct SetImage {
    Bytes bytes;
    std::uint16_t shownWidth = 1, shownHeight = 1;
};
struct ImageSetSpec {
    std::vector<SetImage> images;
};
struct ContainerSpec {
    std::vector<ImageSetSpec> sets;           // usually four: slots 0..3
    std::vector<Bytes> extraBlocks;           // blocks after the sets that are not image sets
    std::array<std::uint8_t, 8> headerTail{}; // bytes 8..15 of the file header
};
struct ContainerLayout { // absolute positions in the built file
    std::vector<std::uint64_t> blockOffsets, blockSizes;
    std::vector<std::vector<std::uint64_t>> imageOffsets; // [set][entry]: texture header position
    std::vector<std::vector<std::uint64_t>> itemRowOffsets, infoRowOffsets;
    std::uint64_t fileSize = 0;
};

// Lays the file out as the game does: 16-byte header "LINK", N, tail; block table; each set:
// header (LINK, E, 32, 0, 32+8E, zeros), item table, info table (0, w, h, 0), images in entry
// order each followed by 4 zero bytes when larger than 48, trailer EF CD AB 89 outside the set's
// size; then the extra blocks.
Bytes BuildContainer(const ContainerSpec& spec, ContainerLayout* layout = nullptr);

// The usual four sets (edges 64, 32, 512, 128; visible 48×60, 32×32, 360×512, 90×128) for
// `entries` entries; entry e is blank in all four sets when blankEvery > 0 and
// e % blankEvery == blankEvery - 1. Texture e of set s is TextureBytes(edge, StandardImageSeed).
ContainerSpec StandardContainer(int entries, int blankEvery = 0, std::uint32_t seed = 1);
std::uint32_t StandardImageSeed(std::uint32_t seed, int set, int entry);
bool IsStandardBlank(int entry, int blankEvery);

// Streaming form, for containers too large to hold in memory: the shape gives every image's
// size and visible size up front, the sources fill in the bytes in file order.
struct ContainerShape {
    struct Image {
        std::uint32_t size = kBlankImageSize;
        std::uint16_t shownWidth = 1, shownHeight = 1;
    };
    std::vector<std::vector<Image>> sets;
    std::vector<std::uint64_t> extraBlockSizes;
    std::array<std::uint8_t, 8> headerTail{};
};
// Throws std::length_error when a position would not fit the file's 32-bit fields.
ContainerLayout LayOutContainer(const ContainerShape& shape);
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;
// Fills `image` (reused between calls) with exactly the shape's number of bytes.
using ImageSource = std::function<void(int set, int entry, Bytes& image)>;
using BlockSource = std::function<void(int extraBlock, Bytes& block)>;
// Writes the whole file front to back into the sink; returns its layout. Throws
// std::length_error when a source gives another size than the shape says.
ContainerLayout StreamContainer(const ContainerShape& shape, const ImageSource& images,
                                const BlockSource& extraBlocks, const ByteSink& sink);

// KAODATA.S12: 12 header bytes, then one bit per entry, the first entry of a byte in its most
// significant bit.
Bytes EnableTableBytes(int entries, const std::function<bool(int)>& on);

// data.bin: 2000 names of 8 bytes (UTF-16LE, no terminator when 4 units; longer names are cut to
// 4), then 250 bytes of built-in bits at 16000 (most significant bit first): 16250 bytes.
Bytes DataBinBytes(const std::map<int, std::u16string>& names,
                   const std::function<bool(int)>& builtIn);

// One officer of the game editor's data; the parts are already in the game's code page.
struct OfficerRecord {
    Bytes firstPart, secondPart; // at most 4 bytes each
    std::uint16_t faceField = 0; // portrait number << 2, low bits free
};
inline constexpr std::size_t kEditDataHead = 24, kEditDataRecordSize = 264, kEditDataRecords = 150;
// makedata.s12: a 24-byte head, 150 records of 264 bytes at 24 + 264k (unused ones zero); within
// a record the second part at 0, the first part at 5, the u16 face field at 56.
Bytes EditDataBytes(const std::vector<OfficerRecord>& records);

// Writes the file, creating its parent folders; throws std::runtime_error on failure.
void WriteFileBytes(const std::string& path, const Bytes& bytes);

} // namespace visagist::fixtures
