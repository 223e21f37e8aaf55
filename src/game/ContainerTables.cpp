#include "game/ContainerTables.h"

#include "common/ByteOrder.h"
#include "common/FileHandle.h"

#include <algorithm>
#include <cstring>

namespace visagist {

namespace {

// The list numbers its entries in 16 bits: more rows than that are never held.
constexpr std::size_t MaxRowsHeld = 65536;

// The item rows from position, as many whole rows as the file holds, up to count.
std::vector<std::uint8_t> ReadItemRows(const FileHandle& file, std::int64_t position,
                                       std::size_t count, std::int64_t fileSize) {
    const std::int64_t wanted = std::int64_t(count) * ItemRowSize;
    const std::int64_t present = std::clamp<std::int64_t>(fileSize - position, 0, wanted);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(present));
    rows.resize(file.ReadUpTo(position, rows.data(), rows.size()) / ItemRowSize * ItemRowSize);
    return rows;
}

// Bytes 4 to 7 (shown width and height) of the info rows from position, for every row whose
// bytes up to these the file holds, up to count rows; the table in one read.
std::vector<std::uint8_t> ReadShownSizes(const FileHandle& file, std::int64_t position,
                                         std::size_t count, std::int64_t fileSize) {
    const std::int64_t wanted = std::int64_t(count) * InfoRowSize;
    std::vector<std::uint8_t> rows(
        static_cast<std::size_t>(std::clamp<std::int64_t>(fileSize - position, 0, wanted)));
    const std::size_t got = file.ReadUpTo(position, rows.data(), rows.size());
    std::vector<std::uint8_t> shown;
    shown.reserve(4 * count);
    for (std::size_t row = 0; row < count && row * InfoRowSize + 8 <= got; ++row)
        shown.insert(shown.end(), &rows[row * InfoRowSize + 4], &rows[row * InfoRowSize + 8]);
    return shown;
}

} // namespace

ContainerTables::ContainerTables(const FileHandle& file) : file_(file) {
    if (!file.IsOpen()) return;
    const FileHandleSource source(file);
    const ContainerReader reader(source);
    const std::int64_t fileSize = file.Size();
    // The file head and the block rows of the four sets in one read; a set whose row the file
    // or the block count leaves out has no head, as ContainerReader::Set gives.
    std::uint8_t head[FileHeaderSize + BlockRowSize * SlotCount];
    const std::size_t headBytes = file.ReadUpTo(0, head, sizeof head);
    if (headBytes < FileHeaderSize || std::memcmp(head, "LINK", 4) != 0) return;
    const std::int64_t blockCount = LoadLE32(head + 4);
    for (int slot = 0; slot < SlotCount; ++slot) {
        ImageSet& set = sets_[std::size_t(slot)];
        const std::size_t row = std::size_t(FileHeaderSize + BlockRowSize * slot);
        if (slot >= blockCount || row + BlockRowSize > headBytes) continue;
        set.header = reader.SetAt(LoadLE32(head + row));
        if (!set.header) continue;
        set.rowsHeld = std::size_t(std::min<std::int64_t>(set.header->Entries, MaxRowsHeld));
        set.items = ReadItemRows(file, set.header->ItemTable, set.rowsHeld, fileSize);
        set.shown = ReadShownSizes(file, set.header->InfoTable, set.rowsHeld, fileSize);
    }
}

std::optional<LocatedImage> ContainerTables::Locate(int slot, int entry) const {
    if (slot < 0 || slot >= SlotCount || entry < 0) return std::nullopt;
    const ImageSet& set = sets_[std::size_t(slot)];
    if (!set.header || entry >= set.header->Entries) return std::nullopt;
    if (std::size_t(entry) >= set.rowsHeld) return LocateSlot(file_, slot, entry);

    const std::size_t item = std::size_t(entry) * ItemRowSize;
    const std::size_t shown = std::size_t(entry) * 4;
    // As the reader: the item row whole and the info row's bytes 4 to 7.
    if (item + ItemRowSize > set.items.size() || shown + 4 > set.shown.size()) return std::nullopt;
    return ContainerReader::FromRows(*set.header, entry, &set.items[item], &set.shown[shown]);
}

bool ContainerTables::ReadMicroHead(std::int64_t imageOffset, std::uint8_t* pixels) const {
    constexpr std::size_t microBytes = std::size_t(TextureByteSize(32));
    std::uint8_t bytes[microBytes];
    const std::size_t got = imageOffset >= 0 ? file_.ReadUpTo(imageOffset, bytes, microBytes) : 0;
    // 0x55: the dimension byte of a 32 × 32 texture (log2 of each edge).
    if (got != microBytes || bytes[38] != 0x55) return false;
    std::memcpy(pixels, bytes + TextureHeaderSize, microBytes - TextureHeaderSize);
    return true;
}

Bitmap ContainerTables::ReadTexture(std::int64_t imageOffset) const {
    // A micro head in one read; anything else, or a texture the read does not hold whole, is
    // read as ReadSlotBitmap reads it.
    Bitmap bitmap = Bitmap::Uninitialized(32, 32, PixelFormat::Bgra32);
    if (ReadMicroHead(imageOffset, bitmap.Bits())) return bitmap;
    return ReadSlotBitmap(file_, imageOffset);
}

} // namespace visagist
