/*
 * Answers questions about one entry straight from the container and the program folder, keeping
 * nothing between calls. The image readers locate a slot with LocateSlot and decode the bytes at
 * its offset, while the row colour needs the located offsets and a flag but no pixels.
 */
#include "game/EntryRules.h"

#include "common/FileIo.h"
#include "common/FileUtil.h"
#include "game/Backup.h"
#include "game/OwnerNames.h"
#include "game/WriteLock.h"
#include "imaging/PixelOps.h"

namespace visagist {

namespace {

// The game addresses its images with signed 32-bit positions.
constexpr std::int64_t TwoGiB = std::int64_t(1) << 31;

} // namespace

std::optional<std::array<Bitmap, SlotCount>> ReadEntryImages(const std::string& containerPath,
                                                             int entry) {
    // The four images are read as one state: no change is committed meanwhile.
    const ReadLock readLock = ReadLock::Acquire(FolderOf(ResolveCaseInsensitive(containerPath)));
    // Slot 0 alone decides whether the entry exists; a later slot that cannot be located becomes a
    // black square instead of failing the call.
    if (!LocateSlot(containerPath, 0, entry)) return std::nullopt;
    std::array<Bitmap, SlotCount> images;
    for (int slot = 0; slot < SlotCount; ++slot) {
        Bitmap picture;
        if (const std::optional<LocatedImage> located = LocateSlot(containerPath, slot, entry))
            picture = ReadSlotBitmap(containerPath, located->ImageOffset);
        if (picture.Empty()) {
            const int edge = TextureEdgeOf(TypeOfSlot(slot));
            picture = MakeSolidImage(edge, edge, MakeRgb(0, 0, 0));
        }
        images[std::size_t(slot)] = std::move(picture);
    }
    return images;
}

Bitmap ReadMicroHead(const std::string& containerPath, int entry) {
    const std::optional<LocatedImage> located =
        LocateSlot(containerPath, SlotOf(PortraitType::MicroHead), entry);
    if (!located) return {};
    return ReadSlotBitmap(containerPath, located->ImageOffset);
}

RowColour RowColourOf(const std::string& programDir, const std::string& containerPath, int entry) {
    for (int slot = 0; slot < SlotCount; ++slot) {
        const std::optional<LocatedImage> located = LocateSlot(containerPath, slot, entry);
        // The largest signed 32-bit position is 2147483647, so an image starting at 2147483648 is
        // the first one out of reach. One such slot is enough, and the flag is then not read.
        if (located && located->ImageOffset >= TwoGiB) return RowColour::BeyondLimit;
    }
    return ReadBuiltInFlag(programDir, entry) == false ? RowColour::Extended : RowColour::Plain;
}

bool Deletable(int entry) {
    return entry >= 0 && entry < NamedEntryCount;
}

bool HasBackup(const std::string& programDir, int entry) {
    // One file of one type is enough, so a partly backed-up entry counts too.
    for (PortraitType type : PortraitTypes)
        if (FileExists(BackupFilePath(programDir, entry, int(type)))) return true;
    return false;
}

} // namespace visagist
