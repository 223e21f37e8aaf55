#include "game/Backup.h"

#include "common/FileUtil.h"
#include "common/TemporaryFiles.h"
#include "game/EntryChanges.h"
#include "game/History.h"
#include "game/Journal.h"
#include "game/OwnerNames.h"
#include "game/WriteLock.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {
namespace {

// The backup takes images above this size; the 48-byte blank image and anything near it is left.
constexpr std::int64_t LargestSkippedImage = 50;

// The folder as it exists on disk (any letter case), ending with '/'.
std::string ResolvedFolder(const std::string& programDir, const std::string& folder) {
    std::string path = ToNativeSeparators(programDir + folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return ResolveCaseInsensitive(path) + "/";
}

enum class SaveResult { Saved, Exists, Failed };

// Writes the picture as a BMP file under a name that does not exist yet: complete and synced
// under a temporary name first, then given the final name only if nobody took it meanwhile, so
// that the name never holds a half-written backup nor replaces an earlier one.
SaveResult SaveNewBmp(const Bitmap& picture, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeBmp(picture, bytes)) return SaveResult::Failed;
    AtomicFile file;
    if (!file.Open(path).Ok() || !file.Write(bytes.data(), bytes.size()).Ok())
        return SaveResult::Failed;
    const IoResult placed = file.CommitNew();
    if (placed.Ok()) return SaveResult::Saved;
    return placed.Error == IoError::Exists ? SaveResult::Exists : SaveResult::Failed;
}

// A backup that can be used: a readable regular file (a link to one counts).
bool UsableBackup(const std::string& path) {
    const std::string found = ResolveCaseInsensitive(path);
    return FileExists(found) && ::access(found.c_str(), R_OK) == 0;
}

// Clears the name for a new backup: a name that is no usable backup (a dangling link, say) counts
// as missing and goes, as do the temporary files ("name.XXXXXX") a killed backup left behind.
// Folders are left alone.
void ClearBackupName(const std::string& path) {
    const std::string found = ResolveCaseInsensitive(path);
    struct stat st;
    if (::lstat(found.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(found.c_str());
    const std::string name = FileNameOf(path);
    ClearAbandonedTemporaries(FolderOf(path),
                              [&](const std::string& target) { return target == name; });
}

// Saves the picture under the backup's name unless a usable backup is there already.
BackupOutcome SaveBackupOnce(const std::string& path, const std::function<Bitmap()>& readImage) {
    if (UsableBackup(path)) return BackupOutcome::AlreadySaved;
    const Bitmap picture = readImage();
    if (picture.Empty()) return BackupOutcome::Unreadable;
    if (!EnsureFolder(FolderOf(path)).Ok()) return BackupOutcome::WriteFailed;
    ClearBackupName(path);
    switch (SaveNewBmp(picture, path)) {
    case SaveResult::Saved:
        return BackupOutcome::Saved;
    case SaveResult::Exists:
        return BackupOutcome::AlreadySaved;
    case SaveResult::Failed:
        break;
    }
    return BackupOutcome::WriteFailed;
}

BackupOutcome BackupImage(const std::string& programDir, const std::string& containerPath,
                          int entry, int slot, const std::string& folder,
                          const std::string& extension) {
    const std::string path = BackupFilePath(programDir, entry, slot + 1, folder, extension);
    if (UsableBackup(path)) return BackupOutcome::AlreadySaved;
    const std::optional<LocatedImage> located = LocateSlot(containerPath, slot, entry);
    if (!located) return BackupOutcome::NotFound;
    if (located->ImageSize <= LargestSkippedImage) return BackupOutcome::Blank;
    return SaveBackupOnce(path,
                          [&] { return ReadSlotBitmap(containerPath, located->ImageOffset); });
}

} // namespace

std::string BackupFilePath(const std::string& programDir, int entry, int type,
                           const std::string& folder, const std::string& extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%.4d_%d", entry, type); // the precision pads with zeros
    return ResolvedFolder(programDir, folder) + name + extension;
}

bool BackupReport::Ok() const {
    return std::all_of(Slots.begin(), Slots.end(), [](BackupOutcome outcome) {
        return outcome == BackupOutcome::Skipped || outcome == BackupOutcome::Saved ||
               outcome == BackupOutcome::AlreadySaved || outcome == BackupOutcome::Blank;
    });
}

BackupReport BackupEntry(const std::string& programDir, const std::string& containerPath, int entry,
                         const std::string& folder, const std::string& extension) {
    BackupReport report;
    report.Slots.fill(BackupOutcome::NotFound);
    if (entry < 0) return report;
    // Backups change under the game folder's write lock, as the container does.
    const WriteLock lock = WriteLock::Acquire(FolderOf(ResolveCaseInsensitive(containerPath)));
    if (!lock.Held()) {
        report.Slots.fill(BackupOutcome::WriteFailed);
        report.Lock = LockFailureOf(lock);
        return report;
    }
    // A backup is the image as the user had it: never the pictures of a change a crash left
    // half-done, which a restore would later write back as the original.
    if (RollBackBeforeReading(FolderOf(ResolveCaseInsensitive(containerPath))).HalfDone()) {
        report.Slots.fill(BackupOutcome::Unreadable);
        return report;
    }
    if (ReadBuiltInFlag(programDir, entry) == false) {
        report.Extended = true;
        report.Slots.fill(BackupOutcome::Skipped);
        return report;
    }
    for (int slot = 0; slot < SlotCount; ++slot)
        report.Slots[slot] = BackupImage(programDir, containerPath, entry, slot, folder, extension);
    return report;
}

BackupOutcome BackupSlotPicture(const std::string& programDir, int entry, int slot,
                                const std::function<Bitmap()>& readImage) {
    if (entry < 0 || slot < 0 || slot >= SlotCount) return BackupOutcome::NotFound;
    return SaveBackupOnce(BackupFilePath(programDir, entry, slot + 1), readImage);
}

bool RestoreReport::Ok() const {
    return std::all_of(Slots.begin(), Slots.end(), [](RestoreOutcome outcome) {
        return outcome == RestoreOutcome::NoBackup || outcome == RestoreOutcome::Restored;
    });
}

bool RestoreReport::AnyBackup() const {
    return std::any_of(Slots.begin(), Slots.end(),
                       [](RestoreOutcome outcome) { return outcome != RestoreOutcome::NoBackup; });
}

RestoreReport RestoreEntry(const std::string& programDir, const std::string& containerPath,
                           int entry, std::uint64_t maxPixels) {
    RestoreReport report;
    report.Slots.fill(RestoreOutcome::NoBackup);
    if (entry < 0) return report;
    // One change under the write lock: the backups read are written back together or not at all.
    GameChange change = GameChange::Open(FolderOf(ResolveCaseInsensitive(containerPath)));
    StepRecorder step(change, StepKind::Restore);
    step.Note(entry, AllSlots);
    EntryWriter writer(change);
    std::array<std::string, SlotCount> written;
    bool stopped = false;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const std::string path =
            ResolveCaseInsensitive(BackupFilePath(programDir, entry, slot + 1));
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        RestoreOutcome& outcome = report.Slots[slot];
        if (stopped) {
            outcome = RestoreOutcome::NotTried;
            continue;
        }
        // A name that is no readable regular file (a dangling link, a folder) is no backup to
        // restore from: the restore stops there.
        PictureOptions budget;
        budget.MaxPixels = maxPixels;
        Bitmap picture = UsableBackup(path) ? LoadBmpFile(path, budget).Picture : Bitmap();
        if (picture.Empty()) {
            outcome = RestoreOutcome::Unreadable;
            stopped = true;
            continue;
        }
        const int edge = TextureEdgeOf(TypeOfSlot(slot));
        picture.SetSize(edge, edge);
        picture.ConvertPixelFormat(PixelFormat::Bgra32);
        if (!change.Ok() || writer.WriteSlotBitmap(picture, slot, entry) != EntryError::None) {
            outcome = RestoreOutcome::WriteFailed;
            continue;
        }
        outcome = RestoreOutcome::Restored;
        written[slot] = path;
    }

    // A backup goes only once the pixels that replace it are on the disk: the commit syncs.
    const bool anyWritten = std::any_of(written.begin(), written.end(),
                                        [](const std::string& p) { return !p.empty(); });
    if (!anyWritten) return report;
    step.Prepare();
    const bool durable = change.Commit().Ok();
    if (durable) report.History = step.Finish();
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (written[slot].empty()) continue;
        if (!durable)
            report.Slots[slot] = RestoreOutcome::WriteFailed;
        else if (::unlink(written[slot].c_str()) != 0)
            report.Slots[slot] = RestoreOutcome::RemoveFailed;
    }
    return report;
}

} // namespace visagist
