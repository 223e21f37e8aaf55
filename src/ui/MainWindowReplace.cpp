// Replacing an entry's images: placing pictures from files, the replace command, and the mask
// options with their preview.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Backup.h"
#include "game/PictureSettings.h"
#include "game/Replace.h"
#include "game/VersionInfo.h"
#include "imaging/ImageFiles.h"
#include "ui/ErrorText.h"
#include "ui/ImageFilter.h"
#include "ui/MaskPreview.h"
#include "ui/PortraitCaptions.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>

namespace visagist {

// The array is indexed by slot, and an empty name leaves that slot's working image alone. False
// means that at least one file could not be read and nothing was changed.
bool MainWindow::placePictureFiles(const std::array<std::string, 4>& files) {
    // Every named file is read before any working image changes: a file that gives no picture
    // must not turn into a white texture at the next replace.
    const PictureOptions options = ReadPictureOptions(game_.IniPath, TgaPreviewWriting::AsSet);
    std::array<Bitmap, 4> pictures;
    QStringList unreadable;
    // The loop goes on after a failure so that one message can list all the unreadable files.
    for (PortraitType type : PortraitTypes) {
        const std::string& path = files[std::size_t(SlotOf(type))];
        if (path.empty()) continue;
        PictureResult read = LoadImageFile(path, ReadFormat::Bgra32, options);
        if (read.Ok())
            pictures[std::size_t(SlotOf(type))] = std::move(read.Picture);
        else
            unreadable << PictureFileFailureText(QString::fromStdString(path), read,
                                                 options.MaxPixels);
    }
    if (!unreadable.isEmpty()) {
        dialogs_.ShowError(this, UnreadablePicturesText(unreadable));
        return false;
    }
    // With names in slots 0 and 2 only, slots 1 and 3 keep their present images, and a later
    // replace writes those along with the new ones.
    for (PortraitType type : PortraitTypes)
        if (!files[std::size_t(SlotOf(type))].empty())
            game_.WorkingImage(type) = std::move(pictures[std::size_t(SlotOf(type))]);
    replaceAction_->setEnabled(!readOnlyGame_);
    redrawDisplayImages();
    // The flag lets replaceImages() run and makes showRow() ask before the pictures are dropped.
    game_.ImagePending = true;
    return true;
}

// One chosen file can fill several views: its path and the type of the view give the names for all
// four slots. The folder name is appended without a separator, so ProgramDir has to end in one.
void MainWindow::openPictureFor(PortraitView* view) {
    if (game_.RowCount() == 0 || !view) return;
    const QString chosen = dialogs_.OpenFile(this, tr("打开"), BuildImageFilter(FilterUse::Open),
                                             QString::fromStdString(game_.ProgramDir + "Faces"));
    if (chosen.isEmpty()) return;
    placePictureFiles(SiblingPictureFiles(chosen.toStdString(), int(view->type())));
}

void MainWindow::replaceImages() {
    const int row = selectedRow();
    if (!game_.ImagePending || busy_ || row < 0) return;
    // A size that cannot be read counts as 0 in this test. No is the default answer, and anything
    // but Yes ends the command before a request is built.
    if (NearContainerLimit(FileSize(game_.ContainerPath).value_or(0), rowIsBlank(row)) &&
        dialogs_.MessageBox(
            this, tr("图像导入数目已达极限，新增加图像将可能不被游戏支持，你确定要继续添加吗？"),
            tr("警告"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return;
    const int entry = rowEntry(row);

    ReplaceRequest request;
    request.ProgramDir = game_.ProgramDir;
    request.IniPath = game_.IniPath;
    request.ContainerPath = game_.ContainerPath;
    request.Entry = entry;
    // All four working images go into the request, not just those placed since the last read.
    for (PortraitType type : PortraitTypes)
        request.Pictures[std::size_t(SlotOf(type))] = game_.WorkingImage(type);
    request.OpaqueHeads = halfBodyAlphaOnlyAction_->isChecked();
    // Asked before the game folder is locked: an open question must not keep other programs
    // waiting for the lock.
    request.UseMask =
        applyMaskAction_->isChecked() &&
        dialogs_.MessageBox(this, tr("您确定要对此图像套用蒙板吗？"), tr("警告"), MsgIcon::Warning,
                            MsgButtons::YesNo, MsgResult::Yes) == MsgResult::Yes;
    // The path is filled in even when no mask is to be used. Answering No to the mask question
    // leaves out the mask, not the replace.
    request.MaskPath =
        MaskFilePath(game_.IniPath, game_.ProgramDir, defaultMaskAction_->isChecked());
    const EntryChangeResult outcome = ReplaceEntryImages(request);
    if (!outcome.Ok()) { // nothing was written: the pictures stay for another try
        dialogs_.ShowError(this, EntryFailureText(outcome, entry));
        return;
    }

    // These must come before showRow(): a pending flag would make it ask about dropping the images
    // just written, and a checked keep action would make it return before reading the entry back.
    game_.ImagePending = false;
    replaceAction_->setEnabled(false);
    keepImagesAction_->setChecked(false);
    showRow(row);
    updateFileHint();
    // The preview shows the entry as written now; a blank row gets an icon of its own.
    setRowIcon(row, !rowIsBlank(row) ? displayImage(PortraitType::MicroHead)->picture()
                                     : game_.WorkingImage(PortraitType::MicroHead));
    tellUnkeptStep(outcome.History);
}

// A failed write is reported but leaves the check mark as the user set it. The warning follows
// when the option is turned on, whether or not it was stored.
void MainWindow::storeApplyMask() {
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::MaskHalfBody, applyMaskAction_->isChecked());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
    if (applyMaskAction_->isChecked())
        dialogs_.Warn(this, tr("注意：请不要对游戏原有图像或已经应用过蒙板的图像使用此选项。"));
}

// If the write fails, the mark is corrected when the menu next opens, since prepareOptionsMenu()
// sets it from the stored setting.
void MainWindow::storeDefaultMask() {
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::BuiltInMask, defaultMaskAction_->isChecked());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
}

// Only the path is stored; the picture is not opened here, and the choice between built-in and own
// mask is not touched.
void MainWindow::chooseMask() {
    const QString chosen = dialogs_.OpenFile(this, tr("打开"), BuildImageFilter(FilterUse::Open),
                                             QString::fromStdString(game_.ProgramDir));
    if (chosen.isEmpty()) return;
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::MaskFile, chosen.toStdString());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
}

void MainWindow::viewMask() {
    // The path is found just as in replaceImages(), so the preview is given the mask file that a
    // replace would be given.
    MaskPreview preview(
        this, MaskFilePath(game_.IniPath, game_.ProgramDir, defaultMaskAction_->isChecked()),
        game_.IniPath);
    preview.exec();
}

} // namespace visagist
