#include "game/ContainerTables.h"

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
// bytes up to these the file holds, up to count rows.
std::vector<std::uint8_t> ReadShownSizes(const FileHandle& file, std::int64_t position,
                                         std::size_t count) {
    constexpr std::size_t rowsPerRead = 1024;
    std::uint8_t chunk[rowsPerRead * InfoRowSize];
    std::vector<std::uint8_t> shown;
    shown.reserve(4 * count);
    for (std::size_t first = 0; first < count; first += rowsPerRead) {
        const std::size_t rows = std::min(rowsPerRead, count - first);
        const std::size_t got =
            file.ReadUpTo(position + std::int64_t(first) * InfoRowSize, chunk, rows * InfoRowSize);
        for (std::size_t row = 0; row < rows && row * InfoRowSize + 8 <= got; ++row)
            shown.insert(shown.end(), chunk + row * InfoRowSize + 4, chunk + row * InfoRowSize + 8);
        if (got < rows * InfoRowSize) break;
    }
    return shown;
}

} // namespace

ContainerTables::ContainerTables(const FileHandle& file) : file_(file) {
    if (!file.IsOpen()) return;
    const FileHandleSource source(file);
    const ContainerReader reader(source);
    const std::int64_t fileSize = file.Size();
    for (int slot = 0; slot < SlotCount; ++slot) {
        ImageSet& set = sets_[std::size_t(slot)];
        set.header = reader.Set(slot);
        if (!set.header) continue;
        set.rowsHeld = std::size_t(std::min<std::int64_t>(set.header->Entries, MaxRowsHeld));
        set.items = ReadItemRows(file, set.header->ItemTable, set.rowsHeld, fileSize);
        set.shown = ReadShownSizes(file, set.header->InfoTable, set.rowsHeld);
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
