/*
 * Turns the container's header, block table and image set tables into structs with absolute 64-bit
 * positions. A lookup goes from the block row to the set's head and from there to the entry's two
 * rows; a stage whose bytes cannot be read gives nullopt and the next is not tried. Nothing is
 * cached: a lookup reads the tables again, so over a source that changes it sees the current
 * bytes.
 */
#include "game/ContainerReader.h"

#include "common/ByteOrder.h"

#include <cstring>

namespace visagist {

std::optional<std::int64_t> ContainerReader::BlockCount() const {
    std::uint8_t head[FileHeaderSize];
    if (!source_.ReadAt(0, head, sizeof head) || std::memcmp(head, "LINK", 4) != 0)
        return std::nullopt;
    return LoadLE32(head + 4);
}

// Reads the count anew before the row: block 2 lies at 16 + 8 × 2 = 32.
std::optional<BlockRow> ContainerReader::Block(std::int64_t k) const {
    const std::optional<std::int64_t> count = BlockCount();
    if (!count || k < 0 || k >= *count) return std::nullopt;
    std::uint8_t row[BlockRowSize];
    if (!source_.ReadAt(FileHeaderSize + BlockRowSize * k, row, sizeof row)) return std::nullopt;
    return BlockRow{LoadLE32(row), LoadLE32(row + 4)};
}

std::optional<std::vector<BlockRow>> ContainerReader::Blocks() const {
    const std::optional<std::int64_t> count = BlockCount();
    if (!count) return std::nullopt;
    const std::int64_t tableSize = BlockRowSize * *count;
    const std::int64_t length = source_.Length();
    // A count of 4 needs 16 + 32 = 48 bytes. The check comes before both vectors are sized, since
    // a 32-bit count may claim billions of rows.
    if (length < 0 || FileHeaderSize + tableSize > length) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tableSize));
    if (!source_.ReadAt(FileHeaderSize, bytes.data(), bytes.size())) return std::nullopt;
    std::vector<BlockRow> rows(static_cast<std::size_t>(*count));
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k] = {LoadLE32(&bytes[BlockRowSize * k]), LoadLE32(&bytes[BlockRowSize * k + 4])};
    return rows;
}

bool ContainerReader::TaggedAt(std::int64_t position) const {
    std::uint8_t tag[4];
    return source_.ReadAt(position, tag, sizeof tag) && std::memcmp(tag, "LINK", 4) == 0;
}

ImageSetHeader ContainerReader::ParseSetHeader(std::int64_t position, const std::uint8_t* head) {
    ImageSetHeader set;
    set.Position = position;
    set.Tagged = std::memcmp(head, "LINK", 4) == 0;
    set.Entries = LoadLE32(head + 4);
    // Table positions are stored relative to the set: 32 in a set at 1000 gives 1032.
    set.ItemTable = position + LoadLE32(head + 8);
    set.InfoTable = position + LoadLE32(head + 16);
    return set;
}

std::optional<ImageSetHeader> ContainerReader::SetAt(std::int64_t position) const {
    std::uint8_t head[SetHeaderRead];
    if (!source_.ReadAt(position, head, sizeof head)) return std::nullopt;
    return ParseSetHeader(position, head);
}

// An untagged head is returned too, so a caller that cares must look at Tagged itself.
std::optional<ImageSetHeader> ContainerReader::Set(int slot) const {
    if (slot < 0 || slot >= SlotCount) return std::nullopt;
    const std::optional<BlockRow> block = Block(slot);
    if (!block) return std::nullopt;
    return SetAt(block->Position);
}

// Does no bounds check: the caller must have checked the entry against the set's count. Entry 3
// has its item row 24 bytes and its info row 36 bytes into their tables.
LocatedImage ContainerReader::FromRows(const ImageSetHeader& set, std::int64_t entry,
                                       const std::uint8_t* itemRow, const std::uint8_t* shownSize) {
    LocatedImage image;
    image.SetOffset = set.Position;
    image.SetEntries = set.Entries;
    image.ItemRowOffset = set.ItemTable + ItemRowSize * entry;
    image.InfoRowOffset = set.InfoTable + InfoRowSize * entry;
    image.ImageOffset = set.Position + LoadLE32(itemRow);
    image.ImageSize = LoadLE32(itemRow + 4);
    image.ShownWidth = LoadLE16(shownSize);
    image.ShownHeight = LoadLE16(shownSize + 2);
    return image;
}

// Success says only that the rows were read; whether the image itself lies inside the file is left
// to the caller.
std::optional<LocatedImage> ContainerReader::Locate(const ImageSetHeader& set,
                                                    std::int64_t entry) const {
    if (entry < 0 || entry >= set.Entries) return std::nullopt;
    std::uint8_t item[ItemRowSize], shown[4];
    if (!source_.ReadAt(set.InfoTable + InfoRowSize * entry + 4, shown, sizeof shown) ||
        !source_.ReadAt(set.ItemTable + ItemRowSize * entry, item, sizeof item))
        return std::nullopt;
    return FromRows(set, entry, item, shown);
}

std::optional<LocatedImage> ContainerReader::Locate(int slot, std::int64_t entry) const {
    if (entry < 0) return std::nullopt;
    const std::optional<ImageSetHeader> set = Set(slot);
    if (!set) return std::nullopt;
    return Locate(*set, entry);
}

} // namespace visagist
