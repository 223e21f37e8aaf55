#include "game/Container.h"

#include "common/FileUtil.h"
#include "game/EntryChanges.h"
#include "game/FileHandle.h"
#include "game/Journal.h"

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace visagist {

namespace {

std::uint32_t U32(const std::uint8_t* bytes) {
    return ReadLE(bytes, 0, 4);
}

// The picture brought to width × height Bgra32, copied only when it needs a change.
const Bitmap& Normalised(const Bitmap& bitmap, int width, int height, Bitmap& scratch) {
    if (bitmap.Width() == width && bitmap.Height() == height &&
        bitmap.Format() == PixelFormat::Bgra32)
        return bitmap;
    scratch = bitmap;
    scratch.ConvertPixelFormat(PixelFormat::Bgra32);
    scratch.SetSize(width, height);
    return scratch;
}

Bitmap ReadPixels(const FileHandle& file, int width, int height, std::int64_t position) {
    if (width <= 0 || height <= 0 || width > Bitmap::MaxEdge || height > Bitmap::MaxEdge) return {};
    const std::int64_t bytes = std::int64_t(width) * height * 4;
    const std::int64_t fileSize = file.Size();
    if (position < 0 || fileSize < 0 || position + bytes > fileSize) return {};
    Bitmap bitmap(width, height, PixelFormat::Bgra32);
    // The rows are contiguous in the file and in the picture: one read.
    if (!file.ReadAt(position, bitmap.Bits(), std::size_t(bytes))) return {};
    return bitmap;
}

} // namespace

VisibleSize VisibleSizeForLog2(int l) {
    for (PortraitType type : PortraitTypes)
        if (l >= 0 && l < 30 && TextureEdgeOf(type) == 1 << l) return VisibleSizeOf(type);
    return {1, 1};
}

int OpenGameFile(const std::string& path, std::uint8_t mode) {
    const int access = mode & 0x03;
    const int sharing = mode & 0xF0;
    if (access == 3 || sharing > 0x40) return -1;
    // Sharing has no meaning for POSIX files: others may always open the file meanwhile.
    const int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const std::string resolved = ResolveCaseInsensitive(path);
        if (resolved != path) fd = ::open(resolved.c_str(), flags);
    }
    return fd;
}

std::uint32_t ReadLE(const std::uint8_t* bytes, int start, int count) {
    std::uint32_t sum = 0;
    for (int i = start; i < start + count; ++i)
        sum += std::uint32_t(bytes[i]) << (8 * (i % 4));
    return sum;
}

int Log2Ceil(std::int64_t x) {
    int l = 0;
    while (l < 62 && (std::int64_t(1) << l) < x)
        ++l;
    return l;
}

std::uint16_t LocateSlot(const std::string& path, int slot, int entry, PortraitSlot& record) {
    FileHandle file(path, ModeRead);
    return LocateSlot(file, slot, entry, record);
}

std::uint16_t LocateSlot(const FileHandle& file, int slot, int entry, PortraitSlot& record) {
    if (slot < 0 || slot >= SlotCount || entry < 0 || !file.IsOpen()) return 0;

    // File header and the slot's block row in one read.
    std::uint8_t head[16 + 8 * SlotCount];
    const std::size_t headBytes = 16 + 8 * std::size_t(slot + 1);
    if (!file.ReadAt(0, head, headBytes)) return 0;
    if (std::memcmp(head, "LINK", 4) != 0 || U32(head + 4) <= std::uint32_t(slot)) return 0;
    const std::int64_t setOffset = U32(head + 16 + 8 * slot);

    // Image-set header up to the info-table position.
    std::uint8_t setHead[20];
    if (!file.ReadAt(setOffset, setHead, sizeof setHead)) return 0;
    const std::uint32_t entries = U32(setHead + 4);
    if (std::uint32_t(entry) >= entries) return 0;
    const std::int64_t itemRow = setOffset + U32(setHead + 8) + 8 * std::int64_t(entry);
    const std::int64_t infoRow = setOffset + U32(setHead + 16) + 12 * std::int64_t(entry);

    std::uint8_t info[4], item[8];
    if (!file.ReadAt(infoRow + 4, info, sizeof info) || !file.ReadAt(itemRow, item, sizeof item))
        return 0;
    record.SetOffset = setOffset;
    record.ItemRowOffset = itemRow;
    record.InfoRowOffset = infoRow;
    record.ShownWidth = std::uint16_t(ReadLE(info, 0, 2));
    record.ShownHeight = std::uint16_t(ReadLE(info + 2, 0, 2));
    record.ImageOffset = setOffset + U32(item);
    record.ImageSize = U32(item + 4);
    return std::uint16_t(entries);
}

Bitmap ReadSlotBitmap(const std::string& path, std::int64_t imageOffset) {
    FileHandle file(path, ModeRead);
    return ReadSlotBitmap(file, imageOffset);
}

Bitmap ReadSlotBitmap(const FileHandle& file, std::int64_t imageOffset) {
    std::uint8_t dimension;
    if (!file.IsOpen() || !file.ReadAt(imageOffset + 38, &dimension, 1)) return {};
    const int width = 1 << (dimension >> 4);
    const int height = 1 << (dimension & 0x0F);
    if (width <= 10 || height <= 10) return {};
    return ReadPixels(file, width, height, imageOffset + TextureHeaderSize);
}

Bitmap ReadRawPixels(const std::string& path, int width, int height, std::int64_t position) {
    FileHandle file(path, ModeRead);
    if (!file.IsOpen()) return {};
    return ReadPixels(file, width, height, position);
}

bool WriteRawPixels(const std::string& path, const Bitmap& bitmap, int width, std::int64_t position,
                    int height) {
    if (width <= 0 || height <= 0 || width > Bitmap::MaxEdge || height > Bitmap::MaxEdge)
        return false;
    Bitmap scratch;
    const Bitmap& pixels = Normalised(bitmap, width, height, scratch);
    FileHandle file(path, ModeWrite);
    if (!file.WriteAt(position, pixels.Bits(), pixels.ByteSize())) return false;
    return file.Close();
}

namespace {

// Each routine is one change of its own: the folder's write lock, the rollback of a change a crash
// interrupted, every check before the first write, and one commit through the journal.
template <typename Steps> bool AsOneChange(const std::string& gameDir, Steps steps) {
    GameChange change = GameChange::Open(gameDir);
    if (!change.Ok()) return false;
    EntryWriter writer(change);
    return steps(writer) && change.Commit().Ok();
}

std::string GameDirOf(const std::string& containerPath) {
    return FolderOf(ResolveCaseInsensitive(containerPath));
}

} // namespace

bool WriteSlotBitmap(const std::string& path, const Bitmap& bitmap, int slot, int entry) {
    return AsOneChange(GameDirOf(path), [&](EntryWriter& writer) {
        return writer.WriteSlotBitmap(bitmap, slot, entry) == EntryError::None;
    });
}

bool BlankSlot(const std::string& path, int slot, int entry) {
    return AsOneChange(GameDirOf(path), [&](EntryWriter& writer) {
        if (writer.BlankSlot(slot, entry) != EntryError::None) return false;
        writer.SetEnableBitIfPresent(entry, false);
        return true;
    });
}

bool SwapEntries(const std::string& path, int a, int b) {
    if (a == b) return true;
    return AsOneChange(GameDirOf(path), [&](EntryWriter& writer) {
        for (int slot = 0; slot < SlotCount; ++slot)
            if (writer.SwapSlot(slot, a, b) != EntryError::None) return false;
        return true;
    });
}

std::string ContainerPath(const std::string& gameDir) {
    return ResolveCaseInsensitive(gameDir + "resfiles_01.bin");
}

std::string EnableTablePath(const std::string& gameDir) {
    return ResolveCaseInsensitive(gameDir + "Data/KAODATA.S12");
}

bool SetEnableBit(const std::string& gameDir, int entry, bool on) {
    if (!FileExists(EnableTablePath(gameDir))) return false;
    return AsOneChange(gameDir, [&](EntryWriter& writer) {
        return writer.SetEnableBit(entry, on) == EntryError::None;
    });
}

} // namespace visagist
