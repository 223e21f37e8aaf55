// The small commands of the window: rename, switch on or off, find, the name's font and colour,
// the about box and exit.
#include "ui/MainWindow.h"

#include "common/Settings.h"
#include "game/Container.h"
#include "ui/About.h"
#include "text/NameOverlay.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace visagist {

void TMainFrm::X1Click() {
    close();
}

void TMainFrm::A1Click() {
    TfAbout about(this, Dialogs, GameDir.empty() ? std::string() : GameDir + GameExeName,
                  ProgramDir);
    about.exec();
}

void TMainFrm::U2Click() {
    const int row = SelectedRow();
    if (row < 0) return;
    SetEnableBit(GameDir, RowEntry(row), U2->data().toInt() == 1);
    ListView1SelectItem(row, true);
}

void TMainFrm::N13Click() {
    const int row = SelectedRow();
    if (RowCount() == 0 || row < 0) return;
    QString name = RowName(row);
    if (!Dialogs.QueryText(this, QStringLiteral("更改姓名"),
                           QStringLiteral("请输入图像所有者姓名："), name))
        return;
    if (name.isEmpty() || name == RowName(row)) return;
    ListModel->SetName(row, name);
    NamesChanged = true;
    DoBlend(BlendedView());
}

void TMainFrm::S1Click() {
    QString text = SearchText;
    if (!Dialogs.QueryText(this, windowTitle(), QStringLiteral("请输入图像的编号或所有者姓名："),
                           text))
        return;
    SearchText = text;
    R1Click();
}

void TMainFrm::R1Click() {
    R1->setEnabled(false);
    if (SearchText.isEmpty()) return;
    R1->setEnabled(true);
    bool byNumber = false;
    const int number = SearchText.toInt(&byNumber);
    const QString numberText = QString::number(number);
    const int count = RowCount();
    const int selected = SelectedRow();
    const int start = (selected < 0 || selected == count - 1) ? 0 : selected + 1;
    for (int visited = 0; visited < count; ++visited) {
        const int row = (start + visited) % count;
        const ListRow& candidate = ListModel->Row(row);
        const bool match = byNumber
                               ? (candidate.Number == numberText || candidate.Name == numberText)
                               : (candidate.Number.contains(SearchText, Qt::CaseSensitive) ||
                                  candidate.Name.contains(SearchText, Qt::CaseSensitive));
        if (match) {
            SelectRow(row);
            ScrollRowNearTop(row);
            return;
        }
    }
    Dialogs.Inform(this, QStringLiteral("未找到指定项目。"));
    R1->setEnabled(false);
}

void TMainFrm::F2Click() {
    FontChoice initial;
    initial.Family = QString::fromStdString(IniReadString(IniPath, "Option", "FontName", "宋体"));
    initial.PointSize = IniReadInteger(IniPath, "Option", "fontsize", 18);
    initial.Color = ToQColor(ResolveStoredColor(
        IniReadInteger(IniPath, "Option", "fontcolor1", SystemColorCode(SysColorInfoBk))));
    const std::optional<FontChoice> chosen = Dialogs.ChooseFont(this, initial);
    if (!chosen) return;
    try {
        IniWriteString(IniPath, "Option", "FontName", chosen->Family.toStdString());
        IniWriteInteger(IniPath, "Option", "FontSize", chosen->PointSize);
        IniWriteInteger(IniPath, "Option", "fontcolor1", std::int32_t(ToRgbColor(chosen->Color)));
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }
    ListView1SelectItem(SelectedRow(), true);
}

void TMainFrm::C2Click() {
    const QColor initial = ToQColor(ResolveStoredColor(
        IniReadInteger(IniPath, "Option", "fontcolor1", SystemColorCode(SysColorInfoBk))));
    const std::optional<QColor> chosen = Dialogs.ChooseColor(this, initial);
    if (!chosen) return;
    try {
        IniWriteInteger(IniPath, "Option", "fontcolor1", std::int32_t(ToRgbColor(*chosen)));
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
        return;
    }
    DoBlend(BlendedView());
}

} // namespace visagist
