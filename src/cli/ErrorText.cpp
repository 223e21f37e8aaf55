/*
 * Turns the result and error types of the game, imaging and face detection code into the English
 * sentences the commands print. The functions build on each other: a failure that wraps another
 * passes it down, so a history error can lead through EntryFailureText to ChangeFailureText and
 * from there to the system's reason. Nothing is printed here and no state is kept; callers add the
 * program name, the file name or the line end. Success mostly gives an empty text, so callers test
 * the error first or check for an empty string. The switches have no default, which lets a
 * compiler warn about a new enumerator, and the return after each one covers values outside the
 * enum.
 */
#include "cli/ErrorText.h"

#include <cstdio>

namespace visagist::cli {
namespace {

// Negative numbers mean "not applicable": no Set means the file header, and no Entry means the set
// as a whole. Set 2 with Entry 17 gives "image set 2, entry 17"; Set 2 with Entry -1 gives "image
// set 2", with the note on its tables only if Table is set.
std::string PlaceText(const CheckPlace& place) {
    if (place.Set < 0) return "the file header";
    const std::string set = "image set " + std::to_string(place.Set);
    if (place.Entry < 0) return set + (place.Table ? " (its header and tables)" : "");
    return set + ", entry " + std::to_string(place.Entry);
}

std::string Bytes(std::int64_t count) {
    return std::to_string(count) + " bytes";
}
// Starts with a space so that it can be appended straight to a sentence: Offset 4096 and Size 48
// give " (at 4096, 48 bytes)". It suits only findings where Offset is a file position and Size a
// byte count, which does not hold for each problem below.
std::string At(const CheckFinding& f) {
    return " (at " + std::to_string(f.Offset) + ", " + Bytes(f.Size) + ")";
}

// Pads to four digits, so 7 becomes "0007". A number above 9999 keeps its digits, and 16 bytes
// hold any 32-bit int.
std::string Entry4(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", entry);
    return text;
}

// Indexed by slot number, so the order has to follow the slots. If SlotCount grew without a new
// name here, the last element would be a null pointer.
const char* const SlotNames[SlotCount] = {"small head", "micro head", "half-body", "medium head"};

std::string ConflictText(const EntryConflict& conflict) {
    const std::string entry = "entry " + std::to_string(conflict.Entry) + " ";
    // The negative slots stand for things other than images and must be dealt with before
    // SlotNames is indexed: -1 is the enable bit, -2 the owner name.
    if (conflict.Slot == -1) return entry + "has another enable bit than the step left";
    if (conflict.Slot == -2) return entry + "has another owner name than the step left";
    const std::string image = SlotNames[conflict.Slot];
    if (conflict.Missing) return entry + image + " cannot be located";
    return entry + image + " holds another image than the step left";
}

} // namespace

std::string IoFailureText(const IoResult& result, const std::string& what) {
    return DescribeIoFailure(result, what);
}

std::string SettingsFailureText(const SettingsResult& result) {
    return DescribeSettingsFailure(result);
}

// Both messages ask the maker code for the path or reason at the time of the call, so they
// describe the current state of the module and not one stored with the failure.
std::string FaceFailureText(maker::FaceFailure failure) {
    switch (failure) {
    case maker::FaceFailure::None:
        return {};
    case maker::FaceFailure::DetectorMissing:
        return std::string("cannot read the face detector's data ") + maker::FaceCascadePath() +
               " (install opencv-data)";
    case maker::FaceFailure::ModuleMissing:
        return "cannot load the face detection module " + maker::FaceModule().Path + ": " +
               maker::FaceModule().Reason;
    }
    return {};
}

// Gives a phrase without a subject, such as "is cut short", because the caller puts the file name
// in front. A zero width, height or budget means unknown and leaves that part out.
std::string PictureFailureText(PictureError error, const std::string& detail, std::uint64_t width,
                               std::uint64_t height, std::uint64_t budget) {
    std::string text;
    switch (error) {
    case PictureError::None:
        return {};
    case PictureError::NotFound:
        text = "no such file";
        break;
    case PictureError::Unreadable:
        text = "cannot be read";
        break;
    case PictureError::NotAPicture:
        text = "is not a picture (or its data is damaged)";
        break;
    case PictureError::UnsupportedKind:
        text = "is a kind of picture this program does not read";
        break;
    case PictureError::Truncated:
        text = "is cut short";
        break;
    case PictureError::TooLarge:
        text = "is too large";
        // With 20000 x 10000 pixels and a budget of 100000000 this gives "is too large (20000 x
        // 10000 pixels, more than the budget of 100000000; see --max-pixels)". Without both
        // dimensions only "is too large" remains.
        if (width && height) {
            text += " (" + std::to_string(width) + " x " + std::to_string(height) + " pixels";
            if (budget) text += ", more than the budget of " + std::to_string(budget);
            text += "; see --max-pixels)";
        }
        break;
    }
    // Reached by each error except None, which has already returned, so a detail never stands
    // alone.
    if (!detail.empty()) text += ": " + detail;
    return text;
}

// Unpacks a PictureResult for the function above; the budget comes from the caller because the
// result does not supply it here.
std::string PictureFailureText(const PictureResult& result, std::uint64_t budget) {
    return PictureFailureText(result.Error, result.Reason, result.Width, result.Height, budget);
}

// Cases with a system error behind them take the path and reason from result.Io, while the others
// name containerPath themselves. A new case has to choose the form whose fields RebuildContainer
// fills in.
std::string RebuildFailureText(const RebuildResult& result, const std::string& containerPath) {
    switch (result.Error) {
    case RebuildError::None:
        return {};
    case RebuildError::CannotOpen:
        return IoFailureText(result.Io, "cannot open");
    case RebuildError::NotRegularFile:
        return containerPath + ": not a regular file";
    case RebuildError::NotContainer:
        return containerPath + ": not a portrait container (it does not begin with LINK)";
    // Damage may be absent, so it is tested before it is dereferenced; the text then ends after
    // "damaged container".
    case RebuildError::Damaged:
        return containerPath + ": damaged container" +
               (result.Damage ? ": " + CheckFindingText(*result.Damage) : std::string());
    case RebuildError::TooLarge:
        return containerPath + ": the rebuilt file would grow past 4 GiB, so its positions "
                               "would not fit in 32 bits";
    // The only case that uses NewSize and Available, so both must be set when the rebuild gives up
    // for lack of space.
    case RebuildError::NoSpace:
        return "not enough free space beside " + containerPath + ": the new file needs " +
               std::to_string(result.NewSize) + " bytes, " + std::to_string(result.Available) +
               " are free";
    case RebuildError::TempFile:
        return IoFailureText(result.Io, "cannot create");
    case RebuildError::WriteFailed:
        return IoFailureText(result.Io, "cannot write");
    case RebuildError::Cancelled:
        return "rebuild of " + containerPath + " stopped";
    case RebuildError::ReplaceFailed:
        return IoFailureText(result.Io, "cannot put the new file in place of");
    case RebuildError::Busy:
        return "another Visagist is changing this game's files";
    case RebuildError::LockFailed:
        return IoFailureText(result.Io, "cannot create the lock file");
    case RebuildError::Interrupted:
        return IoFailureText(result.Io, "cannot roll back the interrupted change recorded in");
    case RebuildError::Changed:
        return containerPath + " changed while it was being rebuilt";
    }
    return "the rebuild failed";
}

// Entry and type numbers come from row, the request, while the reason comes from result, so the
// two must belong to the same file. The budget matters only for a picture that is too large.
std::string ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                                 std::uint64_t budget) {
    switch (result.Error) {
    case ImportRowError::PictureUnreadable:
        return PictureFailureText(result.Picture, result.Detail, result.Width, result.Height,
                                  budget);
    case ImportRowError::OutsideContainer:
        return "the container has no entry " + std::to_string(row.Entry);
    case ImportRowError::NotLocated:
        return "image " + std::to_string(row.Type) + " of entry " + std::to_string(row.Entry) +
               " cannot be located in the container";
    case ImportRowError::BackupFailed:
        return "its backup could not be written; the image was left as it is";
    // The container refused the image, so the wording is left to EntryFailureText, which names the
    // image set and entry.
    case ImportRowError::WriteRefused:
        return EntryFailureText(result.Refusal(), row.Entry);
    case ImportRowError::CommitFailed:
        return "its group of writes could not be committed and was rolled back";
    case ImportRowError::FileMissing:
        return "the file is gone";
    // These values describe no failure of the file itself and share the neutral text after the
    // switch.
    case ImportRowError::None:
    case ImportRowError::Unticked:
    case ImportRowError::Stopped:
        break;
    }
    return "not imported";
}

// Speaks of a row that was imported, so it is a warning beside the result and not one of the
// failure texts above.
std::string ImportBackupMissedText(const ImportRow& row) {
    return "imported without a backup: image " + std::to_string(row.Type) + " of entry " +
           std::to_string(row.Entry) + " could not be read";
}

// Value, Size and Offset change their meaning with the problem: a byte count in one case, a number
// of blocks, a dimension or a position in another. Before adding or changing a case, look at how
// the code that reports the finding fills these fields. The place is worked out once up front,
// though some cases do not use it.
std::string CheckFindingText(const CheckFinding& f) {
    const std::string where = PlaceText(f.Where);
    switch (f.Problem) {
    case CheckProblem::CannotOpen:
        return "the container cannot be opened";
    case CheckProblem::NotContainer:
        return "not a portrait container (it does not begin with LINK)";
    case CheckProblem::HeaderCut:
        return "the file header and block table (" + Bytes(f.Size) +
               ") run past the end of the file";
    case CheckProblem::TooFewBlocks:
        return "only " + std::to_string(f.Value) + " blocks, fewer than the four image sets";
    // Names the block by Where.Set directly instead of using the place text, because a block
    // outside the file or of another sort cannot be called an image set.
    case CheckProblem::BlockOutside:
        return "block " + std::to_string(f.Where.Set) + " lies past the end of the file" + At(f);
    case CheckProblem::SetNotImageSet:
        return "block " + std::to_string(f.Where.Set) + " is not an image set" + At(f);
    case CheckProblem::TablesOutside:
        return where + ": the tables run past the end of the file" + At(f);
    case CheckProblem::TablesMisplaced:
        return where + ": the tables are not where the game keeps them (a rebuild refuses this)";
    case CheckProblem::EntryCountsDiffer:
        return where + ": holds " + std::to_string(f.Value) +
               " entries, another number than image set 0";
    case CheckProblem::ImageOutside:
        return where + ": the image runs past the end of the file" + At(f);
    case CheckProblem::ImageTooSmall:
        return where + ": the image is smaller than the 48-byte blank image" + At(f);
    // Two sizes that should agree: Value is the one from the texture header and Size the one from
    // the item row. Offset is written out by hand because At would print Size a second time.
    case CheckProblem::ImageSizeMismatch:
        return where + ": the texture header gives " + Bytes(f.Value) + ", the item row " +
               Bytes(f.Size) + " (at " + std::to_string(f.Offset) + ")";
    case CheckProblem::HeaderSizeMismatch:
        return where + ": the texture header's size field says " + Bytes(f.Value) +
               ", the item row " + Bytes(f.Size) + " (at " + std::to_string(f.Offset) + ")";
    case CheckProblem::BlankDimension:
        return where + ": a blank image whose dimension byte is " + std::to_string(f.Value) +
               ", not 0 (1 x 1)" + At(f);
    // Here Value and Size are a width and a height in pixels, not bytes, which is why neither
    // Bytes nor At is used.
    case CheckProblem::InfoRowImpossible:
        return where + ": the info row's visible size " + std::to_string(f.Value) + " x " +
               std::to_string(f.Size) + " is larger than the set's texture (at " +
               std::to_string(f.Offset) + ")";
    case CheckProblem::BlockSizeImpossible:
        return where + ": the block's size (" + Bytes(f.Size) +
               ") does not cover its tables or runs past the end of the file" + At(f);
    // The overlap cases need a second place, f.Other. Here Size is the length of the shared
    // stretch and Offset its start.
    case CheckProblem::ImagesOverlap:
        return where + " and " + PlaceText(f.Other) + " share " + Bytes(f.Size) + " at " +
               std::to_string(f.Offset);
    case CheckProblem::ImageOverlapsTable:
        return where + " reaches into the tables of " + PlaceText(f.Other) + At(f);
    case CheckProblem::TablesOverlap:
        return where + " and " + PlaceText(f.Other) + ": tables share " + Bytes(f.Size) + " at " +
               std::to_string(f.Offset);
    case CheckProblem::EnableTableMissing:
        return "Data/KAODATA.S12: no enable table";
    case CheckProblem::EnableTableShort:
        return "Data/KAODATA.S12: " + Bytes(f.Value) + " are too few for every entry's bit";
    // Value is the number of ranges, Size their total bytes, and Offset the length to cut off, not
    // a position. With 3, 4096 and 512 the text says that it would restore 3 ranges (4096 bytes)
    // and cut 512 bytes off the container; with Offset 0 the part about cutting is left out.
    case CheckProblem::JournalPending:
        return "an interrupted change waits to be rolled back: it would restore " +
               std::to_string(f.Value) + " ranges (" + Bytes(f.Size) + ")" +
               (f.Offset > 0 ? " and cut " + Bytes(f.Offset) + " off the container" : "") +
               "; check --repair or the next opening rolls it back";
    // The only finding that names its file through f.Path, since it concerns a file beside the
    // container and not a place inside it.
    case CheckProblem::AbandonedFile:
        return f.Path + ": left behind by an interrupted rebuild or backup (" + Bytes(f.Size) +
               "); check --repair removes it";
    case CheckProblem::JournalMismatch:
        return "the journal does not fit the container (changed after the interruption): "
               "nothing will be rolled back, and every change is refused until it is removed";
    case CheckProblem::JournalTorn:
        return "a journal that was cut short (nothing to undo); the next change removes it";
    case CheckProblem::JournalStale:
        return "a journal of an earlier container file; the next change removes it";
    case CheckProblem::JournalUnreadable:
        return "the journal cannot be read";
    }
    return "unknown problem";
}

// Returns an empty text when the list was read, so callers look at list.Problem first, as
// RunExport does.
std::string ListFailureText(const PortraitList& list) {
    switch (list.Problem) {
    case ListProblem::None:
        return "";
    case ListProblem::CannotOpen:
        // The list keeps only the error number, so an IoResult is built from it and the
        // container's path to get the same wording as other file errors.
        return IoFailureText(IoResult::FromErrno(list.ErrorNumber, list.ContainerPath),
                             "cannot read");
    case ListProblem::NotContainer:
        return list.ContainerPath + ": not a portrait container (it does not begin with LINK)";
    case ListProblem::Damaged:
        // The finding is optional here too; without one the text falls back to "unreadable
        // tables".
        return list.ContainerPath + ": damaged: " +
               (list.Damage ? CheckFindingText(*list.Damage) : std::string("unreadable tables")) +
               " (see visagist-cli check)";
    case ListProblem::NoEntries:
        return list.ContainerPath + ": the container holds no entries";
    case ListProblem::OutOfMemory:
        return "out of memory while reading the list of " + list.ContainerPath;
    }
    return "";
}

// Covers failures of the whole run; single files go through the overload below. RunExport handles
// NoRows itself before it calls this.
std::string ExportFailureText(const ExportResult& result) {
    switch (result.Error) {
    case ExportRunError::None:
        return "";
    case ExportRunError::NoTypes:
        return "no type to export";
    case ExportRunError::NoRows:
        return "no entry to export";
    case ExportRunError::NoOutputFolder:
        return IoFailureText(result.Io, "no output folder");
    case ExportRunError::CannotOpen:
        return IoFailureText(result.Io, "cannot open");
    }
    return "the export failed";
}

std::string ExportFailureText(const ExportProblem& problem) {
    // A system error is looked at first because it carries the path and the reason. Only without
    // one does Failure decide, so the WriteFailed text below serves write failures that have no
    // system error recorded.
    if (problem.Io.Error != IoError::None) return DescribeIoFailure(problem.Io, "cannot write");
    const std::string image = "entry " + std::to_string(problem.File.Entry) + ", type " +
                              std::to_string(problem.File.Type) + ": ";
    switch (problem.Failure) {
    case ExportFileError::Unlocated:
        return image + "the image is not in the container's tables";
    case ExportFileError::Unreadable:
        return image + "the texture cannot be read from the container";
    case ExportFileError::EncodeFailed:
        return "cannot encode " + problem.File.Path;
    case ExportFileError::WriteFailed:
        return "cannot write " + problem.File.Path;
    }
    return "cannot export " + problem.File.Path;
}

// Returns string literals, which live as long as the program, so callers may keep the pointer. The
// overload for restores below works the same way.
const char* OutcomeText(BackupOutcome outcome) {
    switch (outcome) {
    case BackupOutcome::Skipped:
        return "skipped";
    case BackupOutcome::Saved:
        return "saved";
    case BackupOutcome::AlreadySaved:
        return "kept (a backup exists)";
    case BackupOutcome::Blank:
        return "blank, nothing to save";
    case BackupOutcome::NotFound:
        return "not in the container";
    case BackupOutcome::Unreadable:
        return "cannot be read from the container";
    case BackupOutcome::WriteFailed:
        return "cannot be written";
    }
    return "";
}

// The texts say what became of the backup as well as the image: Restored removes it, WriteFailed
// keeps it, and RemoveFailed means the image is back while the file is still there.
const char* OutcomeText(RestoreOutcome outcome) {
    switch (outcome) {
    case RestoreOutcome::NoBackup:
        return "no backup";
    case RestoreOutcome::Restored:
        return "restored, backup removed";
    case RestoreOutcome::Unreadable:
        return "not a readable BMP picture; restore stopped";
    case RestoreOutcome::NotTried:
        return "left for a later restore";
    case RestoreOutcome::WriteFailed:
        return "cannot be written into the container; backup kept";
    case RestoreOutcome::RemoveFailed:
        return "restored, but the backup could not be removed";
    }
    return "";
}

// The ending after the system's reason tells the user what state the files are in. "nothing
// changed" belongs to a failure before the writes began, "the change was undone" to one during or
// after them, so keep these apart when adding a case.
std::string ChangeFailureText(const ChangeResult& result) {
    // Joins the stored error number and path into one IoResult, so each case only supplies the
    // words in front.
    const auto io = [&](const std::string& what) {
        return DescribeIoFailure(IoResult::FromErrno(result.ErrorNumber, result.Path), what);
    };
    switch (result.Error) {
    case ChangeError::None:
        return "";
    case ChangeError::Busy:
        return "another Visagist is changing this game's files";
    case ChangeError::LockFailed:
        return io("cannot create the lock file");
    case ChangeError::RecoveryFailed:
        return io("cannot roll back the interrupted change recorded in");
    // No system call failed here, so the text is built from the path alone and ErrorNumber is not
    // used.
    case ChangeError::JournalMismatch:
        return result.Path +
               ": the journal does not fit the container (it was changed after the interruption); "
               "nothing was rolled back or changed. Check the container, then remove the journal";
    case ChangeError::CannotOpen:
        return io("cannot open");
    case ChangeError::JournalFailed:
        return io("cannot write the journal") + "; nothing changed";
    case ChangeError::WriteFailed:
        return io("cannot write") + "; the change was undone";
    case ChangeError::SyncFailed:
        return io("cannot flush") + "; the change was undone";
    }
    return "unknown failure";
}

// The entry number is passed in because the text needs it and result is read only for its slot and
// error. The slot prints as a number, so slot 2 and entry 17 give "image set 2, entry 17", without
// the names from SlotNames.
std::string EntryFailureText(const EntryChangeResult& result, int entry) {
    const std::string image =
        "image set " + std::to_string(result.Slot) + ", entry " + std::to_string(entry);
    switch (result.Error) {
    case EntryError::None:
        return "";
    case EntryError::NotFound:
        return image + ": no such image in the container; nothing changed";
    case EntryError::Damaged:
        return image + ": the image lies outside the container; nothing changed";
    case EntryError::NotOwnBytes:
        return image + ": the image shares its bytes with a table or another image, so nothing "
                       "was written (see visagist-cli check)";
    case EntryError::PositionTooLarge:
        return "the container is too large for another image (4 GiB); nothing changed";
    case EntryError::NoEnableTable:
        return "Data/KAODATA.S12: no enable table in the game folder";
    case EntryError::EnableTableShort:
        return "Data/KAODATA.S12: no flag for entry " + std::to_string(entry);
    // The entry itself was fine but the write failed, so the whole text comes from the wrapped
    // ChangeResult and the image is not named.
    case EntryError::Change:
        return ChangeFailureText(result.Change);
    case EntryError::BackupFailed:
        return image + ": cannot save its backup in " + result.Path + "; nothing changed";
    }
    return "unknown failure";
}

// Tells of a recovery that changed something before the user's own command ran. An empty text
// means that there is nothing to print, and RunMove checks for that.
std::string RecoveryNote(const RecoveryResult& recovery) {
    switch (recovery.Outcome) {
    case RecoveryOutcome::RolledBack:
        return "rolled back an interrupted change (" + std::to_string(recovery.Ranges) +
               " ranges) before this one";
    case RecoveryOutcome::TornRemoved:
        return "removed the journal of a change that was interrupted before it began";
    case RecoveryOutcome::StaleRemoved:
        return "removed the journal of an earlier container file";
    // With no journal there is nothing to tell. For the other two the command itself fails, and
    // ChangeFailureText has the wording for them.
    case RecoveryOutcome::NoJournal:
    case RecoveryOutcome::Mismatch:
    case RecoveryOutcome::Failed:
        return "";
    }
    return "";
}

// Serves both the history list and the undo and redo messages. Detail depends on the kind: for
// Switch it is on or off, for Import the number of portraits.
std::string HistoryStepText(const StepSummary& step) {
    // A step without entries shows "?" instead of reading past an empty list; Swap guards its
    // second entry in the same way. Entries 3 and 12 give "swap 0003 and 0012".
    const std::string first = step.Entries.empty() ? "?" : Entry4(step.Entries[0]);
    switch (step.Kind) {
    case StepKind::Replace:
        return "replace " + first;
    case StepKind::Restore:
        return "restore " + first;
    case StepKind::Delete:
        return "delete " + first;
    case StepKind::Swap:
        return "swap " + first + " and " +
               (step.Entries.size() > 1 ? Entry4(step.Entries[1]) : std::string("?"));
    case StepKind::Switch:
        return "switch " + first + (step.Detail ? " on" : " off");
    case StepKind::Import:
        return "import " + std::to_string(step.Detail) + " portraits";
    case StepKind::Rename:
        // Uses EntryCount and not the length of Entries, because the stored list may be shorter
        // than the number of entries touched.
        return step.EntryCount == 1 ? "rename " + first
                                    : "rename " + std::to_string(step.EntryCount) + " entries";
    }
    return "?";
}

// The prefix names the step that stopped the run, for example "cannot undo swap 0003 and 0012: ".
// Only the cases that concern one step use it; an empty or unreadable history has no step to name.
std::string HistoryFailureText(const HistoryResult& result, HistoryMove move) {
    const std::string step =
        std::string(move == HistoryMove::Undo ? "cannot undo " : "cannot redo ") +
        HistoryStepText(result.Step) + ": ";
    switch (result.Error) {
    case HistoryError::None:
        return {};
    case HistoryError::Off:
        return "the change history is off (HistorySteps is 0)";
    case HistoryError::NothingToUndo:
        return "nothing to undo";
    case HistoryError::NothingToRedo:
        return "nothing to redo";
    case HistoryError::Unreadable:
        return DescribeIoFailure(result.Io, "cannot read the change history");
    // The braces give text its own scope; without them the later case labels would jump past its
    // initialisation, which C++ does not allow. Each conflict goes on its own line, indented by
    // two spaces, so the result can span several lines.
    case HistoryError::EntriesChanged: {
        std::string text = step + "changed since by something else; nothing was written";
        for (const EntryConflict& conflict : result.Conflicts)
            text += "\n  " + ConflictText(conflict);
        return text;
    }
    case HistoryError::Entry:
        // The entry number comes from FailedEntry(), not from the step's list, since a step may
        // cover several entries and only one of them failed.
        return step + EntryFailureText(result.EntryFailure(), result.FailedEntry());
    case HistoryError::Change:
        return step + ChangeFailureText(result.Change);
    case HistoryError::StoreFailed:
        return DescribeIoFailure(result.Io, "cannot write the change history");
    }
    return {};
}

// Off and None are answered first because neither has a system error to describe; any other error
// is reported through listing.Io. The sentence for Off is the same as in HistoryFailureText, so
// change both together.
std::string HistoryListingFailureText(const HistoryListing& listing) {
    if (listing.Error == HistoryError::Off) return "the change history is off (HistorySteps is 0)";
    if (listing.Error == HistoryError::None) return {};
    return DescribeIoFailure(listing.Io, "cannot read the change history");
}

} // namespace visagist::cli
