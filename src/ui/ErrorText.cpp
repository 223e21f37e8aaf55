#include "ui/ErrorText.h"

#include "game/LoadedGame.h"
#include "ui/PortraitCaptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace visagist {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// "<text>（<reason>）", or the text alone when there is no reason to add.
QString WithReason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text : QStringLiteral("%1（%2）").arg(text, reason);
}

// The reason of a failure that carries only the system's error number.
QString ErrnoReasonText(int error, const std::string& path) {
    if (error == 0) return {};
    return IoReasonText(IoResult::FromErrno(error, path));
}

// Names an image of an entry; a slot below 0 names the entry alone.
QString ImageText(int slot, int entry) {
    if (slot < 0) return QStringLiteral("第 %1 号头像").arg(entry);
    return QStringLiteral("第 %1 号头像的第 %2 类图像").arg(entry).arg(int(TypeOfSlot(slot)));
}

// Where a finding lies, in the words of the details message.
QString CheckPlaceText(const CheckPlace& place) {
    if (place.Set < 0) return QStringLiteral("文件头");
    if (place.Entry < 0 || place.Table) return QStringLiteral("图像集 %1 的表").arg(place.Set);
    return QStringLiteral("图像集 %1 的第 %2 号图像").arg(place.Set).arg(place.Entry);
}

// What became of a backup that is still there after a restore.
QString RestoreOutcomeText(RestoreOutcome outcome) {
    switch (outcome) {
    case RestoreOutcome::Unreadable:
        return QCoreApplication::translate("visagist::MainWindow", "备份文件无法读取");
    case RestoreOutcome::NotTried:
        return QCoreApplication::translate("visagist::MainWindow", "未还原，备份已保留");
    case RestoreOutcome::WriteFailed:
        return QCoreApplication::translate("visagist::MainWindow", "无法写入资源文件，备份已保留");
    case RestoreOutcome::RemoveFailed:
        return QCoreApplication::translate("visagist::MainWindow", "已还原，但备份文件无法删除");
    case RestoreOutcome::NoBackup:
    case RestoreOutcome::Restored:
        break;
    }
    return {};
}

} // namespace

QString CheckFindingText(const CheckFinding& finding) {
    const QString where = CheckPlaceText(finding.Where);
    const QString at = QStringLiteral("（位置 %1，%2 字节）")
                           .arg(qint64(finding.Offset))
                           .arg(qint64(finding.Size));
    switch (finding.Problem) {
    case CheckProblem::CannotOpen:
        return QStringLiteral("无法打开资源文件");
    case CheckProblem::NotContainer:
        return QStringLiteral("资源文件的开头不是 LINK");
    case CheckProblem::HeaderCut:
        return QStringLiteral("文件头或区块表超出了文件末尾");
    case CheckProblem::TooFewBlocks:
        return QStringLiteral("少于四个图像集");
    case CheckProblem::BlockOutside:
        return QStringLiteral("一个区块的位置超出了文件末尾") + at;
    case CheckProblem::SetNotImageSet:
        return QStringLiteral("图像集 %1 的开头不是 LINK").arg(finding.Where.Set);
    case CheckProblem::TablesOutside:
        return where + QStringLiteral("超出了文件末尾");
    case CheckProblem::TablesMisplaced:
        return where + QStringLiteral("不在游戏通常存放的位置（无法整理）");
    case CheckProblem::EntryCountsDiffer:
        return QStringLiteral("图像集 %1 有 %2 个项目，与其他图像集不同")
            .arg(finding.Where.Set)
            .arg(qint64(finding.Value));
    case CheckProblem::ImageOutside:
        return where + QStringLiteral("超出了文件末尾") + at;
    case CheckProblem::ImageTooSmall:
        return where + QStringLiteral("小于 48 字节的空白图像") + at;
    case CheckProblem::ImageSizeMismatch:
        return where + QStringLiteral("的尺寸与其表项不符") + at;
    case CheckProblem::ImagesOverlap:
        return where + QStringLiteral("与") + CheckPlaceText(finding.Other) +
               QStringLiteral("共用数据") + at;
    case CheckProblem::ImageOverlapsTable:
        return where + QStringLiteral("伸入了文件头或表格") + at;
    case CheckProblem::TablesOverlap:
        return where + QStringLiteral("与") + CheckPlaceText(finding.Other) +
               QStringLiteral("重叠") + at;
    case CheckProblem::EnableTableMissing:
        return QStringLiteral("游戏文件夹中没有 Data/KAODATA.S12");
    case CheckProblem::EnableTableShort:
        return QStringLiteral("Data/KAODATA.S12 只有 %1 字节，缺少部分头像的开关")
            .arg(qint64(finding.Value));
    case CheckProblem::JournalPending:
        return QStringLiteral("有一次未完成的修改等待撤销（%1 处）").arg(qint64(finding.Value));
    case CheckProblem::AbandonedFile:
        return QStringLiteral("中断的重建或备份留下的文件 %1（%2 字节）")
            .arg(Text(finding.Path))
            .arg(qint64(finding.Size));
    case CheckProblem::JournalMismatch:
        return QStringLiteral("修改记录与资源文件不符，无法撤销（文件在中断后被改动过）");
    case CheckProblem::JournalTorn:
        return QStringLiteral("有一份不完整的修改记录（下次修改时删除）");
    case CheckProblem::JournalStale:
        return QStringLiteral("有一份属于旧资源文件的修改记录");
    case CheckProblem::JournalUnreadable:
        return QStringLiteral("有一份无法读取的修改记录");
    }
    return where;
}

QString ListFailureText(const PortraitList& list) {
    const QString path = Text(list.ContainerPath);
    switch (list.Problem) {
    case ListProblem::None:
        return {};
    case ListProblem::CannotOpen:
        return IoFailureText(IoResult::FromErrno(list.ErrorNumber, list.ContainerPath),
                             QStringLiteral("无法读取资源文件")) +
               QStringLiteral("。");
    case ListProblem::NotContainer:
        return QStringLiteral("%1 不是头像资源文件（文件开头不是 LINK）。").arg(path);
    case ListProblem::Damaged:
        return QStringLiteral("资源文件 %1 已损坏：%2。")
            .arg(path, list.Damage ? CheckFindingText(*list.Damage) : QString());
    case ListProblem::NoEntries:
        return QStringLiteral("资源文件 %1 中没有任何头像项目。").arg(path);
    case ListProblem::OutOfMemory:
        return QStringLiteral("内存不足，读取头像列表时停止，列表只含已读取的 %1 项。")
            .arg(list.EntryRow.size() -
                 std::size_t(std::count(list.EntryRow.begin(), list.EntryRow.end(), NotListed)));
    }
    return {};
}

QString RestoreFailureText(const RestoreReport& report, const std::string& programDir, int entry) {
    QStringList failures;
    for (PortraitType type : PortraitTypes) {
        const QString text = RestoreOutcomeText(report.Slots[std::size_t(SlotOf(type))]);
        if (!text.isEmpty())
            failures << QCoreApplication::translate("visagist::MainWindow", "%1：%2 (%3)")
                            .arg(TypeCaption(type), text,
                                 Text(BackupFilePath(programDir, entry, int(type))));
    }
    if (failures.isEmpty()) return {};
    return QCoreApplication::translate("visagist::MainWindow", "以下图像未能还原：\n%1")
        .arg(failures.join('\n'));
}

QString OutOfMemoryText() {
    return QStringLiteral("内存不足，操作未能完成。");
}

QString IoReasonText(const IoResult& result) {
    switch (result.Error) {
    case IoError::None:
        return {};
    case IoError::NotFound:
        return QStringLiteral("文件或文件夹不存在");
    case IoError::NoPermission:
        return QStringLiteral("没有访问权限");
    case IoError::ReadOnly:
        return QStringLiteral("磁盘是只读的");
    case IoError::NoSpace:
        return QStringLiteral("磁盘空间不足");
    case IoError::NotAFile:
        return QStringLiteral("不是普通文件");
    case IoError::TooLarge:
        return QStringLiteral("文件太大");
    case IoError::Truncated:
        return QStringLiteral("文件不完整");
    case IoError::Exists:
        return QStringLiteral("文件已存在");
    case IoError::Other:
        break;
    }
    return QStringLiteral("系统错误，错误号 %1").arg(result.ErrorNumber);
}

QString IoFailureText(const IoResult& result, const QString& what) {
    if (result) return {};
    return WithReason(QStringLiteral("%1 %2").arg(what, Text(result.Path)), IoReasonText(result));
}

QString FaceFailureText(maker::FaceFailure failure) {
    switch (failure) {
    case maker::FaceFailure::None:
        return {};
    case maker::FaceFailure::DetectorMissing:
        return QStringLiteral("无法读取人脸检测数据：%1").arg(Text(maker::FaceCascadePath()));
    }
    return {};
}

QString SettingsFailureText(const SettingsResult& result) {
    const QString file = QStringLiteral("无法保存设置：%1").arg(Text(result.Io.Path));
    switch (result.Error) {
    case SettingsError::None:
        return {};
    case SettingsError::BadName:
        return QStringLiteral("%1（设置名“%2”无效）").arg(file, Text(result.Detail));
    case SettingsError::BadValue:
        return QStringLiteral("%1（“%2”的值含有换行）").arg(file, Text(result.Detail));
    case SettingsError::Unreadable:
        return WithReason(file + QStringLiteral("（设置文件无法读取，未作改动）"),
                          IoReasonText(result.Io));
    case SettingsError::WriteFailed:
        return WithReason(file, IoReasonText(result.Io));
    }
    return file;
}

QString PictureFailureText(PictureError error, std::uint64_t width, std::uint64_t height,
                           std::uint64_t budget) {
    switch (error) {
    case PictureError::None:
        return {};
    case PictureError::NotFound:
        return QStringLiteral("文件不存在");
    case PictureError::Unreadable:
        return QStringLiteral("文件无法读取");
    case PictureError::NotAPicture:
        return QStringLiteral("不是图像文件，或图像数据已损坏");
    case PictureError::UnsupportedKind:
        return QStringLiteral("不支持这种图像格式");
    case PictureError::Truncated:
        return QStringLiteral("图像文件不完整");
    case PictureError::TooLarge:
        if (width == 0 || height == 0) return QStringLiteral("图像太大");
        if (budget == 0) return QStringLiteral("图像太大（%1 × %2 像素）").arg(width).arg(height);
        return QStringLiteral("图像太大（%1 × %2 像素，超过 %3 像素的上限）")
            .arg(width)
            .arg(height)
            .arg(budget);
    }
    return QStringLiteral("图像无法读取");
}

QString PictureFailureText(const PictureResult& result, std::uint64_t budget) {
    return PictureFailureText(result.Error, result.Width, result.Height, budget);
}

QString PictureFileFailureText(const QString& path, const PictureResult& result,
                               std::uint64_t budget) {
    return QStringLiteral("%1（%2）").arg(path, PictureFailureText(result, budget));
}

QString UnreadablePicturesText(const QStringList& fileFailures) {
    return QStringLiteral("无法读取图像文件：\n") + fileFailures.join(QLatin1Char('\n'));
}

QString RebuildFailureText(const RebuildResult& result, const std::string& containerPath) {
    const QString unchanged = QStringLiteral("处理失败。资源文件未被改动。\n\n");
    const QString path = Text(containerPath);
    const QString reason = IoReasonText(result.Io);
    switch (result.Error) {
    case RebuildError::None:
        return {};
    case RebuildError::NoSpace:
        return QStringLiteral("驱动器空间不足。重建资源失败。");
    case RebuildError::ReplaceFailed:
        return QStringLiteral("处理失败。如果游戏正在运行，请关闭游戏后再试一下。") +
               (reason.isEmpty() ? QString() : QStringLiteral("\n（%1）").arg(reason));
    case RebuildError::Cancelled:
        return QStringLiteral("重建已取消。资源文件未被改动。");
    case RebuildError::Busy:
        return unchanged + QStringLiteral("另一个 Visagist 正在修改这个游戏的文件。");
    case RebuildError::LockFailed:
        return unchanged +
               WithReason(QStringLiteral("无法创建锁文件 %1").arg(Text(result.Io.Path)), reason);
    case RebuildError::Interrupted:
        return unchanged + QStringLiteral("上次中断的修改无法还原。");
    case RebuildError::CannotOpen:
        return unchanged + WithReason(QStringLiteral("无法打开资源文件 %1").arg(path), reason);
    case RebuildError::NotRegularFile:
        return unchanged + QStringLiteral("%1 不是普通文件").arg(path);
    case RebuildError::NotContainer:
        return unchanged + QStringLiteral("%1 不是头像资源文件").arg(path);
    case RebuildError::Damaged:
        return unchanged + QStringLiteral("资源文件 %1 已损坏").arg(path) +
               (result.Damage ? QStringLiteral("：%1").arg(CheckFindingText(*result.Damage))
                              : QString());
    case RebuildError::TooLarge:
        return unchanged + QStringLiteral("重建后的资源文件将超过 4 GiB，游戏无法读取。");
    case RebuildError::Changed:
        return unchanged +
               QStringLiteral(
                   "重建期间资源文件 %1 被其他程序改动过。如果游戏正在运行，请关闭游戏后再试一下。")
                   .arg(path);
    case RebuildError::TempFile:
        return unchanged + WithReason(QStringLiteral("无法在 %1 旁创建临时文件").arg(path), reason);
    case RebuildError::WriteFailed:
        return unchanged +
               WithReason(QStringLiteral("无法写入重建的资源文件 %1").arg(path), reason);
    }
    return unchanged + path;
}

QString LockFailureText(LockError error, const std::string& lockPath) {
    switch (error) {
    case LockError::None:
        return {};
    case LockError::Busy:
        return QStringLiteral("另一个 Visagist 正在修改这个游戏的文件。");
    case LockError::CannotOpen:
        return QStringLiteral("无法创建锁文件 %1").arg(Text(lockPath));
    }
    return {};
}

QString ChangeFailureText(const ChangeResult& result) {
    const QString path = Text(result.Path);
    const QString reason = ErrnoReasonText(result.ErrorNumber, result.Path);
    switch (result.Error) {
    case ChangeError::None:
        return {};
    case ChangeError::Busy:
        return QStringLiteral("另一个 Visagist 正在修改这个游戏的文件。");
    case ChangeError::LockFailed:
        return WithReason(QStringLiteral("无法创建锁文件 %1").arg(path), reason);
    case ChangeError::RecoveryFailed:
        return WithReason(QStringLiteral("上次中断的修改无法还原：%1").arg(path), reason);
    case ChangeError::JournalMismatch:
        return QStringLiteral("修改记录 %1 与资源文件不符（文件在中断后被改动过），"
                              "没有撤销也没有作任何改动。请检查资源文件；确认无误后可删除该记录。")
            .arg(path);
    case ChangeError::CannotOpen:
        return WithReason(QStringLiteral("无法打开 %1").arg(path), reason);
    case ChangeError::JournalFailed:
        return WithReason(QStringLiteral("无法写入还原日志 %1").arg(path), reason) +
               QStringLiteral("。未作任何改动。");
    case ChangeError::WriteFailed:
        return WithReason(QStringLiteral("无法写入 %1").arg(path), reason) +
               QStringLiteral("。修改已撤销。");
    case ChangeError::SyncFailed:
        return WithReason(QStringLiteral("无法将 %1 写入磁盘").arg(path), reason) +
               QStringLiteral("。修改已撤销。");
    }
    return path;
}

QString InterruptedChangeText(const ChangeResult& failure) {
    return QStringLiteral("游戏处于一次中断的修改之中，现在无法撤销（%1）。已以只读方式打开，"
                          "显示的图像可能不完整。")
        .arg(ChangeFailureText(failure));
}

QString EntryFailureText(const EntryChangeResult& result, int entry) {
    const QString image = ImageText(result.Slot, entry);
    switch (result.Error) {
    case EntryError::None:
        return {};
    case EntryError::NotFound:
        return image + QStringLiteral("不在资源文件中。未作任何改动。");
    case EntryError::Damaged:
        return image + QStringLiteral("超出了资源文件的范围。未作任何改动。");
    case EntryError::NotOwnBytes:
        return image + QStringLiteral("与资源文件的表格或其他图像共用数据，没有写入。");
    case EntryError::PositionTooLarge:
        return QStringLiteral("资源文件已达 4 GiB，无法再添加图像。未作任何改动。");
    case EntryError::NoEnableTable:
        return QStringLiteral("游戏文件夹中没有 Data/KAODATA.S12。");
    case EntryError::EnableTableShort:
        return QStringLiteral("Data/KAODATA.S12 中没有第 %1 号头像的开关。").arg(entry);
    case EntryError::Change:
        return ChangeFailureText(result.Change);
    case EntryError::BackupFailed:
        return QStringLiteral("无法在 %1 中备份%2，替换已取消。")
            .arg(QString::fromStdString(result.Path), image);
    }
    return image;
}

QString EnableSwitchFailureText(const ChangeResult& change) {
    return QStringLiteral("头像的启用开关未能写入：") + ChangeFailureText(change);
}

QString HistoryStepText(const StepSummary& step) {
    auto entry = [&](std::size_t i) {
        return i < step.Entries.size()
                   ? QStringLiteral("%1").arg(step.Entries[i], 4, 10, QLatin1Char('0'))
                   : QStringLiteral("?");
    };
    switch (step.Kind) {
    case StepKind::Replace:
        return QStringLiteral("替换 %1 号头像").arg(entry(0));
    case StepKind::Restore:
        return QStringLiteral("还原 %1 号头像").arg(entry(0));
    case StepKind::Delete:
        return QStringLiteral("删除 %1 号头像").arg(entry(0));
    case StepKind::Swap:
        return QStringLiteral("交换 %1 与 %2 号头像").arg(entry(0), entry(1));
    case StepKind::Switch:
        return (step.Detail ? QStringLiteral("启用 %1 号头像") : QStringLiteral("禁用 %1 号头像"))
            .arg(entry(0));
    case StepKind::Import:
        return QStringLiteral("导入 %1 个头像").arg(step.Detail);
    case StepKind::Rename:
        return step.EntryCount == 1 ? QStringLiteral("修改 %1 号头像的姓名").arg(entry(0))
                                    : QStringLiteral("修改 %1 个姓名").arg(step.EntryCount);
    }
    return {};
}

QString HistoryFailureText(const HistoryResult& result, bool undo) {
    const QString step =
        (undo ? QStringLiteral("无法撤销“%1”：") : QStringLiteral("无法重做“%1”："))
            .arg(HistoryStepText(result.Step));
    switch (result.Error) {
    case HistoryError::None:
        return {};
    case HistoryError::Off:
        return QStringLiteral("修改记录已关闭（HistorySteps 为 0）。");
    case HistoryError::NothingToUndo:
        return QStringLiteral("没有可以撤销的修改。");
    case HistoryError::NothingToRedo:
        return QStringLiteral("没有可以重做的修改。");
    case HistoryError::Unreadable:
        return IoFailureText(result.Io, QStringLiteral("无法读取修改记录"));
    case HistoryError::EntriesChanged: {
        QStringList lines;
        for (const EntryConflict& conflict : result.Conflicts) {
            const QString image = ImageText(conflict.Slot < 0 ? -1 : conflict.Slot, conflict.Entry);
            if (conflict.Slot == -1)
                lines << image + QStringLiteral("的启用开关已被改动");
            else if (conflict.Slot == -2)
                lines << image + QStringLiteral("的姓名已被改动");
            else if (conflict.Missing)
                lines << image + QStringLiteral("已无法找到");
            else
                lines << image + QStringLiteral("已被其他程序或操作改动");
        }
        return step + QStringLiteral("这些头像在此之后又被改动过，未作任何改动：\n") +
               lines.join(QLatin1Char('\n'));
    }
    case HistoryError::Entry:
        return step + EntryFailureText(result.EntryFailure(), result.FailedEntry());
    case HistoryError::Change:
        return step + ChangeFailureText(result.Change);
    case HistoryError::StoreFailed:
        return IoFailureText(result.Io, QStringLiteral("无法写入修改记录"));
    }
    return step;
}

QString UnkeptStepText(HistoryOutcome outcome) {
    switch (outcome) {
    case HistoryOutcome::Off:
    case HistoryOutcome::Recorded:
        return {};
    case HistoryOutcome::TooLarge:
        return QStringLiteral(
            "这次修改太大，超过了修改记录的上限（HistoryMegabytes），已完成但不能撤销。");
    case HistoryOutcome::StoreFailed:
        return QStringLiteral("无法写入修改记录，这次修改已完成但不能撤销。");
    }
    return {};
}

QString LargeImportQuestion(std::int64_t stepBytesAtMost, std::int64_t historyBytes) {
    const auto mebibytes = [](std::int64_t bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    return QStringLiteral(
               "这次导入要替换的原图像最多约 %1 MiB，可能超过修改记录的上限 %2 MiB"
               "（HistoryMegabytes）。超过时导入照常完成，但不能撤销。\n\n是否继续导入？")
        .arg(mebibytes(stepBytesAtMost))
        .arg(mebibytes(historyBytes));
}

QString ExportFailureText(const ExportResult& result, const std::string& containerPath) {
    switch (result.Error) {
    case ExportRunError::None:
        return {};
    case ExportRunError::NoTypes:
        return QStringLiteral("没有选择导出头像类型。");
    case ExportRunError::NoRows:
        return QStringLiteral("没有选择导出的项目。");
    case ExportRunError::NoOutputFolder:
        return QStringLiteral("您所指定的文件夹不存在，请重新选择。");
    case ExportRunError::CannotOpen:
        return WithReason(QStringLiteral("无法读取资源文件 %1").arg(Text(containerPath)),
                          IoReasonText(result.Io));
    }
    return {};
}

QString ExportFailureText(const ExportProblem& problem) {
    const QString path = Text(problem.File.Path);
    switch (problem.Failure) {
    case ExportFileError::Unlocated:
    case ExportFileError::Unreadable:
        return QStringLiteral("%1（资源文件中的图像无法读取）").arg(path);
    case ExportFileError::EncodeFailed:
        return QStringLiteral("%1（图像无法编码）").arg(path);
    case ExportFileError::WriteFailed:
        break;
    }
    if (problem.Io) return QStringLiteral("%1（无法写入）").arg(path);
    return WithReason(Text(problem.Io.Path.empty() ? problem.File.Path : problem.Io.Path),
                      IoReasonText(problem.Io));
}

QString ImportFailureText(const ImportResult& result, const std::string& containerPath) {
    switch (result.Error) {
    case ImportRunError::None:
        return {};
    case ImportRunError::NotAContainer:
        return QStringLiteral("无法读取资源文件 %1").arg(Text(containerPath));
    case ImportRunError::ChangeFailed:
        return ChangeFailureText(result.Change);
    }
    return {};
}

QString ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                             std::uint64_t budget) {
    const QString image = ImageText(SlotOf(PortraitType(row.Type)), row.Entry);
    switch (result.Error) {
    case ImportRowError::None:
    case ImportRowError::Unticked:
    case ImportRowError::Stopped:
        return {};
    case ImportRowError::FileMissing:
        return QStringLiteral("%1：文件不存在").arg(Text(row.FileName));
    case ImportRowError::PictureUnreadable:
        return QStringLiteral("%1：%2").arg(
            Text(row.FileName),
            PictureFailureText(result.Picture, result.Width, result.Height, budget));
    case ImportRowError::OutsideContainer:
        return QStringLiteral("资源文件中没有第 %1 号头像").arg(row.Entry);
    case ImportRowError::NotLocated:
        return image + QStringLiteral("在资源文件中找不到");
    case ImportRowError::BackupFailed:
        return image + QStringLiteral("的备份无法写入，图像未改动");
    case ImportRowError::WriteRefused:
        return EntryFailureText(result.Refusal(), row.Entry);
    case ImportRowError::CommitFailed:
        return image + QStringLiteral("所在的一组写入无法完成，已撤销");
    }
    return image;
}

QString ImportBackupMissedText(const ImportRow& row) {
    return QStringLiteral("%1：%2的原有图像无法读取，未备份")
        .arg(Text(row.FileName), ImageText(SlotOf(PortraitType(row.Type)), row.Entry));
}

} // namespace visagist
