#include "game/Replace.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"
#include "game/Backup.h"
#include "game/Container.h"
#include "game/EntryChanges.h"
#include "game/History.h"
#include "game/Journal.h"
#include "game/OwnerNames.h"
#include "game/PictureSettings.h"
#include "imaging/PixelOps.h"

#include <filesystem>
#include <system_error>

namespace visagist {

namespace {

constexpr std::int64_t ContainerLimit = std::int64_t(1) << 31;
constexpr std::int64_t LargestEntryGrowth = 1300000;

} // namespace

Bitmap PrepareSlotPicture(int slot, const Bitmap& picture, bool opaqueHeads) {
    Bitmap prepared = picture;
    prepared.ConvertPixelFormat(PixelFormat::Bgra32);
    const PortraitType type = TypeOfSlot(slot);
    // The heads are cut to what the game shows; the half-body keeps its whole texture.
    if (type != PortraitType::HalfBody) {
        const VisibleSize shown = VisibleSizeOf(type);
        prepared.SetSize(shown.Width, shown.Height);
        if (opaqueHeads) SetAlpha(prepared, 255);
    }
    const int edge = TextureEdgeOf(type);
    prepared.SetSize(edge, edge);
    return prepared;
}

void ApplyHalfBodyMask(Bitmap& halfBody, const std::string& maskPath, const std::string& iniPath) {
    Bitmap grey = AlphaToGrey(halfBody);
    ApplyMask(grey, maskPath,
              ReadPictureOptions(iniPath, TgaPreviewWriting::Never)); // a mask writes no preview
    halfBody = CompositeLayers(halfBody, halfBody, grey);
}

std::string MaskFilePath(const std::string& iniPath, const std::string& programDir,
                         bool useDefaultMask) {
    if (useDefaultMask) return {};
    const std::string setting = ReadSetting(iniPath, settings::MaskFile);
    if (setting.find_first_of("/\\") == std::string::npos) return programDir + setting;
    return ToNativeSeparators(setting);
}

bool NearContainerLimit(std::int64_t containerSize, bool entryIsBlank) {
    return entryIsBlank && containerSize + LargestEntryGrowth > ContainerLimit;
}

std::array<std::string, 4> SiblingPictureFiles(const std::string& chosenPath, int chosenType) {
    std::array<std::string, 4> files;
    if (IsPortraitTypeNumber(chosenType)) files[chosenType - 1] = chosenPath;
    const std::size_t slash = chosenPath.find_last_of('/');
    const std::size_t dot = chosenPath.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? chosenPath.substr(0, dot) : chosenPath;
    const std::string extension = hasExtension ? chosenPath.substr(dot) : std::string();
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (stem.size() < nameStart + 2) return files;
    const char digit = stem.back(), before = stem[stem.size() - 2];
    if (digit < '1' || digit > '4' || (before != '-' && before != '_')) return files;

    std::array<std::string, 4> siblings;
    for (int type = 1; type <= 4; ++type) {
        siblings[type - 1] = stem.substr(0, stem.size() - 1) + char('0' + type) + extension;
        if (!FileExists(siblings[type - 1])) return files;
    }
    return siblings;
}

EntryChangeResult ReplaceEntryImages(const ReplaceRequest& request) {
    EntryChangeResult result;
    // One change under the game folder's write lock, the backups included: an interrupted change
    // is rolled back before anything is read, and the four images are written together or not
    // at all.
    GameChange change = GameChange::Open(FolderOf(ResolveCaseInsensitive(request.ContainerPath)));
    result.Recovery = change.Recovery();
    if (!change.Ok()) {
        result.Error = EntryError::Change;
        result.Change = change.Status();
        return result;
    }
    StepRecorder step(change, StepKind::Replace);
    step.Note(request.Entry, AllSlots);
    EntryWriter writer(change);

    // The backups this replace saved; they go again when it writes nothing, since they would
    // offer to restore an entry that never changed.
    std::vector<int> saved;
    auto refuse = [&](EntryError error, int slot) {
        for (int savedSlot : saved) {
            std::error_code ignored;
            std::filesystem::remove(
                BackupFilePath(request.ProgramDir, request.Entry, savedSlot + 1), ignored);
        }
        result.Error = error;
        result.Slot = slot;
        return result;
    };

    // Overwriting one of the game's own portraits without its backup would lose it for good (an
    // entry is the game's own unless data.bin says it is an extended one).
    if (ReadBuiltInFlag(request.ProgramDir, request.Entry) != false)
        for (int slot = 0; slot < SlotCount; ++slot) {
            const std::optional<LocatedImage> located = writer.Locate(slot, request.Entry);
            if (!located || IsBlank(*located)) continue;
            const BackupOutcome backup =
                BackupSlotPicture(request.ProgramDir, request.Entry, slot,
                                  [&] { return writer.ReadSlotBitmap(*located); });
            if (backup == BackupOutcome::Saved) saved.push_back(slot);
            if (backup == BackupOutcome::WriteFailed) {
                result.Path = FolderOf(BackupFilePath(request.ProgramDir, request.Entry, 1));
                return refuse(EntryError::BackupFailed, slot);
            }
        }

    for (int slot = 0; slot < SlotCount; ++slot) {
        Bitmap prepared = PrepareSlotPicture(slot, request.Pictures[slot], request.OpaqueHeads);
        if (slot == SlotOf(PortraitType::HalfBody) && request.UseMask)
            ApplyHalfBodyMask(prepared, request.MaskPath, request.IniPath);
        if (const EntryError error = writer.WriteSlotBitmap(prepared, slot, request.Entry);
            error != EntryError::None)
            return refuse(error, slot); // nothing was written
    }
    step.Prepare();
    result.Change = change.Commit();
    if (!result.Change.Ok()) return refuse(EntryError::Change, -1);
    result.History = step.Finish();
    return result;
}

} // namespace visagist
