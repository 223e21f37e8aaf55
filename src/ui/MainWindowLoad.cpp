// Loading the game into the list, changing the game's place, resetting the program's data, and
// what the window does when it closes.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Check.h"
#include "game/Container.h"
#include "game/Journal.h"
#include "game/OwnerNames.h"
#include "game/PortraitList.h"
#include "game/ProgramPaths.h"
#include "game/VersionInfo.h"
#include "ui/ErrorText.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace visagist {

namespace {

// The busy cursor for the length of a scope, restored on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

QString FileHint(const std::string& containerPath, std::int64_t size) {
    return QStringLiteral("文件：%1 ( %2 字节 )")
        .arg(QString::fromStdString(containerPath))
        .arg(qint64(size));
}

QString CheckFindingText(const CheckFinding& finding);

// Why a container gave no entries: unreadable (with the system's reason), not a portrait
// container, damaged, or holding no entries at all.
QString ContainerProblemText(const std::string& containerPath) {
    const QString path = QString::fromStdString(containerPath);
    const int fd = ::open(containerPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoFailureText(IoResult::FromErrno(errno, containerPath),
                             QStringLiteral("无法读取资源文件")) +
               QStringLiteral("。");
    ::close(fd);
    const std::string gameDir = containerPath.substr(0, containerPath.find_last_of('/') + 1);
    const CheckReport report = CheckGameFolder(gameDir, 1);
    QString damage;
    for (const CheckFinding& finding : report.Findings) {
        switch (finding.Problem) {
        case CheckProblem::CannotOpen:
            return QStringLiteral("无法读取资源文件 %1。").arg(path);
        case CheckProblem::NotContainer:
            return QStringLiteral("%1 不是头像资源文件（文件开头不是 LINK）。").arg(path);
        // The damage that keeps the list from loading, in the words of the details message.
        case CheckProblem::HeaderCut:
        case CheckProblem::TooFewBlocks:
        case CheckProblem::BlockOutside:
        case CheckProblem::SetNotImageSet:
        case CheckProblem::TablesOutside:
        case CheckProblem::EntryCountsDiffer:
            damage = CheckFindingText(finding);
            break;
        default:
            break;
        }
        if (!damage.isEmpty()) break;
    }
    if (damage.isEmpty()) return QStringLiteral("资源文件 %1 中没有任何头像项目。").arg(path);
    return QStringLiteral("资源文件 %1 已损坏：%2。").arg(path, damage);
}

// The list of a load stopped part-way: the rows made so far.
PortraitList PartialList(const std::string& gameDir, const std::vector<PortraitRow>& rows) {
    PortraitList list;
    list.GameDir = gameDir;
    list.ContainerPath = ContainerPath(gameDir);
    int entries = 0;
    for (const PortraitRow& row : rows)
        entries = std::max(entries, row.Entry + 1);
    list.EntryCount = std::uint16_t(entries);
    list.EntryRow.assign(std::size_t(entries), NotListed);
    for (std::size_t i = 0; i < rows.size(); ++i)
        list.EntryRow[std::size_t(rows[i].Entry)] = std::uint16_t(i);
    return list;
}

// Where a finding lies, in the words of the details message.
QString CheckPlaceText(const CheckPlace& place) {
    if (place.Set < 0) return QStringLiteral("文件头");
    if (place.Entry < 0 || place.Table) return QStringLiteral("图像集 %1 的表").arg(place.Set);
    return QStringLiteral("图像集 %1 的第 %2 号图像").arg(place.Set).arg(place.Entry);
}

// One line of the details message for each finding of the check.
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

} // namespace

void MainWindow::updateFileHint() {
    fileHint_ = FileHint(game_.ContainerPath, FileSize(game_.ContainerPath).value_or(0));
    showPointerHint(fileHint_);
}

void MainWindow::loadGame() {
    const GameFolderChoice choice =
        LocateGameFolder(game_.ProgramDir, game_.IniPath,
                         [this](const std::string& title, const std::string& initial) {
                             return dialogs_
                                 .BrowseForGameFolder(this, QString::fromStdString(title),
                                                      QString::fromStdString(initial))
                                 .toStdString();
                         });
    if (!choice.Stored) {
        dialogs_.ShowError(this, SettingsFailureText(choice.Stored));
        return;
    }
    const std::string& gameDir = choice.Folder;
    if (gameDir.empty()) return;
    // A reload forgets edited names: the user decides first, as when closing.
    saveEditedNames();
    game_.GameDir = gameDir;
    openingNote_.clear();
    rollBackInterruptedChange();

    try {
        // Under Wine the game's user data lies in the prefix the game is installed in.
        game_.DocumentsDir = GetDocumentsFolder(game_.GameDir);
        PortraitListOptions options;
        options.ProgramDir = game_.ProgramDir;
        options.IniPath = game_.IniPath;
        options.DocumentsDir = game_.DocumentsDir;
        options.GameDir = game_.GameDir;
        options.ShowAllImages = showAllAction_->isChecked();
        options.AutoEnable = autoEnableAction_->isChecked();
        options.ApplyEnableChanges = !readOnlyGame_;

        // Rows are taken as they are made, so that a load stopped part-way keeps them.
        std::vector<PortraitRow> rows;
        options.TakeRow = [&rows](PortraitRow&& row) { rows.push_back(std::move(row)); };

        game_.ClearRows();
        listModel_->reload();
        PortraitList list;
        QString failure;
        try {
            const BusyCursor busy;
            list = LoadPortraitList(options);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
            list = PartialList(game_.GameDir, rows);
        }
        list.Rows = std::move(rows);
        const bool unusable = failure.isEmpty() && list.EntryCount == 0;
        // A table without bits for some entries is among the check's findings below; a change
        // that could not be made is told at once.
        const QString enableFailure = list.EnableChange.Error == EntryError::Change
                                          ? EnableSwitchFailureText(list.EnableChange.Change)
                                          : QString();
        fileHint_ = FileHint(list.ContainerPath, FileSize(list.ContainerPath).value_or(0));
        game_.Load(std::move(list));
        listModel_->reload();
        showPointerHint(fileHint_);
        if (unusable) {
            // Nothing of the previous game may stay on show.
            clearPreview();
            dialogs_.ShowError(this, ContainerProblemText(game_.ContainerPath));
            return;
        }
        if (!failure.isEmpty())
            dialogs_.ShowError(this,
                               QStringLiteral("读取头像列表时出错，列表只含已读取的 %1 项：%2")
                                   .arg(game_.RowCount())
                                   .arg(failure));
        if (!enableFailure.isEmpty()) dialogs_.Warn(this, enableFailure);
    } catch (const std::exception& error) {
        dialogs_.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }

    enableLoadedMenus();
    if (readOnlyGame_) disableChangeMenus();
    if (game_.RowCount() > 0) {
        selectRow(0);
        listView_->scrollTo(listModel_->index(0, 0));
    } else {
        clearPreview();
    }
    checkGameFiles();
}

bool MainWindow::rollBackInterruptedChange() {
    const ReadingRecovery recovery = RollBackBeforeReading(game_.GameDir);
    readOnlyGame_ = recovery.HalfDone();
    if (recovery.HalfDone())
        openingNote_ = InterruptedChangeText(recovery.Failure);
    else if (recovery.RolledBack())
        openingNote_ = QStringLiteral("上次中断的修改已撤销");
    else
        return false;
    return true;
}

void MainWindow::checkGameFiles() {
    checkDetails_.clear();
    const QString note = std::exchange(openingNote_, QString());
    const CheckReport report = CheckGameFolder(game_.GameDir, 50);
    if (report.Clean()) {
        if (!note.isEmpty()) holdStatusOutcome(note);
        return;
    }
    QStringList lines;
    for (const CheckFinding& finding : report.Findings)
        lines << CheckFindingText(finding);
    if (report.FindingCount > qint64(report.Findings.size()))
        lines << QStringLiteral("……另有 %1 个问题")
                     .arg(report.FindingCount - qint64(report.Findings.size()));
    checkDetails_ = QStringLiteral("资源文件 %1 检查发现以下问题：\n%2")
                        .arg(QString::fromStdString(game_.ContainerPath), lines.join('\n'));
    connect(statusPanels_[0], &QLabel::linkActivated, this, &MainWindow::showCheckDetails,
            Qt::UniqueConnection);
    holdStatusOutcome((note.isEmpty() ? QString() : note + QStringLiteral("；")) +
                      QStringLiteral("资源文件检查发现 %1 个问题 <a href=\"details\">详情</a>")
                          .arg(qint64(report.FindingCount)));
}

void MainWindow::showCheckDetails() {
    if (!checkDetails_.isEmpty()) dialogs_.Warn(this, checkDetails_);
}

void MainWindow::clearPreview() {
    for (PortraitType type : PortraitTypes)
        game_.WorkingImage(type) = Bitmap();
    game_.ImagePending = false;
    for (PortraitType type : PortraitTypes)
        displayImage(type)->setPicture(Bitmap());
    setStatusText(1, QString());
    setStatusText(2, QString());
}

void MainWindow::changeGameFolder() {
    const QString folder = dialogs_.BrowseForGameFolder(this, QStringLiteral("请选择游戏所在目录:"),
                                                        QString::fromStdString(game_.GameDir));
    if (folder.isEmpty()) return;
    const SettingsResult stored =
        WriteSetting(game_.IniPath, settings::GameFolder, WithSeparator(folder.toStdString()));
    if (!stored) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    loadGame();
}

void MainWindow::resetProgramData() {
    const std::string dataBin = DataBinPath(game_.ProgramDir);
    if (!FileExists(dataBin)) return;
    if (!dialogs_.Ask(this,
                      QStringLiteral("还原程序初始数据将清除已保存的所有者名称和内置标记，"
                                     "恢复为程序自带的数据。\n\n你确定要还原吗？"),
                      true))
        return;
    // Replaced in one step from the template: a failure keeps the old file.
    if (!WriteDataBinTemplate(dataBin)) {
        dialogs_.ShowError(this,
                           QStringLiteral("无法写入文件：%1").arg(QString::fromStdString(dataBin)));
        return;
    }
    // Names edited before the reset would otherwise be offered for saving into the fresh file.
    game_.DiscardNameEdits();
    loadGame();
}

void MainWindow::saveOnClose() {
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ShowOwnerName, showNameAction_->isChecked());
        !stored)
        dialogs_.ShowError(this, SettingsFailureText(stored));
    saveEditedNames();
}

void MainWindow::saveEditedNames() {
    if (!game_.NamesChanged() || game_.RowCount() == 0) return;
    if (!dialogs_.Ask(this, QStringLiteral("你已经修改了图像所有者名称，是否需要保存？"))) return;
    std::vector<std::pair<int, std::string>> rows;
    rows.reserve(std::size_t(game_.RowCount()));
    for (int row = 0; row < game_.RowCount(); ++row)
        rows.emplace_back(rowEntry(row), game_.Row(row).Name);
    const std::vector<int> failed = SaveOwnerNames(game_.ProgramDir, rows, game_.GameDir);
    if (failed.empty()) return;
    QStringList entries;
    for (int entry : failed)
        entries << QString::number(entry);
    dialogs_.ShowError(this, QStringLiteral("以下图像的所有者名称未能保存到 %1：%2")
                                 .arg(QString::fromStdString(DataBinPath(game_.ProgramDir)),
                                      entries.join(QStringLiteral("、"))));
}

void MainWindow::loadKnownGame() {
    if (game_.RowCount() > 0 || busy_) return;
    // Without a picker the search gives "" where it would have asked.
    if (!LocateGameFolder(game_.ProgramDir, game_.IniPath, {}).Folder.empty()) loadGame();
}

} // namespace visagist
