// The portrait container resfiles_01.bin: four image sets (one per portrait slot), each an item
// table (image position relative to the set, image size), an info table (visible width and
// height) and the textures themselves. All numbers are little-endian; every stored position is
// an unsigned 32-bit value, so positions are computed in 64 bits and checked before writing.
#pragma once

#include "common/PortraitTypes.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <string>

namespace visagist {

// The file: a head ("LINK", the number of sets, …), then a row a set holding its position. A set:
// its head, then an item row and an info row an entry, then the textures.
constexpr std::int64_t FileHeaderSize = 16, BlockRowSize = 8, SetHeaderSize = 32;
constexpr std::int64_t ItemRowSize = 8, InfoRowSize = 12;
constexpr std::int64_t BlankImageSize = 48;
constexpr int TextureHeaderSize = 44;

// The visible size that goes with log2 of a texture edge: that of the type whose texture has
// this edge (5 → 32 × 32, 6 → 48 × 60, 7 → 90 × 128, 9 → 360 × 512), any other → 1 × 1.
VisibleSize VisibleSizeForLog2(int l);
constexpr std::int64_t TextureByteSize(int edge) {
    return TextureHeaderSize + 4 * std::int64_t(edge) * edge;
}

// The located record of one image of one entry; stale as soon as anything writes to the file.
struct PortraitSlot {
    std::int64_t ImageOffset = 0;   // absolute position of the texture header
    std::int64_t ImageSize = 0;     // size from the item row
    std::int64_t SetOffset = 0;     // absolute position of the image set
    std::int64_t ItemRowOffset = 0; // absolute position of the entry's item row
    std::int64_t InfoRowOffset = 0; // absolute position of the entry's info row
    std::uint16_t ShownWidth = 0;
    std::uint16_t ShownHeight = 0;
};

// The image is the 48-byte blank image (an item row that claims less holds no texture either).
constexpr bool IsBlank(const PortraitSlot& image) {
    return image.ImageSize <= BlankImageSize;
}

// Opening modes: low two bits access (0 read, 1 write, 2 both), high nibble sharing (0x00 to
// 0x40). Sharing has no effect here, but invalid modes (access 3, sharing above 0x40) are refused.
constexpr std::uint8_t ModeRead = 0x40, ModeWrite = 0x41, ModeReadWrite = 0x42;
// An existing file only (never created); the game's file names match without regard to letter
// case. Returns a descriptor, or -1.
int OpenGameFile(const std::string& path, std::uint8_t mode);

// Sum of bytes[i] << 8·(i mod 4) for i in [start, start + count).
std::uint32_t ReadLE(const std::uint8_t* bytes, int start, int count);
// Smallest l ≥ 0 with 2^l ≥ x (0 for x ≤ 1).
int Log2Ceil(std::int64_t x);

// Fills the record and returns the number of entries E of the slot's image set (as 16 bits);
// 0 when the image was not found: file missing, not "LINK", too few blocks or entries, or tables
// lying outside the file.
std::uint16_t LocateSlot(const std::string& path, int slot, int entry, PortraitSlot& record);

class FileHandle;
// The same on a file the caller has opened for reading (one routine doing many lookups).
std::uint16_t LocateSlot(const FileHandle& file, int slot, int entry, PortraitSlot& record);

// The texture at the image offset as a Bgra32 picture; empty for textures below 16 × 16 and for
// pixels that lie outside the file.
Bitmap ReadSlotBitmap(const std::string& path, std::int64_t imageOffset);
Bitmap ReadSlotBitmap(const FileHandle& file, std::int64_t imageOffset);
// width × height pixels read row after row from the position; empty when the file is missing or
// too short.
Bitmap ReadRawPixels(const std::string& path, int width, int height, std::int64_t position);
// Writes the picture, brought to width × height Bgra32, row after row at the position.
bool WriteRawPixels(const std::string& path, const Bitmap& bitmap, int width, std::int64_t position,
                    int height);

// Writes the picture (cut or padded to the slot's edge) into the entry's texture: in place over
// a full texture of the slot's edge, else appended as a new texture at the end of the file with
// the entry switched on. False when nothing could be located or written; nothing changes then.
bool WriteSlotBitmap(const std::string& path, const Bitmap& bitmap, int slot, int entry);
// Turns the image into the 48-byte blank image and switches the entry off.
bool BlankSlot(const std::string& path, int slot, int entry);
// Exchanges the item rows of two entries in every image set where both can be located.
// True when every slot was exchanged; a slot where either entry cannot be located is left alone.
bool SwapEntries(const std::string& path, int a, int b);

// The container of the game folder: GameDir + "resfiles_01.bin", any letter case.
std::string ContainerPath(const std::string& gameDir);
// The enable table of the game folder the container lives in: GameDir + "Data/KAODATA.S12".
std::string EnableTablePath(const std::string& gameDir);
// The table is a 12-byte head, then one bit an entry, the first entry of a byte in its high bit;
// entry numbers are taken as 16 bits.
constexpr std::int64_t EnableTableHead = 12;
constexpr std::int64_t EnableBitPosition(int entry) {
    return EnableTableHead + std::uint16_t(entry) / 8;
}
constexpr std::uint8_t EnableBitMask(int entry) {
    return std::uint8_t(1u << (7 - std::uint16_t(entry) % 8));
}
// Sets or clears the entry's enable bit; false when the table is missing, too short or
// cannot be written.
bool SetEnableBit(const std::string& gameDir, int entry, bool on);

} // namespace visagist
