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
#include <new>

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
    return QCoreApplication::translate("visagist::MainWindow", "文件：%1 ( %2 字节 )")
        .arg(QString::fromStdString(containerPath))
        .arg(qint64(size));
}

} // namespace

void MainWindow::updateFileHint() {
    fileHint_ = FileHint(game_.ContainerPath, FileSize(game_.ContainerPath).value_or(0));
    showPointerHint(fileHint_);
}

void MainWindow::loadGame() {
    paintTimeOfLoad();
    const GameFolderChoice choice = LocateGameFolder(
        game_.ProgramDir, game_.IniPath, [this](const std::string&, const std::string& initial) {
            // The window's own title, in the window's language.
            return dialogs_
                .BrowseForGameFolder(this, tr("请选择游戏所在目录:"),
                                     QString::fromStdString(initial))
                .toStdString();
        });
    if (!choice.Stored.Ok()) {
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
        {
            const BusyCursor busy;
            list = LoadPortraitList(options);
        }
        list.Rows = std::move(rows);
        const bool unusable = list.EntryCount == 0 && list.Problem != ListProblem::OutOfMemory;
        // A table without bits for some entries is among the check's findings below; a change
        // that could not be made is told at once.
        const QString enableFailure = list.EnableChange.Error == EntryError::Change
                                          ? EnableSwitchFailureText(list.EnableChange.Change)
                                          : QString();
        const QString listFailure = ListFailureText(list);
        fileHint_ = FileHint(list.ContainerPath, FileSize(list.ContainerPath).value_or(0));
        game_.Load(std::move(list));
        listModel_->reload();
        paintTimeOfLoadedList();
        showPointerHint(fileHint_);
        if (unusable) {
            // Nothing of the previous game may stay on show.
            clearPreview();
            dialogs_.ShowError(this, listFailure);
            return;
        }
        if (!listFailure.isEmpty()) dialogs_.ShowError(this, listFailure);
        if (!enableFailure.isEmpty()) dialogs_.Warn(this, enableFailure);
    } catch (const std::bad_alloc&) { // memory ran out around the list itself
        clearPreview();
        dialogs_.ShowError(this, OutOfMemoryText());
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
    // The list is on the screen before the files are checked: the check reads every image's
    // header, and its outcome goes to the status bar.
    runAfterListPainted([this] { checkGameFiles(); });
}

bool MainWindow::rollBackInterruptedChange() {
    const ReadingRecovery recovery = RollBackBeforeReading(game_.GameDir);
    readOnlyGame_ = recovery.HalfDone();
    if (recovery.HalfDone())
        openingNote_ = InterruptedChangeText(recovery.Failure);
    else if (recovery.RolledBack())
        openingNote_ = tr("上次中断的修改已撤销");
    else
        return false;
    return true;
}

void MainWindow::checkGameFiles() {
    checkDetails_.clear();
    const QString note = std::exchange(openingNote_, QString());
    const CheckReport report = CheckGameFolder(game_.GameDir, 50, game_.ProgramDir);
    if (report.Clean()) {
        if (!note.isEmpty()) holdStatusOutcome(note);
        return;
    }
    QStringList lines;
    for (const CheckFinding& finding : report.Findings)
        lines << CheckFindingText(finding);
    if (report.FindingCount > qint64(report.Findings.size()))
        lines << tr("……另有 %n 个问题", nullptr,
                    int(report.FindingCount - qint64(report.Findings.size())));
    checkDetails_ = tr("资源文件 %1 检查发现以下问题：\n%2")
                        .arg(QString::fromStdString(game_.ContainerPath), lines.join('\n'));
    connect(statusPanels_[0], &QLabel::linkActivated, this, &MainWindow::showCheckDetails,
            Qt::UniqueConnection);
    const QString found = tr("资源文件检查发现 %n 个问题 <a href=\"details\">详情</a>", nullptr,
                             int(report.FindingCount));
    holdStatusOutcome(note.isEmpty() ? found : tr("%1；%2").arg(note, found));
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
    const QString folder = dialogs_.BrowseForGameFolder(this, tr("请选择游戏所在目录:"),
                                                        QString::fromStdString(game_.GameDir));
    if (folder.isEmpty()) return;
    const SettingsResult stored =
        WriteSetting(game_.IniPath, settings::GameFolder, WithSeparator(folder.toStdString()));
    if (!stored.Ok()) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    loadGame();
}

void MainWindow::resetProgramData() {
    const std::string dataBin = DataBinPath(game_.ProgramDir);
    if (!FileExists(dataBin)) return;
    if (!dialogs_.Ask(this,
                      tr("还原程序初始数据将清除已保存的所有者名称和内置标记，"
                         "恢复为程序自带的数据。\n\n你确定要还原吗？"),
                      true))
        return;
    // Replaced in one step from the template: a failure keeps the old file.
    if (const IoResult written = WriteDataBinTemplate(dataBin); !written.Ok()) {
        dialogs_.ShowError(this, DataBinFailureText(written));
        return;
    }
    // Names edited before the reset would otherwise be offered for saving into the fresh file.
    game_.DiscardNameEdits();
    loadGame();
}

void MainWindow::saveOnClose() {
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ShowOwnerName, showNameAction_->isChecked());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
    saveEditedNames();
}

void MainWindow::saveEditedNames() {
    if (!game_.NamesChanged() || game_.RowCount() == 0) return;
    if (!dialogs_.Ask(this, tr("你已经修改了图像所有者名称，是否需要保存？"))) return;
    std::vector<std::pair<int, std::string>> rows;
    rows.reserve(std::size_t(game_.RowCount()));
    for (int row = 0; row < game_.RowCount(); ++row)
        rows.emplace_back(rowEntry(row), game_.Row(row).Name);
    const std::vector<int> failed = SaveOwnerNames(game_.ProgramDir, rows, game_.GameDir);
    if (failed.empty()) return;
    dialogs_.ShowError(this, OwnerNamesFailureText(DataBinPath(game_.ProgramDir), failed));
}

void MainWindow::prepareBusyCursor() {
    // The wait cursor's first use loads the cursor theme, which takes milliseconds: shown and
    // taken back at once, while the window waits for the user, it is ready for the first load.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

void MainWindow::loadKnownGame() {
    if (game_.RowCount() > 0 || busy_) return;
    // Without a picker the search gives "" where it would have asked.
    if (!LocateGameFolder(game_.ProgramDir, game_.IniPath, {}).Folder.empty()) loadGame();
}

} // namespace visagist
