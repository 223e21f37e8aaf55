// The per-entry editing commands of the main window: restore, delete and swap by number; and the
// commands of the batch windows and the maker, which those windows fill in.
#include "ui/MainWindow.h"

#include "game/Backup.h"
#include "game/Container.h"
#include "game/EntryChanges.h"
#include "game/EntryRules.h"
#include "game/OwnerNames.h"
#include "game/PictureSettings.h"
#include "ui/ErrorText.h"
#include "ui/ExportDialog.h"
#include "ui/ImportDialog.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>

namespace visagist {

void MainWindow::restoreImages() {
    const int row = selectedRow();
    if (row < 0 || busy_) return;
    const int entry = rowEntry(row);
    if (ReadBuiltInFlag(game_.ProgramDir, entry) != true) return;
    const RestoreReport report =
        RestoreEntry(game_.ProgramDir, game_.ContainerPath, entry,
                     ReadPictureOptions(game_.IniPath, TgaPreviewWriting::Never).MaxPixels);
    showRow(row);
    tellUnkeptStep(report.History);

    // When the user kept a pending picture, the preview does not show the entry: the icon is
    // taken from the container instead.
    Bitmap microHead = game_.ImagePending ? ReadMicroHead(game_.ContainerPath, entry)
                                          : displayImage(PortraitType::MicroHead)->picture();
    // Icon 0 is the black square every blank row shares: a restored blank row gets its own.
    if (!microHead.Empty()) setRowIcon(row, std::move(microHead));

    if (const QString failure = RestoreFailureText(report, game_.ProgramDir, entry);
        !failure.isEmpty())
        dialogs_.ShowError(this, failure);
}

void MainWindow::deleteImages() {
    const int row = selectedRow();
    if (row < 0 || busy_) return;
    if (dialogs_.MessageBox(this, tr("注意：图像删除后将不可恢复。你确定要执行此项操作吗？"),
                            tr("提示"), MsgIcon::Warning, MsgButtons::YesNo,
                            MsgResult::No) != MsgResult::Yes)
        return;
    const int entry = rowEntry(row);
    if (!Deletable(entry)) return;
    // One change blanks all four images, or none of them.
    const EntryChangeResult result = BlankEntry(game_.GameDir, entry);
    if (result.Ok()) {
        game_.SetIconIndex(row, BlankIcon);
        listModel_->rowChanged(row);
    }
    showRow(row);
    tellUnkeptStep(result.History);
    if (!result.Ok()) dialogs_.ShowError(this, EntryFailureText(result, entry));
}

void MainWindow::swapWithEntry() {
    const int row = selectedRow();
    if (row < 0 || busy_) return;
    QString text;
    if (!dialogs_.QueryText(this, tr("交换图像"), tr("请输入要交换到的图像编号："), text) ||
        text.isEmpty())
        return;
    bool number = false;
    const int other = text.trimmed().toInt(&number);
    if (!number) {
        dialogs_.Inform(this, tr("输入错误。"));
        return;
    }
    if (other < 0 || other >= game_.EntryCount) {
        dialogs_.Inform(this, tr("您所输入的项目并不存在！"));
        return;
    }
    const int otherRow = game_.RowOfEntry(other);
    if (otherRow < 0) {
        dialogs_.Inform(this, tr("您所输入的项目并不在当前列表中！"));
        return;
    }
    if (rowIsBlank(otherRow)) {
        dialogs_.Inform(this, tr("不能交换到空白图像！"));
        return;
    }
    if (!swapRowEntries(row, otherRow)) return;
    selectRow(otherRow);
    scrollRowNearTop(otherRow);
}

bool MainWindow::swapRowEntries(int row, int otherRow) {
    // One change exchanges all four sets, or none of them.
    const EntryChangeResult result =
        SwapEntryImages(game_.GameDir, rowEntry(row), rowEntry(otherRow));
    if (!result.Ok()) {
        showRow(row);
        dialogs_.ShowError(this, EntryFailureText(result, rowEntry(row)));
        return false;
    }
    const int icon = rowIcon(row);
    game_.SetIconIndex(row, rowIcon(otherRow));
    game_.SetIconIndex(otherRow, icon);
    listModel_->rowChanged(row);
    listModel_->rowChanged(otherRow);
    tellUnkeptStep(result.History);
    return true;
}

// "批量导出(&S)..."
void MainWindow::exportAll() {
    ExportDialog dialog(game_, dialogs_, this);
    dialog.exec();
}

// "批量导入(&N)": after an import the list is read again from the files.
void MainWindow::importAll() {
    if (isBusy()) return;
    ImportDialog dialog(game_, dialogs_, this);
    dialog.exec();
    if (dialog.needsReload()) loadGame();
}

// The selected entry's four textures as files of the kind in the action's data (1 to 4).
void MainWindow::exportImage() {
    if (const auto* action = qobject_cast<QAction*>(sender()))
        ExportEntryImages(game_, selectedRow(), ExportKind(action->data().toInt() - 1), dialogs_,
                          this);
}

void MainWindow::openMaker() {
    emit makerRequested();
} // "制作图像(&M)..."

// "修改图像(&E)...": the selected entry goes to the maker, unless a picture is pending.
void MainWindow::editInMaker() {
    const int row = selectedRow();
    if (row < 0) return;
    if (game_.ImagePending)
        emit makerRequested();
    else
        emit entrySentToMaker(rowEntry(row));
}

void MainWindow::takeGeneratedImages() {
    game_.ImagePending = true;
    replaceAction_->setEnabled(!readOnlyGame_);
    drawDisplayImages(blendedView());
}

} // namespace visagist
