// English text of every failure reason the layers below return, one function per family, so
// that each reason reads the same whichever command meets it.
#pragma once

#include "common/FileIo.h"
#include "common/Settings.h"
#include "game/Backup.h"
#include "game/Check.h"
#include "game/EntryChanges.h"
#include "game/Export.h"
#include "game/History.h"
#include "game/Import.h"
#include "game/Journal.h"
#include "game/PortraitList.h"
#include "game/Rebuild.h"
#include "imaging/ImageFiles.h"
#include "maker/FaceDetector.h"

#include <cstdint>
#include <string>

namespace visagist::cli {

// "<what> <path>: <the system's reason>".
std::string IoFailureText(const IoResult& result, const std::string& what);
std::string SettingsFailureText(const SettingsResult& result);
// Why no face could be looked for ("" for success).
std::string FaceFailureText(maker::FaceFailure failure);

// Why a picture file gave no picture, e.g. "is too large (9000 x 9000 pixels, more than the
// budget of 67108864; see --max-pixels)"; written to follow the file's name. detail is the
// decoder's own words, added after a colon; width and height are the stated size of TooLarge.
std::string PictureFailureText(PictureError error, const std::string& detail = {},
                               std::uint64_t width = 0, std::uint64_t height = 0,
                               std::uint64_t budget = 0);
std::string PictureFailureText(const PictureResult& result, std::uint64_t budget = 0);

// The game folder's write lock, the journal and the entry commands' failures. entry is the
// entry the command was given (the second one of a swap names itself in the text).
std::string ChangeFailureText(const ChangeResult& result);
std::string EntryFailureText(const EntryChangeResult& result, int entry);
// A line for stderr about the interrupted change that opening the folder found; "" for none.
std::string RecoveryNote(const RecoveryResult& recovery);

// A step of the change history: "replace 0005", "swap 0003 and 0005", "import 37 portraits".
std::string HistoryStepText(const StepSummary& step);
// Why an undo or a redo was refused, naming the entries that changed since.
std::string HistoryFailureText(const HistoryResult& result, HistoryMove move);
// Why the history could not be listed ("" when it could).
std::string HistoryListingFailureText(const HistoryListing& listing);

std::string RebuildFailureText(const RebuildResult& result, const std::string& containerPath);

// Why an export did not start, and why one of its files was not written (or was skipped).
std::string ExportFailureText(const ExportResult& result);
std::string ExportFailureText(const ExportProblem& problem);

// What became of one image of a backup or a restore: "saved", "no backup", …
const char* OutcomeText(BackupOutcome outcome);
const char* OutcomeText(RestoreOutcome outcome);

// One line of the check's report for a finding.
std::string CheckFindingText(const CheckFinding& finding);
// Why a game's list has no entries or stopped part-way ("" when it loaded whole).
std::string ListFailureText(const PortraitList& list);

// Why one row of an import wrote nothing; the row names the entry and type.
std::string ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                                 std::uint64_t budget = 0);
// A row imported without the backup asked for.
std::string ImportBackupMissedText(const ImportRow& row);

} // namespace visagist::cli
