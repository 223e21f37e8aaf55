// Loading the game into the list, changing the game's place, resetting the program's data, and
// what the window does when it closes.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/Settings.h"
#include "game/OwnerNames.h"
#include "game/PortraitList.h"
#include "game/ProgramPaths.h"
#include "game/VersionInfo.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"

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

} // namespace

void TMainFrm::UpdateFileHint() {
    Hint = QStringLiteral("文件：%1 ( %2 字节 )")
               .arg(QString::fromStdString(ResFilePath))
               .arg(qint64(GetFileSize64(ResFilePath)));
    SetStatusPanel(0, Hint);
}

void TMainFrm::N2Click() {
    std::string gameDir;
    try {
        gameDir = FindGameFolder(ProgramDir, IniPath,
                                 [this](const std::string& title, const std::string& initial) {
                                     return Dialogs
                                         .BrowseForGameFolder(this, QString::fromStdString(title),
                                                              QString::fromStdString(initial))
                                         .toStdString();
                                 });
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }
    if (gameDir.empty()) return;
    GameDir = gameDir;

    try {
        // Under Wine the game's user data lies in the prefix the game is installed in.
        DocumentsDir = GetDocumentsFolder(GameDir);
        PortraitListOptions options;
        options.ProgramDir = ProgramDir;
        options.IniPath = IniPath;
        options.DocumentsDir = DocumentsDir;
        options.GameDir = GameDir;
        options.ShowAllImages = ShowAllImages;
        options.AutoEnable = U3->isChecked();

        ListModel->Clear();
        PortraitList list;
        {
            const BusyCursor busy;
            list = LoadPortraitList(options);
        }
        GameExeName = list.GameExeName;
        ResFilePath = list.ResFilePath;
        GameLanguage = list.GameLanguage;
        EntryCount = list.EntryCount;
        EntryRow = std::move(list.EntryRow);
        Hint = QStringLiteral("文件：%1 ( %2 字节 )")
                   .arg(QString::fromStdString(ResFilePath))
                   .arg(qint64(list.ResFileSize));
        SetStatusPanel(0, Hint);

        QImage black(32, 32, QImage::Format_RGB32);
        black.fill(Qt::black);
        ListModel->AddIcon(black);
        std::vector<ListRow> rows;
        rows.reserve(list.Rows.size());
        for (const PortraitRow& row : list.Rows) {
            int icon = 0;
            if (row.IconIndex != 0) icon = ListModel->AddIcon(ToOpaqueImage(row.MicroHead));
            rows.push_back({QString::number(row.Entry), QString::fromStdString(row.Name), icon});
        }
        ListModel->SetRows(std::move(rows));
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }

    EnableLoadedMenus();
    if (RowCount() > 0) SelectRow(0);
}

void TMainFrm::C4Click() {
    const QString folder = Dialogs.BrowseForGameFolder(this, QStringLiteral("请选择游戏所在目录:"),
                                                       QString::fromStdString(GameDir));
    if (folder.isEmpty()) return;
    try {
        IniWriteString(IniPath, "Option", "GamePath", WithSeparator(folder.toStdString()));
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }
    N2Click();
}

void TMainFrm::R2Click() {
    const std::string dataBin = DataBinPath(ProgramDir);
    if (!FileExists(dataBin)) return;
    // Replaced in one step from the template: a failure keeps the old file.
    if (!ExtractSideFile("MyData", "MyFile", dataBin)) {
        Dialogs.ShowError(this,
                          QStringLiteral("无法写入文件：%1").arg(QString::fromStdString(dataBin)));
        return;
    }
    N2Click();
}

void TMainFrm::FormCloseQuery() {
    try {
        IniWriteBool(IniPath, "option", "showword", W1->isChecked());
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
    }
    EntryRow.clear();
    if (!NamesChanged || RowCount() == 0) return;
    if (!Dialogs.Ask(this, QStringLiteral("你已经修改了图像所有者名称，是否需要保存？"))) return;
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(std::size_t(RowCount()));
    for (int row = 0; row < RowCount(); ++row)
        rows.emplace_back(ListModel->Row(row).Number.toStdString(), RowName(row).toStdString());
    const std::vector<int> failed = SaveOwnerNames(ProgramDir, rows);
    if (failed.empty()) return;
    QStringList entries;
    for (int entry : failed)
        entries << QString::number(entry);
    Dialogs.ShowError(this, QStringLiteral("以下图像的所有者名称未能保存到 %1：%2")
                                .arg(QString::fromStdString(DataBinPath(ProgramDir)),
                                     entries.join(QStringLiteral("、"))));
}

} // namespace visagist
