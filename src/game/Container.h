// The game's files opened and read: the portrait container resfiles_01.bin (an entry's image
// located through the container reader, its texture read) and where the enable table keeps an
// entry's bit. Changes go through EntryChanges only. Every stored position is an unsigned 32-bit
// value, so positions are computed in 64 bits and checked before writing.
#pragma once

#include "common/FileHandle.h"
#include "common/PortraitTypes.h"
#include "game/ContainerReader.h"
#include "imaging/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace visagist {

constexpr std::int64_t TextureByteSize(int edge) {
    return TextureHeaderSize + 4 * std::int64_t(edge) * edge;
}

// Opening modes: low two bits access (0 read, 1 write, 2 both), high nibble sharing (0x00 to
// 0x40). Sharing has no effect here, but invalid modes (access 3, sharing above 0x40) are refused.
constexpr std::uint8_t ModeRead = 0x40, ModeWrite = 0x41, ModeReadWrite = 0x42;
// An existing file only (never created); the game's file names match without regard to letter
// case. A handle that is not open when the file cannot be opened (errno tells why).
FileHandle OpenGameFile(const std::string& path, std::uint8_t mode);

// The container file as a source for the container reader.
class FileHandleSource : public PositionedSource {
public:
    explicit FileHandleSource(const FileHandle& file) : file_(file) {}
    bool ReadAt(std::int64_t position, void* buffer, std::size_t count) const override {
        return file_.ReadAt(position, buffer, count);
    }
    std::int64_t Length() const override { return file_.Size(); }

private:
    const FileHandle& file_;
};

// The entry's image in the slot's image set; nullopt when it cannot be found: file missing, not
// "LINK", too few blocks or entries, a set that does not begin with "LINK", or tables lying
// outside the file.
std::optional<LocatedImage> LocateSlot(const std::string& path, int slot, int entry);
// The same on a file the caller has opened for reading (one routine doing many lookups).
std::optional<LocatedImage> LocateSlot(const FileHandle& file, int slot, int entry);

// The texture at the image offset as a Bgra32 picture; empty for textures below 16 × 16 and for
// pixels that lie outside the file.
Bitmap ReadSlotBitmap(const std::string& path, std::int64_t imageOffset);
Bitmap ReadSlotBitmap(const FileHandle& file, std::int64_t imageOffset);
// width × height pixels read row after row from the position; empty when the file is missing or
// too short.
Bitmap ReadRawPixels(const std::string& path, int width, int height, std::int64_t position);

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

} // namespace visagist
