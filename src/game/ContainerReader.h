// The one reader of the container's tables: the file header, the block rows, an image set's
// header and an entry's item and info rows, over anything that reads at a position (the file, or
// a change's view of it through its queued writes). Every routine that looks into the
// container's tables goes through it.
#pragma once

#include "common/PortraitTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace visagist {

// The file: a head ("LINK", the number of blocks, …), then a row a block holding its position
// and size. An image set: its head ("LINK", the number of entries, the positions of the item
// and info tables relative to the set), then an item row and an info row an entry, then the
// textures. All numbers are little-endian 32-bit.
constexpr std::int64_t FileHeaderSize = 16, BlockRowSize = 8, SetHeaderSize = 32;
constexpr std::int64_t ItemRowSize = 8, InfoRowSize = 12;
constexpr std::int64_t BlankImageSize = 48;
constexpr int TextureHeaderSize = 44;

// Bytes at a position.
class PositionedSource {
public:
    virtual ~PositionedSource() = default;
    // True only when every byte was read.
    virtual bool ReadAt(std::int64_t position, void* buffer, std::size_t count) const = 0;
    // −1 when it cannot be told.
    virtual std::int64_t Length() const = 0;
};

struct BlockRow {
    std::int64_t Position = 0, Size = 0;
};

// An image set's head, every position absolute.
struct ImageSetHeader {
    std::int64_t Position = 0;
    bool Tagged = false; // begins with "LINK", as every image set does (the game does not check)
    std::int64_t Entries = 0;
    std::int64_t ItemTable = 0;
    std::int64_t InfoTable = 0;

    std::int64_t ItemTableEnd() const { return ItemTable + ItemRowSize * Entries; }
    std::int64_t InfoTableEnd() const { return InfoTable + InfoRowSize * Entries; }
    // Header, item table and info table back to back, as the game lays them out.
    bool TablesInPlace() const {
        return ItemTable == Position + SetHeaderSize && InfoTable == ItemTableEnd();
    }
};

// One image of one entry as the tables give it; stale as soon as anything writes to the file.
struct LocatedImage {
    std::int64_t ImageOffset = 0;   // absolute position of the texture header
    std::int64_t ImageSize = 0;     // size from the item row
    std::int64_t SetOffset = 0;     // absolute position of the image set
    std::int64_t ItemRowOffset = 0; // absolute position of the entry's item row
    std::int64_t InfoRowOffset = 0; // absolute position of the entry's info row
    std::int64_t SetEntries = 0;    // entries of the image set
    std::uint16_t ShownWidth = 0;
    std::uint16_t ShownHeight = 0;
};

// The image is the 48-byte blank image (an item row that claims less holds no texture either).
constexpr bool IsBlank(const LocatedImage& image) {
    return image.ImageSize <= BlankImageSize;
}

class ContainerReader {
public:
    explicit ContainerReader(const PositionedSource& source) : source_(source) {}

    // The file begins with "LINK".
    bool IsContainer() const { return TaggedAt(0); }
    // The number of blocks; nullopt when the file is no container ("LINK") or is cut short.
    std::optional<std::int64_t> BlockCount() const;
    // Block k's row; nullopt when it is beyond the count or the file.
    std::optional<BlockRow> Block(std::int64_t k) const;
    // All block rows in one read; nullopt when the table does not fit in the file (so a damaged
    // count allocates nothing).
    std::optional<std::vector<BlockRow>> Blocks() const;
    // A block holds an image set when it begins with "LINK"; any other block is other data.
    bool HoldsImageSet(std::int64_t position) const { return TaggedAt(position); }
    // The head of the image set at the position, tagged or not; nullopt when the part that
    // holds the table positions is cut short.
    std::optional<ImageSetHeader> SetAt(std::int64_t position) const;
    // The image set of a slot: block `slot`'s head.
    std::optional<ImageSetHeader> Set(int slot) const;

    // The entry's image: its item row and the shown size of its info row. nullopt when the set
    // has no such entry or the rows lie outside the file.
    std::optional<LocatedImage> Locate(const ImageSetHeader& set, std::int64_t entry) const;
    std::optional<LocatedImage> Locate(int slot, std::int64_t entry) const;

    // The head parsed from its first SetHeaderRead bytes at the position.
    static constexpr std::size_t SetHeaderRead = 20; // up to the info table's position
    static ImageSetHeader ParseSetHeader(std::int64_t position, const std::uint8_t* head);
    // An image from rows read beforehand: the item row and bytes 4 to 7 of the info row.
    static LocatedImage FromRows(const ImageSetHeader& set, std::int64_t entry,
                                 const std::uint8_t* itemRow, const std::uint8_t* shownSize);

private:
    bool TaggedAt(std::int64_t position) const;

    const PositionedSource& source_;
};

} // namespace visagist
