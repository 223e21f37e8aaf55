#include "game/Import.h"

#include "common/FileHandle.h"
#include "common/FileUtil.h"
#include "common/ParallelPipeline.h"
#include "game/Backup.h"
#include "game/Container.h"
#include "game/ContainerReader.h"
#include "game/EntryChanges.h"
#include "game/History.h"
#include "game/OwnerNames.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <filesystem>
#include <new>
#include <set>
#include <utility>

namespace visagist {

namespace {

bool SameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool ValidTarget(int entry, int type) {
    return entry >= 0 && IsPortraitTypeNumber(type);
}

// A decoded picture, already cut or padded to its slot's texture.
struct Decoded {
    PictureResult Picture;
};

class ImportWriter {
public:
    ImportWriter(const ImportRequest& request, GameChange& change,
                 const std::vector<std::size_t>& ticked,
                 const std::array<int, SlotCount>& entryCounts, ImportResult& result)
        : request_(request), change_(change), ticked_(ticked), entryCounts_(entryCounts),
          result_(result), entries_(change), step_(change, StepKind::Import) {}

    bool Consume(std::size_t item, Decoded&& decoded) {
        const std::size_t index = ticked_[item];
        ImportRowResult& row = result_.Rows[index];
        row = ImportOne(request_.Rows[index], decoded.Picture);
        Count(row, +1);
        ++result_.Done;
        if (row.Status == ImportStatus::Imported) group_.push_back(index);
        // A group ends only between entries, so that an entry's images change together.
        const bool entryEnds = item + 1 == ticked_.size() ||
                               request_.Rows[ticked_[item + 1]].Entry != request_.Rows[index].Entry;
        if (entryEnds && change_.QueuedBytes() >= request_.GroupBytes) {
            groupCommitted_ = true;
            if (!Committed(change_.Commit())) return false;
        }
        if (request_.Progress &&
            !request_.Progress({result_.Done, int(ticked_.size()), int(index)})) {
            result_.Stopped = true;
            return false;
        }
        return true;
    }

    void Finish() {
        step_.SetDetail(result_.Imported);
        // A run of one group that fails to commit changes nothing: its step can be written while
        // the commit syncs.
        if (!groupCommitted_) step_.Prepare();
        Committed(change_.Commit());
        // Rows of a group that failed to commit were rolled back: the step finds them unchanged.
        if (result_.Imported > 0) result_.History = step_.Finish();
    }

private:
    void Count(const ImportRowResult& row, int step) {
        if (row.Status == ImportStatus::Imported) result_.Imported += step;
        if (row.Status == ImportStatus::Failed) result_.Failed += step;
    }

    // After a commit: the rows of a group that was rolled back failed after all.
    bool Committed(const ChangeResult& committed) {
        if (committed.Ok()) {
            group_.clear();
            return true;
        }
        for (std::size_t index : group_) {
            ImportRowResult& row = result_.Rows[index];
            Count(row, -1);
            row.Status = ImportStatus::Failed;
            row.Error = ImportRowError::CommitFailed;
            Count(row, +1);
        }
        group_.clear();
        result_.Error = ImportRunError::ChangeFailed;
        result_.Change = committed;
        return false;
    }

    static ImportRowResult Outcome(ImportStatus status, ImportRowError error) {
        ImportRowResult row;
        row.Status = status;
        row.Error = error;
        return row;
    }

    ImportRowResult ImportOne(const ImportRow& row, const PictureResult& picture) {
        if (picture.Error == PictureError::NotFound)
            return Outcome(ImportStatus::NotImported, ImportRowError::FileMissing);
        if (!ValidTarget(row.Entry, row.Type))
            return Outcome(ImportStatus::Failed, ImportRowError::NotLocated);
        const int slot = row.Type - 1;
        if (row.Entry >= entryCounts_[slot])
            return Outcome(ImportStatus::Failed, ImportRowError::OutsideContainer);
        if (!picture.Ok()) {
            ImportRowResult failed =
                Outcome(ImportStatus::Failed, ImportRowError::PictureUnreadable);
            failed.Picture = picture.Error;
            failed.Detail = picture.Reason;
            failed.Width = picture.Width;
            failed.Height = picture.Height;
            return failed;
        }
        // Located through the queued writes: an image appended by an earlier row of the group
        // is found where it will be.
        const std::optional<LocatedImage> found = entries_.Locate(slot, row.Entry);
        if (!found) return Outcome(ImportStatus::Failed, ImportRowError::NotLocated);
        const LocatedImage& located = *found;

        // The step keeps what the row may change: a blank entry gets all four images.
        step_.Note(row.Entry, IsBlank(located) ? AllSlots : 1u << slot);
        // A refused row takes back whatever it had queued: a failed row changes nothing.
        const std::size_t mark = entries_.Mark();
        if (IsBlank(located)) {
            // A blank entry gets its other images first, so that it is whole when switched on.
            for (int other = 0; other < SlotCount; ++other) {
                if (other == slot) continue;
                const std::optional<LocatedImage> sibling = entries_.Locate(other, row.Entry);
                if (!sibling || !IsBlank(*sibling)) continue;
                if (const EntryError error =
                        entries_.WriteSlotBitmap(EmptyTexture(other), other, row.Entry);
                    error != EntryError::None) {
                    entries_.RollBackTo(mark);
                    return Refused(error, other);
                }
            }
        }
        // The backup sees the image as the queued writes leave it, so that whether one is taken
        // does not depend on how many rows were committed before this one.
        BackupOutcome backup = BackupOutcome::Skipped;
        bool backupMissed = false;
        if (request_.Backup && !IsBlank(located) && BuiltIn(row.Entry)) {
            backup = BackupSlotPicture(request_.ProgramDir, row.Entry, slot,
                                       [&] { return entries_.ReadSlotBitmap(located); });
            if (backup == BackupOutcome::WriteFailed) {
                entries_.RollBackTo(mark);
                return Outcome(ImportStatus::Failed, ImportRowError::BackupFailed);
            }
            backupMissed = backup == BackupOutcome::Unreadable;
        }
        if (const EntryError error = entries_.WriteSlotBitmap(picture.Picture, slot, row.Entry);
            error != EntryError::None) {
            entries_.RollBackTo(mark);
            // A backup taken for this row would offer to restore an image that never changed.
            if (backup == BackupOutcome::Saved) {
                std::error_code ignored;
                std::filesystem::remove(BackupFilePath(request_.ProgramDir, row.Entry, slot + 1),
                                        ignored);
            }
            return Refused(error, slot);
        }
        ImportRowResult imported = Outcome(ImportStatus::Imported, ImportRowError::None);
        imported.BackupMissed = backupMissed;
        return imported;
    }

    // Only an entry whose built-in flag is 1 is backed up: an extended entry, or one whose flag
    // is unknown (no data.bin), is not.
    bool BuiltIn(int entry) const { return ReadBuiltInFlag(request_.ProgramDir, entry) == true; }

    static ImportRowResult Refused(EntryError error, int slot) {
        ImportRowResult row = Outcome(ImportStatus::Failed, ImportRowError::WriteRefused);
        row.Entry = error;
        row.Slot = slot;
        return row;
    }

    // A picture made from nothing and brought to the slot's texture: opaque white.
    const Bitmap& EmptyTexture(int slot) {
        Bitmap& texture = emptyTextures_[slot];
        const int edge = TextureEdgeOf(TypeOfSlot(slot));
        if (texture.Empty()) texture.SetSize(edge, edge);
        return texture;
    }

    const ImportRequest& request_;
    GameChange& change_;
    const std::vector<std::size_t>& ticked_;
    const std::array<int, SlotCount>& entryCounts_;
    ImportResult& result_;
    std::vector<std::size_t> group_; // imported rows whose writes are not committed yet
    bool groupCommitted_ = false;    // a group was committed before the last
    EntryWriter entries_;            // checks and queues the writes of every row
    StepRecorder step_;              // the run's undo step
    std::array<Bitmap, SlotCount> emptyTextures_;
};

} // namespace

std::optional<ImportTarget> ParseImportFileName(const std::string& fileName,
                                                const std::string& extension) {
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || !SameLetters(fileName.substr(dot), extension)) return {};
    const std::string stem = fileName.substr(0, dot);
    std::size_t digits = 0;
    int number = 0;
    while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') {
        number = std::min(number * 10 + (stem[digits] - '0'), LargestImportEntry + 1);
        ++digits;
    }
    if (digits == 0 || number > LargestImportEntry || stem.size() < 2) return {};
    const char separator = stem[stem.size() - 2], type = stem.back();
    if ((separator != '_' && separator != '-') || type < '1' || type > '4') return {};
    return ImportTarget{number, type - '0'};
}

std::vector<ImportRow> FindImportFiles(const std::string& folder, int kind) {
    std::vector<ImportRow> rows;
    if (kind < 0 || kind >= int(ImageKindExtensions.size())) return rows;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(ResolveCaseInsensitive(folder), error);
    if (error) return rows;
    for (const fs::directory_entry& entry : entries) {
        std::error_code statusError;
        if (!fs::is_regular_file(entry.symlink_status(statusError)) || statusError) continue;
        const std::string name = entry.path().filename().string();
        if (const auto target = ParseImportFileName(name, ImageKindExtensions[kind]))
            rows.push_back({name, target->Entry, target->Type, true});
    }
    std::sort(rows.begin(), rows.end(),
              [](const ImportRow& a, const ImportRow& b) { return a.FileName < b.FileName; });
    return rows;
}

TargetState InspectTarget(const std::string& containerPath, int entry, int type) {
    if (!ValidTarget(entry, type)) return TargetState::Missing;
    const std::optional<LocatedImage> located = LocateSlot(containerPath, type - 1, entry);
    if (!located) return TargetState::Missing;
    return IsBlank(*located) ? TargetState::Blank : TargetState::Full;
}

std::int64_t ImportUndoBytesAtMost(const ImportRequest& request) {
    const FileHandle file = OpenGameFile(ResolveCaseInsensitive(request.ContainerPath), ModeRead);
    if (!file.IsOpen()) return 0;
    const FileHandleSource source(file);
    const ContainerReader reader(source);
    // Each set's header is read once; a row then costs the reads of its own rows.
    std::array<std::optional<ImageSetHeader>, SlotCount> sets;
    for (int slot = 0; slot < SlotCount; ++slot)
        sets[std::size_t(slot)] = reader.Set(slot);
    std::set<std::pair<int, int>> counted;
    std::int64_t bytes = 0;
    for (const ImportRow& row : request.Rows) {
        if (!row.Ticked || !ValidTarget(row.Entry, row.Type) ||
            !counted.emplace(row.Entry, row.Type).second)
            continue;
        const std::optional<ImageSetHeader>& set = sets[std::size_t(row.Type - 1)];
        if (!set) continue;
        if (const std::optional<LocatedImage> located = reader.Locate(*set, row.Entry))
            bytes += located->ImageSize;
    }
    return bytes;
}

ImportResult ImportFiles(const ImportRequest& request) {
    ImportResult result;
    result.Rows.resize(request.Rows.size());
    std::vector<std::size_t> ticked;
    for (std::size_t i = 0; i < request.Rows.size(); ++i) {
        if (request.Rows[i].Ticked)
            ticked.push_back(i);
        else
            result.Rows[i].Error = ImportRowError::Unticked;
    }

    // The write lock for the whole run; an interrupted earlier change is rolled back first.
    GameChange change =
        GameChange::Open(FolderOf(ResolveCaseInsensitive(request.ContainerPath)), request.LockWait);
    std::array<int, SlotCount> entryCounts{};
    if (!change.Ok()) {
        result.Error = ImportRunError::ChangeFailed;
        result.Change = change.Status();
    } else {
        for (int slot = 0; slot < SlotCount; ++slot)
            if (const std::optional<LocatedImage> located = LocateSlot(change.Container(), slot, 0))
                entryCounts[slot] = int(std::min<std::int64_t>(located->SetEntries, INT_MAX));
        if (entryCounts[0] == 0) result.Error = ImportRunError::NotAContainer;
    }
    auto markUnhandled = [&] {
        for (std::size_t i : ticked)
            if (result.Rows[i].Status == ImportStatus::NotImported &&
                result.Rows[i].Error == ImportRowError::None)
                result.Rows[i].Error = ImportRowError::Stopped;
    };
    if (result.Error != ImportRunError::None) {
        markUnhandled();
        return result;
    }

    ImportWriter writer(request, change, ticked, entryCounts, result);
    const unsigned jobs = request.Jobs ? request.Jobs : DefaultJobCount();
    // The budget is the workers' together, not each one's: they decode at most that many pixels
    // at once.
    PixelBudget budget(request.Pictures.MaxPixels);
    PictureOptions pictures = request.Pictures;
    if (!pictures.SharedBudget) pictures.SharedBudget = &budget;
    RunOrdered<Decoded>(
        ticked.size(), jobs, 2 * std::size_t(jobs) + 2,
        [&](std::size_t item) {
            const ImportRow& row = request.Rows[ticked[item]];
            Decoded decoded;
            try {
                decoded.Picture =
                    LoadImageFile(request.Folder + row.FileName, ReadFormat::Bgra32, pictures);
                Bitmap& picture = decoded.Picture.Picture;
                if (decoded.Picture.Ok() && ValidTarget(row.Entry, row.Type)) {
                    const int edge = TextureEdgeOf(PortraitType(row.Type));
                    picture.ConvertPixelFormat(PixelFormat::Bgra32);
                    picture.SetSize(edge, edge); // cut or padded at the top-left, never scaled
                } else {
                    picture = Bitmap();
                }
                // What waits for the writer is a texture at most: the decoded picture's pixels
                // go back to the budget here, never held by a result waiting its turn.
                decoded.Picture.Pixels.Release();
            } catch (const std::bad_alloc&) {
                decoded.Picture = PictureResult::Failure(PictureError::TooLarge);
            } catch (const std::exception& error) {
                decoded.Picture = PictureResult::Failure(PictureError::NotAPicture, error.what());
            }
            return decoded;
        },
        [&](std::size_t item, Decoded&& decoded) {
            return writer.Consume(item, std::move(decoded));
        });
    writer.Finish();
    markUnhandled();
    return result;
}

} // namespace visagist
