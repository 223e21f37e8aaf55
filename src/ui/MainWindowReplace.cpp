// Replacing an entry's images: placing pictures from files, the replace command, and the mask
// options with their preview.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/Settings.h"
#include "game/Backup.h"
#include "game/Replace.h"
#include "game/VersionInfo.h"
#include "imaging/ImageFiles.h"
#include "ui/MainWindowEditing.h"
#include "ui/PortraitImage.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"
#include "ui/View.h"

#include <QAction>
#include <QCheckBox>

#include <exception>

namespace visagist {

namespace {

QString ImageFilter() {
    return QString::fromStdString(BuildImageFilter(true));
}

} // namespace

bool TMainFrm::PlacePictureFiles(const std::array<std::string, 4>& files) {
    // Every named file is read before any working image changes: a file that gives no picture
    // must not turn into a white texture at the next replace.
    std::array<Bitmap, 4> pictures;
    QStringList unreadable;
    for (int type = 1; type <= 4; ++type) {
        const std::string& path = files[std::size_t(type - 1)];
        if (path.empty()) continue;
        pictures[std::size_t(type - 1)] = LoadImageFile(path, true, IniPath);
        if (pictures[std::size_t(type - 1)].Empty()) unreadable << QString::fromStdString(path);
    }
    if (!unreadable.isEmpty()) {
        Dialogs.ShowError(this,
                          QStringLiteral("无法读取图像文件：\n%1").arg(unreadable.join('\n')));
        return false;
    }
    for (int type = 1; type <= 4; ++type)
        if (!files[std::size_t(type - 1)].empty())
            WorkingImage(type - 1) = std::move(pictures[std::size_t(type - 1)]);
    N5->setEnabled(true);
    DoBlend(BlendedView());
    NewImagePending = true;
    return true;
}

void TMainFrm::Image1DblClick(TPortraitImage* sender) {
    if (RowCount() == 0 || !sender) return;
    const QString chosen = Dialogs.OpenFile(this, QStringLiteral("打开"), ImageFilter(),
                                            QString::fromStdString(ProgramDir + "Faces"));
    if (chosen.isEmpty()) return;
    PlacePictureFiles(SiblingPictureFiles(chosen.toStdString(), sender->Tag));
}

void TMainFrm::N5Click() {
    const int row = SelectedRow();
    if (!NewImagePending || Rebuilding || row < 0) return;
    if (NearContainerLimit(GetFileSize64(ResFilePath), RowIconIndex(row) == 0) &&
        Dialogs.MessageBox(
            this,
            QStringLiteral(
                "图像导入数目已达极限，新增加图像将可能不被游戏支持，你确定要继续添加吗？"),
            QStringLiteral("警告"), MsgIcon::Warning, MsgButtons::YesNo,
            MsgResult::No) != MsgResult::Yes)
        return;
    const int entry = RowEntry(row);

    // Overwriting one of the game's own portraits without its backup would lose it for good.
    const BackupReport backup = BackupEntry(ProgramDir, ResFilePath, entry);
    std::vector<int> unsaved;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (backup.Slots[std::size_t(slot)] == BackupOutcome::WriteFailed) unsaved.push_back(slot);
    if (!unsaved.empty()) {
        Dialogs.ShowError(
            this, QStringLiteral("无法在 %1 中备份以下图像，替换已取消：\n%2")
                      .arg(QString::fromStdString(ProgramDir + BackupFolder), SlotLines(unsaved)));
        return;
    }

    ReplaceRequest request;
    request.ProgramDir = ProgramDir;
    request.IniPath = IniPath;
    request.ResFilePath = ResFilePath;
    request.Entry = entry;
    for (int slot = 0; slot < SlotCount; ++slot)
        request.Pictures[std::size_t(slot)] = WorkingImage(slot);
    request.OpaqueHeads = AlphaA1->isChecked();
    request.UseMask = mXuHua->isChecked();
    request.MaskPath = MaskFilePath(IniPath, ProgramDir, lD1->isChecked());
    request.ConfirmMask = [this] {
        return Dialogs.MessageBox(this, QStringLiteral("您确定要对此图像套用蒙板吗？"),
                                  QStringLiteral("警告"), MsgIcon::Warning, MsgButtons::YesNo,
                                  MsgResult::Yes) == MsgResult::Yes;
    };
    const ReplaceOutcome outcome = ReplaceEntryImages(request);

    NewImagePending = false;
    N5->setEnabled(false);
    C1->setChecked(false);
    CheckBox1->setChecked(false);
    ListView1SelectItem(row, true);
    UpdateFileHint();
    const int icon = RowIconIndex(row);
    if (icon != 0) {
        ListModel->ReplaceIcon(icon, ToOpaqueImage(Image4->Picture()));
    } else {
        ListModel->SetIconIndex(row, ListModel->AddIcon(ToOpaqueImage(Image8)));
    }
    if (!outcome.Succeeded())
        Dialogs.ShowError(
            this, QStringLiteral("以下图像未能写入资源文件 %1：\n%2")
                      .arg(QString::fromStdString(ResFilePath), SlotLines(outcome.FailedSlots)));
}

void TMainFrm::mXuHuaClick() {
    try {
        IniWriteBool(IniPath, "Option", "UseMask", mXuHua->isChecked());
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
    }
    if (mXuHua->isChecked())
        Dialogs.Warn(
            this, QStringLiteral("注意：请不要对游戏原有图像或已经应用过蒙板的图像使用此选项。"));
}

void TMainFrm::lD1Click() {
    try {
        IniWriteBool(IniPath, "Option", "DefaultMask", lD1->isChecked());
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TMainFrm::U1Click() {
    const QString chosen = Dialogs.OpenFile(this, QStringLiteral("打开"), ImageFilter(),
                                            QString::fromStdString(ProgramDir));
    if (chosen.isEmpty()) return;
    try {
        IniWriteString(IniPath, "Option", "MaskBitmap", chosen.toStdString());
    } catch (const std::exception& error) {
        Dialogs.ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TMainFrm::V1Click() {
    TViewFrm view(this, MaskFilePath(IniPath, ProgramDir, lD1->isChecked()), IniPath);
    view.exec();
}

} // namespace visagist
