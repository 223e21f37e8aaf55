// The user's Chinese text of every failure reason the layers below return, one function per
// family, so that a reason reads the same in every window. The system's common reasons (a
// missing file, no permission, a read-only disk, a full disk) are said in Chinese and the path
// is kept; no English system text appears inside a message.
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
#include "game/WriteLock.h"
#include "imaging/ImageFiles.h"
#include "maker/FaceDetector.h"
#include "maker/PortraitMaker.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

// The reason alone: "磁盘是只读的", "磁盘空间不足", … ("" for success).
QString IoReasonText(const IoResult& result);
// "<what> <path>（<reason>）", e.g. "无法写入文件 /g/data.bin（磁盘是只读的）".
QString IoFailureText(const IoResult& result, const QString& what);

// "无法保存设置：<path>（<reason>）".
QString SettingsFailureText(const SettingsResult& result);

// Why no face could be looked for ("" for success).
QString FaceFailureText(maker::FaceFailure failure);

// Why a picture file gave no picture, to follow the file's name: "不是图像文件或图像已损坏",
// "图像太大（9000 × 9000 像素，超过 67108864 像素的上限）". width and height are the stated
// size of a picture too large, budget the limit it passed (0: not said).
QString PictureFailureText(PictureError error, std::uint64_t width = 0, std::uint64_t height = 0,
                           std::uint64_t budget = 0);
QString PictureFailureText(const PictureResult& result, std::uint64_t budget = 0);
// One picture file that gave no picture: "<path>（<reason>）".
QString PictureFileFailureText(const QString& path, const PictureResult& result,
                               std::uint64_t budget = 0);
// "无法读取图像文件：" and below it one line per file, as PictureFileFailureText writes them.
QString UnreadablePicturesText(const QStringList& fileFailures);

// One line of the check's details for a finding: "图像集 2 的第 5 号图像超出了文件末尾（位置 …）".
QString CheckFindingText(const CheckFinding& finding);
// Why a game's list has no entries or stopped part-way ("" when it loaded whole).
QString ListFailureText(const PortraitList& list);
// The images a restore left with their backups, one line each ("" when every backup was
// restored).
QString RestoreFailureText(const RestoreReport& report, const std::string& programDir, int entry);
// Memory ran out: the whole message.
QString OutOfMemoryText();

// The program's folder could not hold the files it keeps (missing: the files and folders not
// made, a folder with a trailing '/').
QString ProgramFolderFailureText(const std::string& programDir, const QStringList& missing);
// The owner-name file could not be written in one piece (the old file stays).
QString DataBinFailureText(const IoResult& result);
// The owner names of these entries were not saved into the owner-name file dataBin.
QString OwnerNamesFailureText(const std::string& dataBin, const std::vector<int>& entries);
// The help file is not there, or nothing can show it.
QString HelpFileMissingText(const QString& path);
QString NoHelpViewerText(const QString& path);

// Why the maker's picture was not resized ("" when it was).
QString ZoomFailureText(maker::ZoomResult result);
// The maker's files that could not be written, one per line.
QString UnwrittenFilesText(const std::vector<std::string>& files);

// The whole message of a failed rebuild; containerPath is the file that was rebuilt.
QString RebuildFailureText(const RebuildResult& result, const std::string& containerPath);

// The game folder's write lock and the journal of a change.
QString LockFailureText(LockError error, const std::string& lockPath);
QString ChangeFailureText(const ChangeResult& result);
// A game whose interrupted change cannot be rolled back (the reason given), opened read-only.
QString InterruptedChangeText(const ChangeResult& failure);
// A refused change of one entry (entry is the entry the command was given).
QString EntryFailureText(const EntryChangeResult& result, int entry);
// Loading the list could not switch the entries' enable bits: the change failed.
QString EnableSwitchFailureText(const ChangeResult& change);

// A step of the change history: "替换 0005 号头像", "交换 0003 与 0005 号头像", "导入 37 个头像".
QString HistoryStepText(const StepSummary& step);
// Why an undo (or a redo) was refused, naming the entries that changed since.
QString HistoryFailureText(const HistoryResult& result, HistoryMove move);
// A change done without an undo step, and why ("" when its step was kept or the history is off).
QString UnkeptStepText(HistoryOutcome outcome);
// The question before an import whose undo step may be larger than the history keeps (bytes).
QString LargeImportQuestion(std::int64_t stepBytesAtMost, std::int64_t historyBytes);

// Why an export did not start (ExportResult::Error), and why one file of it was not written.
QString ExportFailureText(const ExportResult& result, const std::string& containerPath);
QString ExportFailureText(const ExportProblem& problem);

// Why an import stopped (ImportResult::Error), and why one of its rows wrote nothing.
QString ImportFailureText(const ImportResult& result, const std::string& containerPath);
QString ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                             std::uint64_t budget = 0);
// What became of a row of the import: "导入成功", "导入失败", "未导入".
QString ImportStatusText(ImportStatus status);
// A row imported without the backup asked for: the old image could not be read.
QString ImportBackupMissedText(const ImportRow& row);

} // namespace visagist
