// Loading the game into the list, changing the game's place, resetting the program's data, and
// what the window does when it closes.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/OwnerNames.h"
#include "game/PortraitList.h"
#include "game/ProgramPaths.h"
#include "game/VersionInfo.h"
#include "ui/ErrorText.h"
#include "ui/PortraitListModel.h"

#include <QAction>
#include <QApplication>
#include <QStringList>

#include <exception>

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

QString FileHint(const std::string& resPath, std::int64_t size) {
    return QStringLiteral("文件：%1 ( %2 字节 )")
        .arg(QString::fromStdString(resPath))
        .arg(qint64(size));
}

} // namespace

void MainWindow::updateFileHint() {
    fileHint_ = FileHint(game_.ResFilePath, GetFileSize64(game_.ResFilePath));
    setStatusText(0, fileHint_);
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
    game_.GameDir = gameDir;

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

        game_.ClearRows();
        listModel_->reload();
        PortraitList list;
        {
            const BusyCursor busy;
            list = LoadPortraitList(options);
        }
        fileHint_ = FileHint(list.ResFilePath, list.ResFileSize);
        game_.Load(std::move(list));
        listModel_->reload();
        setStatusText(0, fileHint_);
    } catch (const std::exception& error) {
        dialogs_.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }

    enableLoadedMenus();
    if (game_.RowCount() > 0) selectRow(0);
}

void MainWindow::changeGameFolder() {
    const QString folder = dialogs_.BrowseForGameFolder(this, QStringLiteral("请选择游戏所在目录:"),
                                                        QString::fromStdString(game_.GameDir));
    if (folder.isEmpty()) return;
    const SettingsResult stored =
        WriteSetting(game_.IniPath, settings::GamePath, WithSeparator(folder.toStdString()));
    if (!stored) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    loadGame();
}

void MainWindow::resetProgramData() {
    const std::string dataBin = DataBinPath(game_.ProgramDir);
    if (!FileExists(dataBin)) return;
    // Replaced in one step from the template: a failure keeps the old file.
    if (!ExtractSideFile("MyData", "MyFile", dataBin)) {
        dialogs_.ShowError(this,
                           QStringLiteral("无法写入文件：%1").arg(QString::fromStdString(dataBin)));
        return;
    }
    loadGame();
}

void MainWindow::saveOnClose() {
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ShowWord, showNameAction_->isChecked());
        !stored)
        dialogs_.ShowError(this, SettingsFailureText(stored));
    if (!game_.NamesChanged() || game_.RowCount() == 0) return;
    if (!dialogs_.Ask(this, QStringLiteral("你已经修改了图像所有者名称，是否需要保存？"))) return;
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(std::size_t(game_.RowCount()));
    for (int row = 0; row < game_.RowCount(); ++row)
        rows.emplace_back(std::to_string(rowEntry(row)), game_.Row(row).Name);
    const std::vector<int> failed = SaveOwnerNames(game_.ProgramDir, rows);
    if (failed.empty()) return;
    QStringList entries;
    for (int entry : failed)
        entries << QString::number(entry);
    dialogs_.ShowError(this, QStringLiteral("以下图像的所有者名称未能保存到 %1：%2")
                                 .arg(QString::fromStdString(DataBinPath(game_.ProgramDir)),
                                      entries.join(QStringLiteral("、"))));
}

} // namespace visagist
