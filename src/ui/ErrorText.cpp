/*
 * Turns the result codes, findings and history steps of the file, settings, game and maker layers
 * into Chinese text for display. Most functions switch over one enum; its success value, where it
 * has one, gives an empty string that a caller can test. Longer messages are nested from shorter
 * ones: IoReasonText supplies a reason, WithReason puts it in parentheses, and the list, rebuild,
 * entry and history texts embed findings or change failures. No switch has a default, so a
 * compiler that checks enum switches can report a new enumerator, and the return after the switch
 * serves a value without a case. The Chinese literals are also Qt's translation keys, so editing
 * one detaches its translation.
 */
#include "ui/ErrorText.h"

#include "game/LoadedGame.h"
#include "ui/PortraitCaptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace visagist {

namespace {

// The context of these texts in the translation.
struct ErrorText {
    // Gives a plain struct the static tr() that QObject classes have. The literal name is the
    // context under which the translations are looked up, so changing it leaves existing
    // translations unfound.
    Q_DECLARE_TR_FUNCTIONS(visagist::ErrorText)
};

// Decodes the bytes as UTF-8; bytes that are not valid UTF-8 become replacement characters. The
// result is therefore for display, not for opening a file again.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A sentence that begins with a name such as ImageText's: its first letter upper-case (a Chinese
// text is as it is).
QString SentenceStart(QString text) {
    // The empty test comes first because text[0] needs a first character. A character without
    // case, such as 第, comes back unchanged from toUpper, so callers need not know which language
    // the translation gave.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// "<text>（<reason>）", or the text alone when there is no reason to add.
QString WithReason(const QString& text, const QString& reason) {
    // The two-argument arg fills both places in one pass. With chained calls, a path containing
    // "%2" inside text would be taken for the place of the reason.
    return reason.isEmpty() ? text : ErrorText::tr("%1（%2）").arg(text, reason);
}

// The reason of a failure that carries only the system's error number.
QString ErrnoReasonText(int error, const std::string& path) {
    // Zero means that no system error was recorded. The empty reason makes WithReason leave out
    // the parentheses instead of reporting an error number 0.
    if (error == 0) return {};
    return IoReasonText(IoResult::FromErrno(error, path));
}

// Names an image of an entry; a slot below 0 names the entry alone.
QString ImageText(int slot, int entry) {
    // A slot below 0 must be caught before TypeOfSlot, which gets real slots only. With slot -1
    // and entry 5 the text is "第 5 号头像".
    if (slot < 0) return ErrorText::tr("第 %1 号头像").arg(entry);
    // The number shown is the value of the portrait type, taken from TypeOfSlot, and not the slot
    // itself.
    return ErrorText::tr("第 %1 号头像的第 %2 类图像").arg(entry).arg(int(TypeOfSlot(slot)));
}

// Where a finding lies, in the words of the details message.
QString CheckPlaceText(const CheckPlace& place) {
    // The order of the tests goes from the widest place to the narrowest: a negative Set is the
    // file header whatever Entry holds. Within a set, a negative Entry or the Table flag means the
    // set's table, so Entry is printed only when it names an image.
    if (place.Set < 0) return ErrorText::tr("文件头");
    if (place.Entry < 0 || place.Table) return ErrorText::tr("图像集 %1 的表").arg(place.Set);
    return ErrorText::tr("图像集 %1 的第 %2 号图像").arg(place.Set).arg(place.Entry);
}

// What became of a backup that is still there after a restore.
QString RestoreOutcomeText(RestoreOutcome outcome) {
    // Restored and NoBackup leave the switch and give an empty text. RestoreFailureText relies on
    // that to leave out the images that need no message.
    switch (outcome) {
    case RestoreOutcome::Unreadable:
        return ErrorText::tr("备份文件无法读取");
    case RestoreOutcome::NotTried:
        return ErrorText::tr("未还原，备份已保留");
    case RestoreOutcome::WriteFailed:
        return ErrorText::tr("无法写入资源文件，备份已保留");
    case RestoreOutcome::RemoveFailed:
        return ErrorText::tr("已还原，但备份文件无法删除");
    case RestoreOutcome::NoBackup:
    case RestoreOutcome::Restored:
        break;
    }
    return {};
}

} // namespace

QString CheckFindingText(const CheckFinding& finding) {
    const QString where = CheckPlaceText(finding.Where);
    // Built once for the findings that end with a position: offset 4096 and size 48 give "（位置
    // 4096，48 字节）". Cases whose Size has another meaning, or whose message needs no position, do
    // not use it.
    const QString at =
        ErrorText::tr("（位置 %1，%2 字节）").arg(qint64(finding.Offset)).arg(qint64(finding.Size));
    switch (finding.Problem) {
    case CheckProblem::CannotOpen:
        return ErrorText::tr("无法打开资源文件");
    case CheckProblem::NotContainer:
        return ErrorText::tr("资源文件的开头不是 LINK");
    case CheckProblem::HeaderCut:
        return ErrorText::tr("文件头或区块表超出了文件末尾");
    case CheckProblem::TooFewBlocks:
        return ErrorText::tr("少于四个图像集");
    case CheckProblem::BlockOutside:
        return ErrorText::tr("一个区块的位置超出了文件末尾%1").arg(at);
    case CheckProblem::SetNotImageSet:
        return ErrorText::tr("图像集 %1 的开头不是 LINK").arg(finding.Where.Set);
    case CheckProblem::TablesOutside:
        // The place opens the sentence here, and a translation may write it in lower case for use
        // in mid-sentence. SentenceStart is applied after the place is filled in, so that it sees
        // the real first letter and not the "%1".
        return SentenceStart(ErrorText::tr("%1超出了文件末尾").arg(where));
    case CheckProblem::TablesMisplaced:
        return SentenceStart(ErrorText::tr("%1不在游戏通常存放的位置（无法整理）").arg(where));
    case CheckProblem::EntryCountsDiffer:
        return ErrorText::tr("图像集 %1 有 %2 个项目，与其他图像集不同")
            .arg(finding.Where.Set)
            .arg(qint64(finding.Value));
    case CheckProblem::ImageOutside:
        return SentenceStart(ErrorText::tr("%1超出了文件末尾%2").arg(where, at));
    case CheckProblem::ImageTooSmall:
        return SentenceStart(ErrorText::tr("%1小于 48 字节的空白图像%2").arg(where, at));
    case CheckProblem::ImageSizeMismatch:
        return SentenceStart(ErrorText::tr("%1的尺寸与其表项不符%2").arg(where, at));
    case CheckProblem::HeaderSizeMismatch:
        return SentenceStart(ErrorText::tr("%1的文件头所记大小与其表项不符%2").arg(where, at));
    case CheckProblem::BlankDimension:
        return SentenceStart(ErrorText::tr("%1是空白图像，但其尺寸字节不是 0%2").arg(where, at));
    // Value and Size carry the displayed width and height for this finding, not a count of bytes.
    // That is why they are printed as "Value × Size" and the position text is left out.
    case CheckProblem::InfoRowImpossible:
        return SentenceStart(ErrorText::tr("%1的显示尺寸 %2 × %3 大于纹理")
                                 .arg(where)
                                 .arg(qint64(finding.Value))
                                 .arg(qint64(finding.Size)));
    case CheckProblem::BlockSizeImpossible:
        return SentenceStart(
            ErrorText::tr("%1的区块大小不可能（小于其表格或超出文件末尾）%2").arg(where, at));
    // An overlap concerns two places: Where opens the sentence, and Other, described by the same
    // CheckPlaceText, names the second one. Only the first goes through SentenceStart's capital.
    case CheckProblem::ImagesOverlap:
        return SentenceStart(
            ErrorText::tr("%1与%2共用数据%3").arg(where, CheckPlaceText(finding.Other), at));
    case CheckProblem::ImageOverlapsTable:
        return SentenceStart(ErrorText::tr("%1伸入了文件头或表格%2").arg(where, at));
    case CheckProblem::TablesOverlap:
        return SentenceStart(
            ErrorText::tr("%1与%2重叠%3").arg(where, CheckPlaceText(finding.Other), at));
    case CheckProblem::EnableTableMissing:
        return ErrorText::tr("游戏文件夹中没有 Data/KAODATA.S12");
    case CheckProblem::EnableTableShort:
        return ErrorText::tr("Data/KAODATA.S12 只有 %1 字节，缺少部分头像的开关")
            .arg(qint64(finding.Value));
    case CheckProblem::JournalPending:
        return ErrorText::tr("有一次未完成的修改等待撤销（%1 处）").arg(qint64(finding.Value));
    // The file is named by finding.Path, and Size is the length of that file, so the position text
    // would be misleading here.
    case CheckProblem::AbandonedFile:
        return ErrorText::tr("中断的重建或备份留下的文件 %1（%2 字节）")
            .arg(Text(finding.Path))
            .arg(qint64(finding.Size));
    case CheckProblem::JournalMismatch:
        return ErrorText::tr("修改记录与资源文件不符，无法撤销（文件在中断后被改动过）");
    case CheckProblem::JournalTorn:
        return ErrorText::tr("有一份不完整的修改记录（下次修改时删除）");
    case CheckProblem::JournalStale:
        return ErrorText::tr("有一份属于旧资源文件的修改记录");
    case CheckProblem::JournalUnreadable:
        return ErrorText::tr("有一份无法读取的修改记录");
    }
    // A problem without a case still tells the user where it lies.
    return where;
}

QString ListFailureText(const PortraitList& list) {
    const QString path = Text(list.ContainerPath);
    switch (list.Problem) {
    case ListProblem::None:
        return {};
    case ListProblem::CannotOpen:
        // IoFailureText already adds the path and the reason in parentheses, so the outer text
        // supplies nothing but the full stop. Adding the path here would print it twice.
        return ErrorText::tr("%1。").arg(
            IoFailureText(IoResult::FromErrno(list.ErrorNumber, list.ContainerPath),
                          ErrorText::tr("无法读取资源文件")));
    case ListProblem::NotContainer:
        return ErrorText::tr("%1 不是头像资源文件（文件开头不是 LINK）。").arg(path);
    case ListProblem::Damaged:
        // The damage is worded by CheckFindingText, so the list message and the check's details
        // describe the same finding alike.
        return ErrorText::tr("资源文件 %1 已损坏：%2。")
            .arg(path, list.Damage ? CheckFindingText(*list.Damage) : QString());
    case ListProblem::NoEntries:
        return ErrorText::tr("资源文件 %1 中没有任何头像项目。").arg(path);
    case ListProblem::OutOfMemory:
        // This failure leaves a usable partial list, so the message says how much of it was read.
        // EntryRow has an element per entry, and those still holding NotListed are subtracted: 500
        // elements with 120 NotListed give 380. The number goes in as tr's count argument, which
        // fills %n and lets a translation choose its plural form.
        return ErrorText::tr(
            "内存不足，读取头像列表时停止，列表只含已读取的 %n 项。", nullptr,
            int(list.EntryRow.size() -
                std::size_t(std::count(list.EntryRow.begin(), list.EntryRow.end(), NotListed))));
    }
    return {};
}

QString RestoreFailureText(const RestoreReport& report, const std::string& programDir, int entry) {
    QStringList failures;
    for (PortraitType type : PortraitTypes) {
        // The report is indexed by slot and the loop runs over types, so SlotOf must convert; the
        // type's own value is what BackupFilePath takes. The path is printed because the user may
        // have to deal with the backup file by hand.
        const QString text = RestoreOutcomeText(report.Slots[std::size_t(SlotOf(type))]);
        if (!text.isEmpty())
            failures << ErrorText::tr("%1：%2 (%3)")
                            .arg(TypeCaption(type), text,
                                 Text(BackupFilePath(programDir, entry, int(type))));
    }
    // Without this test a restore with nothing to report would still show the heading, and callers
    // take an empty text as success.
    if (failures.isEmpty()) return {};
    return ErrorText::tr("以下图像未能还原：\n%1").arg(failures.join('\n'));
}

QString OutOfMemoryText() {
    return ErrorText::tr("内存不足，操作未能完成。");
}

// Known errors get a fixed Chinese phrase. Other leaves the switch and is reported by its system
// error number, as in "系统错误，错误号 5", so that no system text in another language enters the message.
QString IoReasonText(const IoResult& result) {
    switch (result.Error) {
    case IoError::None:
        return {};
    case IoError::NotFound:
        return ErrorText::tr("文件或文件夹不存在");
    case IoError::NoPermission:
        return ErrorText::tr("没有访问权限");
    case IoError::ReadOnly:
        return ErrorText::tr("磁盘是只读的");
    case IoError::NoSpace:
        return ErrorText::tr("磁盘空间不足");
    case IoError::NotAFile:
        return ErrorText::tr("不是普通文件");
    case IoError::TooLarge:
        return ErrorText::tr("文件太大");
    case IoError::Truncated:
        return ErrorText::tr("文件不完整");
    case IoError::Exists:
        return ErrorText::tr("文件已存在");
    case IoError::Other:
        break;
    }
    return ErrorText::tr("系统错误，错误号 %1").arg(result.ErrorNumber);
}

QString IoFailureText(const IoResult& result, const QString& what) {
    // Tested first so that success gives an empty string and not the words of the failed action
    // followed by a path.
    if (result.Ok()) return {};
    return WithReason(QStringLiteral("%1 %2").arg(what, Text(result.Path)), IoReasonText(result));
}

// The failure value carries no path, so the paths and the module's reason are asked of the maker
// when the text is built.
QString FaceFailureText(maker::FaceFailure failure) {
    switch (failure) {
    case maker::FaceFailure::None:
        return {};
    case maker::FaceFailure::DetectorMissing:
        return ErrorText::tr("无法读取人脸检测数据：%1").arg(Text(maker::FaceCascadePath()));
    case maker::FaceFailure::ModuleMissing:
        return ErrorText::tr("无法加载人脸检测模块：%1（%2）")
            .arg(Text(maker::FaceModule().Path), Text(maker::FaceModule().Reason));
    }
    return {};
}

QString SettingsFailureText(const SettingsResult& result) {
    // The opening common to the failures below. It is also what an error without a case returns,
    // so even then the user learns which file was not saved.
    const QString file = ErrorText::tr("无法保存设置：%1").arg(Text(result.Io.Path));
    switch (result.Error) {
    case SettingsError::None:
        return {};
    case SettingsError::BadName:
        return ErrorText::tr("%1（设置名“%2”无效）").arg(file, Text(result.Detail));
    // Detail holds the name of the setting here as well, not the value: the message says that the
    // value of that name contains a line break.
    case SettingsError::BadValue:
        return ErrorText::tr("%1（“%2”的值含有换行）").arg(file, Text(result.Detail));
    // The parentheses already tell that the old settings file was left alone; WithReason adds the
    // system's reason in a second pair when there is one.
    case SettingsError::Unreadable:
        return WithReason(ErrorText::tr("%1（设置文件无法读取，未作改动）").arg(file),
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
        return ErrorText::tr("文件不存在");
    case PictureError::Unreadable:
        return ErrorText::tr("文件无法读取");
    case PictureError::NotAPicture:
        return ErrorText::tr("不是图像文件，或图像数据已损坏");
    case PictureError::UnsupportedKind:
        return ErrorText::tr("不支持这种图像格式");
    case PictureError::Truncated:
        return ErrorText::tr("图像文件不完整");
    case PictureError::TooLarge:
        // The message says as much as is known. A zero width or height means the size was not
        // learnt and gives "图像太大"; 9000 × 9000 with a budget of 0 gives the size without a limit;
        // a budget above 0 adds the limit. The size must be tested first, or a limit could be
        // printed beside "0 × 0".
        if (width == 0 || height == 0) return ErrorText::tr("图像太大");
        if (budget == 0) return ErrorText::tr("图像太大（%1 × %2 像素）").arg(width).arg(height);
        return ErrorText::tr("图像太大（%1 × %2 像素，超过 %3 像素的上限）")
            .arg(width)
            .arg(height)
            .arg(budget);
    }
    return ErrorText::tr("图像无法读取");
}

QString PictureFailureText(const PictureResult& result, std::uint64_t budget) {
    // Passes on the size stored in the result, so that both overloads word a picture that is too
    // large in the same way.
    return PictureFailureText(result.Error, result.Width, result.Height, budget);
}

QString PictureFileFailureText(const QString& path, const PictureResult& result,
                               std::uint64_t budget) {
    return ErrorText::tr("%1（%2）").arg(path, PictureFailureText(result, budget));
}

// Expects lines that are already complete, path and reason together, and joins them below the
// heading without changing them.
QString UnreadablePicturesText(const QStringList& fileFailures) {
    return ErrorText::tr("无法读取图像文件：") + QLatin1Char('\n') +
           fileFailures.join(QLatin1Char('\n'));
}

QString ProgramFolderFailureText(const std::string& programDir, const QStringList& missing) {
    return ErrorText::tr("程序文件夹 %1 无法写入，以下文件和文件夹未能创建：\n%2\n\n"
                         "可用 --home 或环境变量 VISAGIST_HOME 指定另一个文件夹。")
        .arg(Text(programDir), missing.join(QLatin1Char('\n')));
}

QString DataBinFailureText(const IoResult& result) {
    return IoFailureText(result, ErrorText::tr("无法写入文件"));
}

QString OwnerNamesFailureText(const std::string& dataBin, const std::vector<int>& entries) {
    QStringList numbers;
    for (int entry : entries)
        numbers << QString::number(entry);
    // The separator is translatable too, since "、" is Chinese punctuation: entries 3 and 12 read
    // "3、12" here, and a translation can use a comma.
    return ErrorText::tr("以下图像的所有者名称未能保存到 %1：%2")
        .arg(Text(dataBin), numbers.join(ErrorText::tr("、")));
}

QString HelpFileMissingText(const QString& path) {
    return ErrorText::tr("找不到帮助文件 %1。").arg(path);
}

QString NoHelpViewerText(const QString& path) {
    return ErrorText::tr("没有可以打开帮助文件的程序。帮助文件在：\n%1").arg(path);
}

QString ZoomFailureText(maker::ZoomResult result) {
    switch (result) {
    case maker::ZoomResult::Done:
        return {};
    case maker::ZoomResult::ZeroSize:
        return ErrorText::tr("宽度和高度都必须大于 0。");
    case maker::ZoomResult::TooLarge:
        // The limits are read from the constants, so the message follows when one of them changes.
        // Either limit can be the one that was passed, therefore both are stated.
        return ErrorText::tr("图像太大：宽度和高度不能超过 %1，总像素不能超过 %2。")
            .arg(Bitmap::MaxEdge)
            .arg(qulonglong(DefaultMaxPixels));
    }
    return {};
}

QString UnwrittenFilesText(const std::vector<std::string>& files) {
    QString text = ErrorText::tr("以下文件未能写入：");
    for (const std::string& file : files)
        text += QLatin1Char('\n') + Text(file);
    return text;
}

QString RebuildFailureText(const RebuildResult& result, const std::string& containerPath) {
    // This opening promises that the resource file was not changed, so it may be used only for
    // failures where that holds. NoSpace and ReplaceFailed are worded without it. The blank line
    // at its end sets the detail apart as its own paragraph.
    const QString unchanged = ErrorText::tr("处理失败。资源文件未被改动。\n\n");
    const QString path = Text(containerPath);
    // Worked out once for the cases that pass it to WithReason; it is empty when Io holds no
    // error, and the parentheses then disappear.
    const QString reason = IoReasonText(result.Io);
    switch (result.Error) {
    case RebuildError::None:
        return {};
    case RebuildError::NoSpace:
        return ErrorText::tr("驱动器空间不足。重建资源失败。");
    case RebuildError::ReplaceFailed:
        // A running game that holds the file open is the likely cause, so the advice comes first.
        // The system's reason follows on its own line, and without a reason no empty line or empty
        // parentheses are left.
        return ErrorText::tr("处理失败。如果游戏正在运行，请关闭游戏后再试一下。") +
               (reason.isEmpty() ? QString()
                                 : QLatin1Char('\n') + ErrorText::tr("（%1）").arg(reason));
    case RebuildError::Cancelled:
        return ErrorText::tr("重建已取消。资源文件未被改动。");
    case RebuildError::Busy:
        return unchanged + ErrorText::tr("另一个 Visagist 正在修改这个游戏的文件。");
    // The path comes from result.Io because the file that failed is the lock file, not the
    // container.
    case RebuildError::LockFailed:
        return unchanged +
               WithReason(ErrorText::tr("无法创建锁文件 %1").arg(Text(result.Io.Path)), reason);
    case RebuildError::Interrupted:
        return unchanged + ErrorText::tr("上次中断的修改无法还原。");
    case RebuildError::CannotOpen:
        return unchanged + WithReason(ErrorText::tr("无法打开资源文件 %1").arg(path), reason);
    case RebuildError::NotRegularFile:
        return unchanged + ErrorText::tr("%1 不是普通文件").arg(path);
    case RebuildError::NotContainer:
        return unchanged + ErrorText::tr("%1 不是头像资源文件").arg(path);
    case RebuildError::Damaged:
        // The finding is appended with its own colon only if there is one, so a result without it
        // ends at "已损坏".
        return unchanged + ErrorText::tr("资源文件 %1 已损坏").arg(path) +
               (result.Damage ? ErrorText::tr("：%1").arg(CheckFindingText(*result.Damage))
                              : QString());
    case RebuildError::TooLarge:
        return unchanged + ErrorText::tr("重建后的资源文件将超过 4 GiB，游戏无法读取。");
    case RebuildError::Changed:
        return unchanged +
               ErrorText::tr(
                   "重建期间资源文件 %1 被其他程序改动过。如果游戏正在运行，请关闭游戏后再试一下。")
                   .arg(path);
    case RebuildError::TempFile:
        return unchanged + WithReason(ErrorText::tr("无法在 %1 旁创建临时文件").arg(path), reason);
    case RebuildError::WriteFailed:
        return unchanged + WithReason(ErrorText::tr("无法写入重建的资源文件 %1").arg(path), reason);
    }
    return unchanged + path;
}

// Takes the lock's path from the caller because a LockError carries none. Busy does not mention
// the path: another running copy is the cause, and the lock file itself is in order.
QString LockFailureText(LockError error, const std::string& lockPath) {
    switch (error) {
    case LockError::None:
        return {};
    case LockError::Busy:
        return ErrorText::tr("另一个 Visagist 正在修改这个游戏的文件。");
    case LockError::CannotOpen:
        return ErrorText::tr("无法创建锁文件 %1").arg(Text(lockPath));
    }
    return {};
}

QString ChangeFailureText(const ChangeResult& result) {
    const QString path = Text(result.Path);
    // result.Path is whichever file the step failed on: the lock file, the journal or a file being
    // changed. The cases below supply the words that tell which one it is.
    const QString reason = ErrnoReasonText(result.ErrorNumber, result.Path);
    switch (result.Error) {
    case ChangeError::None:
        return {};
    case ChangeError::Busy:
        return ErrorText::tr("另一个 Visagist 正在修改这个游戏的文件。");
    case ChangeError::LockFailed:
        return WithReason(ErrorText::tr("无法创建锁文件 %1").arg(path), reason);
    case ChangeError::RecoveryFailed:
        return WithReason(ErrorText::tr("上次中断的修改无法还原：%1").arg(path), reason);
    // Here nothing was rolled back and the journal is still there. The message leaves its removal
    // to the user, since the journal no longer fits the file and deleting it gives up the recorded
    // change.
    case ChangeError::JournalMismatch:
        return ErrorText::tr("修改记录 %1 与资源文件不符（文件在中断后被改动过），"
                             "没有撤销也没有作任何改动。请检查资源文件；确认无误后可删除该记录。")
            .arg(path);
    case ChangeError::CannotOpen:
        return WithReason(ErrorText::tr("无法打开 %1").arg(path), reason);
    case ChangeError::JournalFailed:
        // The reason is wrapped inside and the outcome added outside, which keeps the order cause,
        // reason, outcome: "无法写入还原日志 P（磁盘空间不足）。未作任何改动。"
        return ErrorText::tr("%1。未作任何改动。")
            .arg(WithReason(ErrorText::tr("无法写入还原日志 %1").arg(path), reason));
    // This text and the next one state that the change was undone, unlike the journal failure
    // above, which happens before anything is changed. A new case must choose the ending that is
    // true for it.
    case ChangeError::WriteFailed:
        return ErrorText::tr("%1。修改已撤销。")
            .arg(WithReason(ErrorText::tr("无法写入 %1").arg(path), reason));
    case ChangeError::SyncFailed:
        return ErrorText::tr("%1。修改已撤销。")
            .arg(WithReason(ErrorText::tr("无法将 %1 写入磁盘").arg(path), reason));
    }
    return path;
}

QString InterruptedChangeText(const ChangeResult& failure) {
    // Embeds the whole change failure as the reason, so the caller passes the result of the failed
    // recovery and not a text of its own.
    return ErrorText::tr("游戏处于一次中断的修改之中，现在无法撤销（%1）。已以只读方式打开，"
                         "显示的图像可能不完整。")
        .arg(ChangeFailureText(failure));
}

QString EntryFailureText(const EntryChangeResult& result, int entry) {
    // result.Slot decides how precise the name is: a slot of 0 or more names the entry and the
    // image type, a negative one the entry alone.
    const QString image = ImageText(result.Slot, entry);
    switch (result.Error) {
    case EntryError::None:
        return {};
    case EntryError::NotFound:
        return SentenceStart(ErrorText::tr("%1不在资源文件中。未作任何改动。").arg(image));
    case EntryError::Damaged:
        return SentenceStart(ErrorText::tr("%1超出了资源文件的范围。未作任何改动。").arg(image));
    case EntryError::NotOwnBytes:
        return SentenceStart(
            ErrorText::tr("%1与资源文件的表格或其他图像共用数据，没有写入。").arg(image));
    case EntryError::PositionTooLarge:
        return ErrorText::tr("资源文件已达 4 GiB，无法再添加图像。未作任何改动。");
    case EntryError::NoEnableTable:
        return ErrorText::tr("游戏文件夹中没有 Data/KAODATA.S12。");
    case EntryError::EnableTableShort:
        return ErrorText::tr("Data/KAODATA.S12 中没有第 %1 号头像的开关。").arg(entry);
    // The journalled write itself failed, so its own result tells the file, the reason and whether
    // the change was undone.
    case EntryError::Change:
        return ChangeFailureText(result.Change);
    case EntryError::BackupFailed:
        // The path is the place where the backup could not be made. The replacement is given up in
        // that case, as the image would otherwise be lost without a copy.
        return ErrorText::tr("无法在 %1 中备份%2，替换已取消。")
            .arg(QString::fromStdString(result.Path), image);
    }
    return image;
}

QString EnableSwitchFailureText(const ChangeResult& change) {
    return ErrorText::tr("头像的启用开关未能写入：%1").arg(ChangeFailureText(change));
}

QString HistoryStepText(const StepSummary& step) {
    // Writes an entry number with at least four digits: 5 gives "0005", while 12345 stays whole.
    // The index is checked because a step may hold fewer entries than its kind needs; "?" then
    // stands in place of a read past the end.
    auto entry = [&](std::size_t i) {
        return i < step.Entries.size()
                   ? QStringLiteral("%1").arg(step.Entries[i], 4, 10, QLatin1Char('0'))
                   : QStringLiteral("?");
    };
    switch (step.Kind) {
    case StepKind::Replace:
        return ErrorText::tr("替换 %1 号头像").arg(entry(0));
    case StepKind::Restore:
        return ErrorText::tr("还原 %1 号头像").arg(entry(0));
    case StepKind::Delete:
        return ErrorText::tr("删除 %1 号头像").arg(entry(0));
    case StepKind::Swap:
        return ErrorText::tr("交换 %1 与 %2 号头像").arg(entry(0), entry(1));
    case StepKind::Switch:
        // Detail depends on the kind of step: for Switch, nonzero means enabled and zero disabled;
        // for Import below, it is the number of portraits.
        return (step.Detail ? ErrorText::tr("启用 %1 号头像") : ErrorText::tr("禁用 %1 号头像"))
            .arg(entry(0));
    case StepKind::Import:
        return ErrorText::tr("导入 %n 个头像", nullptr, int(step.Detail));
    case StepKind::Rename:
        // The choice rests on EntryCount, not on the length of Entries. One renamed entry is named
        // by its number, and several are given as a count.
        return step.EntryCount == 1 ? ErrorText::tr("修改 %1 号头像的姓名").arg(entry(0))
                                    : ErrorText::tr("修改 %n 个姓名", nullptr, step.EntryCount);
    }
    return {};
}

QString HistoryFailureText(const HistoryResult& result, HistoryMove move) {
    // The opening names the refused step, for example "无法撤销“替换 0005 号头像”：". The parentheses around
    // the choice make arg fill either wording. Off, NothingToUndo and NothingToRedo do not use it,
    // as there is no step to name.
    const QString step = (move == HistoryMove::Undo ? ErrorText::tr("无法撤销“%1”：")
                                                    : ErrorText::tr("无法重做“%1”："))
                             .arg(HistoryStepText(result.Step));
    switch (result.Error) {
    case HistoryError::None:
        return {};
    case HistoryError::Off:
        return ErrorText::tr("修改记录已关闭（HistorySteps 为 0）。");
    case HistoryError::NothingToUndo:
        return ErrorText::tr("没有可以撤销的修改。");
    case HistoryError::NothingToRedo:
        return ErrorText::tr("没有可以重做的修改。");
    case HistoryError::Unreadable:
        return IoFailureText(result.Io, ErrorText::tr("无法读取修改记录"));
    // The braces limit the life of lines; without them the later case labels would jump past its
    // initialisation, which C++ does not allow.
    case HistoryError::EntriesChanged: {
        QStringList lines;
        for (const EntryConflict& conflict : result.Conflicts) {
            // Negative slots mark something other than an image: -1 the enable switch, -2 the
            // name. Both are passed on as -1 so that ImageText names the entry alone; slot -2 of
            // entry 5 gives "第 5 号头像的姓名已被改动". The marks are tested before Missing, which is
            // consulted only for the remaining conflicts.
            const QString image = ImageText(conflict.Slot < 0 ? -1 : conflict.Slot, conflict.Entry);
            if (conflict.Slot == -1)
                lines << SentenceStart(ErrorText::tr("%1的启用开关已被改动").arg(image));
            else if (conflict.Slot == -2)
                lines << SentenceStart(ErrorText::tr("%1的姓名已被改动").arg(image));
            else if (conflict.Missing)
                lines << SentenceStart(ErrorText::tr("%1已无法找到").arg(image));
            else
                lines << SentenceStart(ErrorText::tr("%1已被其他程序或操作改动").arg(image));
        }
        return step + ErrorText::tr("这些头像在此之后又被改动过，未作任何改动：\n") +
               lines.join(QLatin1Char('\n'));
    }
    case HistoryError::Entry:
        // The history result supplies the failure in the form EntryFailureText takes, together
        // with the entry it concerns, so a refusal during undo reads like one during the original
        // command.
        return step + EntryFailureText(result.EntryFailure(), result.FailedEntry());
    case HistoryError::Change:
        return step + ChangeFailureText(result.Change);
    case HistoryError::StoreFailed:
        return IoFailureText(result.Io, ErrorText::tr("无法写入修改记录"));
    }
    return step;
}

// Off and Recorded need no message. In the other two outcomes the change itself has been made, and
// the texts say so, lest the user repeat it.
QString UnkeptStepText(HistoryOutcome outcome) {
    switch (outcome) {
    case HistoryOutcome::Off:
    case HistoryOutcome::Recorded:
        return {};
    case HistoryOutcome::TooLarge:
        return ErrorText::tr(
            "这次修改太大，超过了修改记录的上限（HistoryMegabytes），已完成但不能撤销。");
    case HistoryOutcome::StoreFailed:
        return ErrorText::tr("无法写入修改记录，这次修改已完成但不能撤销。");
    }
    return {};
}

QString LargeImportQuestion(std::int64_t stepBytesAtMost, std::int64_t historyBytes) {
    // Rounds up to whole MiB, so a small amount is not shown as 0: 1 byte gives 1, 1572864 bytes
    // (1.5 MiB) give 2, and exactly 1048576 give 1.
    const auto mebibytes = [](std::int64_t bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    return ErrorText::tr("这次导入要替换的原图像最多约 %1 MiB，可能超过修改记录的上限 %2 MiB"
                         "（HistoryMegabytes）。超过时导入照常完成，但不能撤销。\n\n是否继续导入？")
        .arg(mebibytes(stepBytesAtMost))
        .arg(mebibytes(historyBytes));
}

// Covers a run that could not begin; failures of single files go through the ExportProblem
// overload below.
QString ExportFailureText(const ExportResult& result, const std::string& containerPath) {
    switch (result.Error) {
    case ExportRunError::None:
        return {};
    case ExportRunError::NoTypes:
        return ErrorText::tr("没有选择导出头像类型。");
    case ExportRunError::NoRows:
        return ErrorText::tr("没有选择导出的项目。");
    case ExportRunError::NoOutputFolder:
        return ErrorText::tr("您所指定的文件夹不存在，请重新选择。");
    case ExportRunError::CannotOpen:
        return WithReason(ErrorText::tr("无法读取资源文件 %1").arg(Text(containerPath)),
                          IoReasonText(result.Io));
    }
    return {};
}

QString ExportFailureText(const ExportProblem& problem) {
    const QString path = Text(problem.File.Path);
    switch (problem.Failure) {
    // To the user both mean that the image could not be taken from the resource file, so they
    // share one text.
    case ExportFileError::Unlocated:
    case ExportFileError::Unreadable:
        return ErrorText::tr("%1（资源文件中的图像无法读取）").arg(path);
    case ExportFileError::EncodeFailed:
        return ErrorText::tr("%1（图像无法编码）").arg(path);
    case ExportFileError::WriteFailed:
        break;
    }
    // A write failure without a system error gets a general reason. Otherwise the path recorded by
    // the failed operation is preferred, since it may differ from the output file's, and File.Path
    // is used when none was recorded.
    if (problem.Io.Ok()) return ErrorText::tr("%1（无法写入）").arg(path);
    return WithReason(Text(problem.Io.Path.empty() ? problem.File.Path : problem.Io.Path),
                      IoReasonText(problem.Io));
}

QString ImportFailureText(const ImportResult& result, const std::string& containerPath) {
    switch (result.Error) {
    case ImportRunError::None:
        return {};
    case ImportRunError::NotAContainer:
        return ErrorText::tr("无法读取资源文件 %1").arg(Text(containerPath));
    // An import writes through the same kind of change as the other commands, so the reason and
    // the statement about undoing come from ChangeFailureText.
    case ImportRunError::ChangeFailed:
        return ChangeFailureText(result.Change);
    }
    return {};
}

QString ImportRowFailureText(const ImportRowResult& result, const ImportRow& row,
                             std::uint64_t budget) {
    // Names the target image by type and entry. Failures of the source picture name the file
    // instead, because that is what the user has to correct.
    const QString image = ImageText(SlotOf(PortraitType(row.Type)), row.Entry);
    switch (result.Error) {
    case ImportRowError::None:
    case ImportRowError::Unticked:
    // A row that was not ticked, or not reached because the import stopped, has no failure of its
    // own to explain and gives an empty text like a successful one.
    case ImportRowError::Stopped:
        return {};
    case ImportRowError::FileMissing:
        return ErrorText::tr("%1：文件不存在").arg(Text(row.FileName));
    case ImportRowError::PictureUnreadable:
        // The size kept in the row's result and the caller's budget are handed on, so that a
        // picture that is too large is reported with its numbers.
        return ErrorText::tr("%1：%2").arg(
            Text(row.FileName),
            PictureFailureText(result.Picture, result.Width, result.Height, budget));
    case ImportRowError::OutsideContainer:
        return ErrorText::tr("资源文件中没有第 %1 号头像").arg(row.Entry);
    case ImportRowError::NotLocated:
        return SentenceStart(ErrorText::tr("%1在资源文件中找不到").arg(image));
    case ImportRowError::BackupFailed:
        return SentenceStart(ErrorText::tr("%1的备份无法写入，图像未改动").arg(image));
    case ImportRowError::WriteRefused:
        return EntryFailureText(result.Refusal(), row.Entry);
    // Rows are written in groups, so this row may have been undone because of another one in its
    // group. The text therefore speaks of the group and does not blame the image.
    case ImportRowError::CommitFailed:
        return SentenceStart(ErrorText::tr("%1所在的一组写入无法完成，已撤销").arg(image));
    }
    return image;
}

// This is a notice about an imported row, not a failure: the old image could not be read, so there
// was nothing to put into a backup.
QString ImportBackupMissedText(const ImportRow& row) {
    return ErrorText::tr("%1：%2的原有图像无法读取，未备份")
        .arg(Text(row.FileName), ImageText(SlotOf(PortraitType(row.Type)), row.Entry));
}

QString ImportStatusText(ImportStatus status) {
    switch (status) {
    case ImportStatus::Imported:
        return ErrorText::tr("导入成功");
    case ImportStatus::Failed:
        return ErrorText::tr("导入失败");
    case ImportStatus::NotImported:
        // Leaves the switch for the final return, so NotImported and a status without a case read
        // the same.
        break;
    }
    return ErrorText::tr("未导入");
}

} // namespace visagist
