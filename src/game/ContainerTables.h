// The container's tables read once for a routine that looks up many entries (the list load):
// the file header, the block rows of the four image sets and each set's item and info tables.
// A lookup then costs no read and gives what LocateSlot gives on the file as it was read.
#pragma once

#include "game/Container.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace visagist {

class FileHandle;

class ContainerTables {
public:
    // Reads the tables of the container opened for reading; the handle must outlive the
    // tables. A missing or unusable file gives tables in which every lookup fails.
    explicit ContainerTables(const FileHandle& file);

    // As LocateSlot on the same file. Entries past the rows held (a set of more than 65536
    // entries) are looked up in the file.
    std::optional<LocatedImage> Locate(int slot, int entry) const;

    // As ReadSlotBitmap on the same file; a micro head costs one read.
    Bitmap ReadTexture(std::int64_t imageOffset) const;
    // A 32 × 32 texture's pixels (32 rows of 128 bytes) in one read into pixels; false, with the
    // pixels undefined, when the texture has another size or is cut short.
    bool ReadMicroHead(std::int64_t imageOffset, std::uint8_t* pixels) const;

private:
    struct ImageSet {
        std::optional<ImageSetHeader> header; // when the block row and the set's head were read
        std::vector<std::uint8_t> items;      // item rows, as far as the file holds them
        std::vector<std::uint8_t> shown;      // bytes 4 to 7 of each info row the file holds
        std::size_t rowsHeld = 0;             // entries whose rows were asked for
    };

    const FileHandle& file_;
    std::array<ImageSet, SlotCount> sets_;
};

} // namespace visagist
