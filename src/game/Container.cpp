/*
 * Opens the game's files and reads textures or raw pixels from them as Bgra32 pictures. The
 * routines that take a path open a handle and pass it on, so a routine with many reads does better
 * to keep one handle open. Failure comes back as an empty bitmap, nullopt or a handle that is not
 * open.
 */
#include "game/Container.h"

#include "common/FileUtil.h"

#include <fcntl.h>

namespace visagist {

namespace {

Bitmap ReadPixels(const FileHandle& file, int width, int height, std::int64_t position) {
    if (width <= 0 || height <= 0 || width > Bitmap::MaxEdge || height > Bitmap::MaxEdge) return {};
    const std::int64_t bytes = std::int64_t(width) * height * 4;
    const std::int64_t fileSize = file.Size();
    // The whole picture must lie inside the file before memory is taken for it: 32 × 32 at
    // position 1000 needs 4096 bytes, so a file of at least 5096.
    if (position < 0 || fileSize < 0 || position + bytes > fileSize) return {};
    Bitmap bitmap(width, height, PixelFormat::Bgra32);
    // The rows are contiguous in the file and in the picture: one read.
    if (!file.ReadAt(position, bitmap.Bits(), std::size_t(bytes))) return {};
    return bitmap;
}

} // namespace

FileHandle OpenGameFile(const std::string& path, std::uint8_t mode) {
    const int access = mode & 0x03;
    const int sharing = mode & 0xF0;
    if (access == 3 || sharing > 0x40) return FileHandle();
    // Sharing has no meaning for POSIX files: others may always open the file meanwhile.
    const int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC;
    // The exact name is tried first. The search without regard to case runs only when that open
    // fails, and a second open only when it gives another name.
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const std::string resolved = ResolveCaseInsensitive(path);
        if (resolved != path) fd = ::open(resolved.c_str(), flags);
    }
    return FileHandle(fd);
}

std::optional<LocatedImage> LocateSlot(const std::string& path, int slot, int entry) {
    const FileHandle file = OpenGameFile(path, ModeRead);
    return LocateSlot(file, slot, entry);
}

std::optional<LocatedImage> LocateSlot(const FileHandle& file, int slot, int entry) {
    if (!file.IsOpen()) return std::nullopt;
    const FileHandleSource source(file);
    return ContainerReader(source).Locate(slot, entry);
}

Bitmap ReadSlotBitmap(const std::string& path, std::int64_t imageOffset) {
    const FileHandle file = OpenGameFile(path, ModeRead);
    return ReadSlotBitmap(file, imageOffset);
}

Bitmap ReadSlotBitmap(const FileHandle& file, std::int64_t imageOffset) {
    std::uint8_t dimension;
    if (!file.IsOpen() || !file.ReadAt(imageOffset + 38, &dimension, 1)) return {};
    // Each nibble is the log2 of an edge: 0x55 gives 32 × 32. A blank image's byte 0 gives 1 × 1,
    // which the check below turns away.
    const int width = 1 << (dimension >> 4);
    const int height = 1 << (dimension & 0x0F);
    if (width <= 10 || height <= 10) return {};
    return ReadPixels(file, width, height, imageOffset + TextureHeaderSize);
}

Bitmap ReadRawPixels(const std::string& path, int width, int height, std::int64_t position) {
    const FileHandle file = OpenGameFile(path, ModeRead);
    if (!file.IsOpen()) return {};
    return ReadPixels(file, width, height, position);
}

std::string ContainerPath(const std::string& gameDir) {
    return ResolveCaseInsensitive(gameDir + "resfiles_01.bin");
}

std::string EnableTablePath(const std::string& gameDir) {
    return ResolveCaseInsensitive(gameDir + "Data/KAODATA.S12");
}

} // namespace visagist
