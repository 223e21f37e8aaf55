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
    PortraitSlot record;
    if (LocateSlot(containerPath, 0, entry, record) == 0) return std::nullopt;
    std::array<Bitmap, SlotCount> images;
    for (int slot = 0; slot < SlotCount; ++slot) {
        Bitmap picture;
        if (LocateSlot(containerPath, slot, entry, record) != 0)
            picture = ReadSlotBitmap(containerPath, record.ImageOffset);
        if (picture.Empty()) {
            const int edge = TextureEdgeOf(TypeOfSlot(slot));
            picture = MakeSolidImage(edge, edge, MakeRgb(0, 0, 0));
        }
        images[std::size_t(slot)] = std::move(picture);
    }
    return images;
}

Bitmap ReadMicroHead(const std::string& containerPath, int entry) {
    PortraitSlot record;
    if (LocateSlot(containerPath, SlotOf(PortraitType::MicroHead), entry, record) == 0) return {};
    return ReadSlotBitmap(containerPath, record.ImageOffset);
}

RowColour RowColourOf(const std::string& programDir, const std::string& containerPath, int entry) {
    for (int slot = 0; slot < SlotCount; ++slot) {
        PortraitSlot record;
        if (LocateSlot(containerPath, slot, entry, record) != 0 && record.ImageOffset >= TwoGiB)
            return RowColour::BeyondLimit;
    }
    return ReadBuiltInFlag(programDir, entry) == false ? RowColour::Extended : RowColour::Plain;
}

bool Deletable(int entry) {
    return entry >= 0 && entry < NamedEntryCount;
}

bool HasBackup(const std::string& programDir, int entry) {
    for (PortraitType type : PortraitTypes)
        if (FileExists(BackupFilePath(programDir, entry, int(type)))) return true;
    return false;
}

} // namespace visagist
