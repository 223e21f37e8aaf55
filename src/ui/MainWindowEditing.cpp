// The per-entry editing commands of the main window: restore, delete and swap by number; and the
// handlers of the batch windows and the maker, which those windows fill in.
#include "ui/MainWindow.h"

#include "game/Backup.h"
#include "game/Container.h"
#include "game/OwnerNames.h"
#include "ui/MainWindowEditing.h"
#include "ui/PortraitImage.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"

#include <QStringList>

namespace visagist {

namespace {

// What became of a backup that is still there after a restore.
QString RestoreFailureText(RestoreOutcome outcome) {
    switch (outcome) {
    case RestoreOutcome::Unreadable:
        return QStringLiteral("备份文件无法读取");
    case RestoreOutcome::NotTried:
        return QStringLiteral("未还原，备份已保留");
    case RestoreOutcome::WriteFailed:
        return QStringLiteral("无法写入资源文件，备份已保留");
    case RestoreOutcome::RemoveFailed:
        return QStringLiteral("已还原，但备份文件无法删除");
    case RestoreOutcome::NoBackup:
    case RestoreOutcome::Restored:
        break;
    }
    return {};
}

} // namespace

void TMainFrm::tSaveClick() {
    const int row = SelectedRow();
    if (row < 0 || Rebuilding) return;
    const int entry = RowEntry(row);
    if (ReadFlagBit(ProgramDir, GameDir, entry, true) != 1) return;
    const RestoreReport report = RestoreEntry(ProgramDir, ResFilePath, entry);
    ListView1SelectItem(row, true);

    // When the user kept a pending picture, the preview does not show the entry: the icon is
    // taken from the container instead.
    Bitmap microHead = Image4->Picture();
    if (NewImagePending) {
        PortraitSlot located;
        microHead = LocateSlot(ResFilePath, 1, entry, located) != 0
                        ? ReadSlotBitmap(ResFilePath, located.ImageOffset)
                        : Bitmap();
    }
    if (!microHead.Empty()) {
        // Icon 0 is the black square every blank row shares: a restored blank row gets its own.
        const int icon = RowIconIndex(row);
        if (icon != 0)
            ListModel->ReplaceIcon(icon, ToOpaqueImage(microHead));
        else
            ListModel->SetIconIndex(row, ListModel->AddIcon(ToOpaqueImage(microHead)));
    }

    QStringList failures;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QString text = RestoreFailureText(report.Slots[std::size_t(slot)]);
        if (!text.isEmpty())
            failures << QStringLiteral("%1：%2 (%3)")
                            .arg(SlotCaption(slot), text,
                                 QString::fromStdString(
                                     BackupFilePath(ProgramDir, entry, slot + 1)));
    }
    if (!failures.isEmpty())
        Dialogs.ShowError(this, QStringLiteral("以下图像未能还原：\n%1").arg(failures.join('\n')));
}

void TMainFrm::D1Click() {
    const int row = SelectedRow();
    if (row < 0 || Rebuilding) return;
    if (Dialogs.MessageBox(this,
                           QStringLiteral("注意：图像删除后将不可恢复。你确定要执行此项操作吗？"),
                           QStringLiteral("提示"), MsgIcon::Warning, MsgButtons::YesNo,
                           MsgResult::No) != MsgResult::Yes)
        return;
    const int entry = RowEntry(row);
    if (entry >= NamedEntryCount) return;
    std::vector<int> failed;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!BlankSlot(ResFilePath, slot, entry)) failed.push_back(slot);
    // A row keeps its icon while any of its images is left.
    if (failed.empty()) ListModel->SetIconIndex(row, 0);
    ListView1SelectItem(row, true);
    if (!failed.empty())
        Dialogs.ShowError(this, QStringLiteral("以下图像未能删除：\n%1").arg(SlotLines(failed)));
}

void TMainFrm::C3Click() {
    const int row = SelectedRow();
    if (row < 0 || Rebuilding) return;
    QString text;
    if (!Dialogs.QueryText(this, QStringLiteral("交换图像"),
                           QStringLiteral("请输入要交换到的图像编号："), text) ||
        text.isEmpty())
        return;
    bool number = false;
    const int other = text.trimmed().toInt(&number);
    if (!number) {
        Dialogs.Inform(this, QStringLiteral("输入错误。"));
        return;
    }
    if (other < 0 || other >= EntryCount) {
        Dialogs.Inform(this, QStringLiteral("您所输入的项目并不存在！"));
        return;
    }
    const int otherRow =
        std::size_t(other) < EntryRow.size() ? EntryRow[std::size_t(other)] : 0xFFFF;
    if (otherRow == 0xFFFF || otherRow >= RowCount()) {
        Dialogs.Inform(this, QStringLiteral("您所输入的项目并不在当前列表中！"));
        return;
    }
    if (RowIconIndex(otherRow) == 0) {
        Dialogs.Inform(this, QStringLiteral("不能交换到空白图像！"));
        return;
    }
    if (!SwapRowEntries(row, otherRow)) return;
    SelectRow(otherRow);
    ScrollRowNearTop(otherRow);
}

bool TMainFrm::SwapRowEntries(int row, int otherRow) {
    if (!SwapEntries(ResFilePath, RowEntry(row), RowEntry(otherRow))) {
        // Some image sets may have been exchanged: show what the file holds now.
        ListView1SelectItem(row, true);
        Dialogs.ShowError(this, QStringLiteral("未能交换全部图像，请检查资源文件 %1 是否可以写入。")
                                    .arg(QString::fromStdString(ResFilePath)));
        return false;
    }
    const int icon = RowIconIndex(row);
    ListModel->SetIconIndex(row, RowIconIndex(otherRow));
    ListModel->SetIconIndex(otherRow, icon);
    return true;
}

void TMainFrm::Build1Click() {}     // "批量导出(&S)..."
void TMainFrm::N10Click() {}        // "批量导入(&N)"
void TMainFrm::BITMAP1Click(int) {} // export one entry, Tag 1 to 4 = file kind
void TMainFrm::Make1Click() {}      // "制作图像(&M)..."
void TMainFrm::E1Click() {}         // send the selected entry to the maker
void TMainFrm::F1Click() {}         // the same from the Edit menu

} // namespace visagist
