// The small commands of the window: rename, switch on or off, find, the name's font and colour,
// and the about box.
#include "ui/MainWindow.h"

#include "common/ProgramSettings.h"
#include "game/Container.h"
#include "game/EntryChanges.h"
#include "game/OwnerNames.h"
#include "text/NameOverlay.h"
#include "text/QtBitmap.h"
#include "ui/AboutDialog.h"
#include "ui/ErrorText.h"
#include "ui/PortraitListModel.h"

#include <QAction>

#include <exception>

namespace visagist {

// These commands act on the selected row, on the search text or on the stored look of the owner's
// name. Those that ask do so through dialogs_ and change nothing when the question is cancelled.
// Switching an entry and choosing a font or colour write to files at once, while a rename stays in
// game_ until saveEditedNames offers to store it. find keeps its text in searchText_, so that
// findNext can go on from the row selected by then.
void MainWindow::showAbout() {
    AboutDialog about(this, dialogs_,
                      game_.GameDir.empty() ? std::string() : game_.GameDir + game_.GameExeName,
                      game_.ProgramDir);
    about.exec();
}

void MainWindow::switchOnOff() {
    const int row = selectedRow();
    if (row < 0) return;
    const int entry = rowEntry(row);
    // The action's data carries the wanted state: 1 switches the entry on, any other value, or
    // none, switches it off.
    const EntryChangeResult result =
        SetEntryEnabled(game_.GameDir, entry, switchOnOffAction_->data().toInt() == 1);
    if (!result.Ok()) dialogs_.ShowError(this, EntryFailureText(result, entry));
    // The status shows the switch as the file now holds it.
    showRow(row);
    tellUnkeptStep(result.History);
}

void MainWindow::renameOwner() {
    const int row = selectedRow();
    if (game_.RowCount() == 0 || row < 0) return;
    const QString old = QString::fromStdString(game_.Row(row).Name);
    QString name = old;
    if (!dialogs_.QueryText(this, tr("更改姓名"),
                            tr("请输入图像所有者姓名（最多 %1 个字）：").arg(MaxOwnerNameUnits),
                            name))
        return;
    // An empty answer counts as a cancel, so a name cannot be cleared here.
    if (name.isEmpty() || name == old) return;
    // data.bin keeps no more: a longer name is refused rather than cut without a word.
    if (name.size() > MaxOwnerNameUnits) {
        dialogs_.Warn(
            this,
            tr("所有者姓名最多 %1 个字，“%2”太长，姓名未更改。").arg(MaxOwnerNameUnits).arg(name));
        return;
    }
    game_.SetName(row, name.toStdString());
    listModel_->rowChanged(row);
    redrawDisplayImages();
}

void MainWindow::find() {
    // The dialog edits a copy, so a cancel keeps the former text for findNext.
    QString text = searchText_;
    if (!dialogs_.QueryText(this, windowTitle(), tr("请输入图像的编号或所有者姓名："), text))
        return;
    searchText_ = text;
    findNext();
}

void MainWindow::findNext() {
    findNextAction_->setEnabled(false);
    if (searchText_.isEmpty()) return;
    findNextAction_->setEnabled(true);
    bool byNumber = false;
    // Only text that is a number as a whole counts as one: "007" becomes "7", while "7a" is
    // searched for as text.
    const int number = searchText_.toInt(&byNumber);
    const QString numberText = QString::number(number);
    const int count = game_.RowCount();
    const int selected = selectedRow();
    // One round starts below the selected row and ends on it: with five rows and row 2 selected
    // the order is 3, 4, 0, 1, 2. A sole match that is already selected is therefore found again.
    const int start = (selected < 0 || selected == count - 1) ? 0 : selected + 1;
    for (int visited = 0; visited < count; ++visited) {
        const int row = (start + visited) % count;
        const QString entry = QString::number(rowEntry(row));
        const QString name = QString::fromStdString(game_.Row(row).Name);
        // A number must equal the whole entry number or name, so 12 does not stop at 120; other
        // text may stand anywhere in either.
        const bool match = byNumber ? (entry == numberText || name == numberText)
                                    : (entry.contains(searchText_, Qt::CaseSensitive) ||
                                       name.contains(searchText_, Qt::CaseSensitive));
        if (match) {
            selectRow(row);
            scrollRowNearTop(row);
            return;
        }
    }
    dialogs_.Inform(this, tr("未找到指定项目。"));
    // Repeating a failed search is barred until find runs again, which calls this method directly
    // and so needs no enabled action.
    findNextAction_->setEnabled(false);
}

void MainWindow::chooseNameFont() {
    const std::string& ini = game_.IniPath;
    FontChoice initial;
    initial.Family = QString::fromStdString(ReadSetting(ini, settings::NameFont));
    initial.PointSize = ReadSetting(ini, settings::NameFontSize);
    initial.Color = ToQColor(ResolveStoredColor(ReadSetting(ini, settings::NameColor)));
    const std::optional<FontChoice> chosen = dialogs_.ChooseFont(this, initial);
    if (!chosen) return;
    // Family, size and colour are written in turn, each only if the one before was stored, so the
    // error shown is that of the first failure.
    SettingsResult stored = WriteSetting(ini, settings::NameFont, chosen->Family.toStdString());
    if (stored.Ok()) stored = WriteSetting(ini, settings::NameFontSize, chosen->PointSize);
    if (stored.Ok())
        stored = WriteSetting(ini, settings::NameColor, std::int32_t(ToRgbColor(chosen->Color)));
    if (!stored.Ok()) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    showRow(selectedRow());
}

void MainWindow::chooseNameColour() {
    // This is the same setting chooseNameFont writes, so each dialog opens with the colour last
    // stored by either.
    const QColor initial =
        ToQColor(ResolveStoredColor(ReadSetting(game_.IniPath, settings::NameColor)));
    const std::optional<QColor> chosen = dialogs_.ChooseColor(this, initial);
    if (!chosen) return;
    const SettingsResult stored =
        WriteSetting(game_.IniPath, settings::NameColor, std::int32_t(ToRgbColor(*chosen)));
    if (!stored.Ok()) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    redrawDisplayImages();
}

} // namespace visagist
