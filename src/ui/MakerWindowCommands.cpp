// The maker's commands: each slot reads like the steps it performs; the rules are the model's.
#include "ui/MakerWindow.h"

#include "common/ProgramSettings.h"
#include "game/LoadedGame.h"
#include "game/PictureSettings.h"
#include "imaging/ImageFiles.h"
#include "text/QtBitmap.h"
#include "ui/ErrorText.h"
#include "ui/ImageFilter.h"
#include "ui/MakerCanvas.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace visagist {

using maker::LayerView;

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A clipboard picture: with its own alpha when it has one, else opaque. An RGB32 picture (a
// screenshot, an opaque file) is copied row by row with its alpha bytes set, without a converted
// copy in between: a large picture costs one picture beside the clipboard's while it comes in.
Bitmap ClipboardPicture() {
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return Bitmap();
    const bool opaque = image.format() == QImage::Format_RGB32;
    if (!opaque) image = image.convertToFormat(QImage::Format_ARGB32); // as it is when ARGB32
    // The pixels start out undefined, so the loop below has to write every row in full.
    Bitmap picture = Bitmap::Uninitialized(image.width(), image.height(), PixelFormat::Bgra32);
    for (int y = 0; y < image.height(); ++y) {
        // Both sides hold four bytes a pixel, and a 32-bit QImage row is width * 4 bytes without
        // padding, so the copy relies on Stride() being no larger than that. constScanLine is used
        // because scanLine would first detach the image, copying a picture that the clipboard may
        // still share.
        std::memcpy(picture.Row(y), image.constScanLine(y), picture.Stride());
        if (!opaque) continue;
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < image.width(); ++x)
            p[std::size_t(x) * 4 + 3] = 255;
    }
    return picture;
}

// The whole working view as a picture for the clipboard. A Bgra32 view is the image's own memory
// (QImage's ARGB32 is the same bytes), so the copy costs one picture, not two.
QImage WholeViewImage(const maker::PortraitMaker& maker) {
    auto view =
        std::make_unique<Bitmap>(maker.ViewRegion({0, 0, maker.ViewWidth(), maker.ViewHeight()}));
    // An empty view or another pixel format cannot be wrapped in place and is converted into a
    // picture of its own.
    if (view->Empty() || view->Format() != PixelFormat::Bgra32) return ToArgbImage(*view);
    Bitmap* held = view.get();
    // The image refers to the Bitmap's pixels without copying them. The Bitmap is also handed over
    // as the argument of the cleanup function, which deletes it when the last QImage sharing the
    // pixels goes, possibly long after this function has returned.
    QImage image(
        held->Bits(), held->Width(), held->Height(), qsizetype(held->Stride()),
        QImage::Format_ARGB32, [](void* picture) { delete static_cast<Bitmap*>(picture); }, held);
    view.release(); // the image owns it now
    return image;
}

bool ClipboardHoldsPicture() {
    // mimeData can be null, which counts as holding no picture.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

} // namespace

// ---- Loading ----

void MakerWindow::openPicture() {
    const QString path =
        dialogs_.OpenFile(this, tr("打开图像"), BuildImageFilter(FilterUse::Open), QString());
    if (!path.isEmpty()) loadPictureFile(path);
    // Done after a cancelled dialog or a failed read too, so the keyboard goes back to the canvas
    // in each case.
    activateWindow();
    canvas_->setFocus();
}

void MakerWindow::openPictureFile(const QString& path) {
    // The result is not needed: a failed read has already been reported, and the window is shown
    // either way.
    loadPictureFile(path);
    showMaker();
    canvas_->setFocus();
}

bool MakerWindow::loadPictureFile(const QString& path) {
    // A new picture is shown from its top-left corner, the frames over it there.
    const PictureResult read = maker_.OpenFile(
        path.toStdString(), {0, 0}, ReadPictureOptions(game_.IniPath, TgaPreviewWriting::AsSet));
    if (!read.Ok()) {
        reportUnreadable(path, read);
        return false;
    }
    // The order matters: the view is refreshed first, then scrolled to the corner, and the face is
    // placed last. Placing a face may scroll to its frame, which a later reset of the scroll bars
    // would undo.
    pictureChanged();
    scrollArea_->horizontalScrollBar()->setValue(0);
    scrollArea_->verticalScrollBar()->setValue(0);
    placeOnFaceIfAutomatic();
    return true;
}

void MakerWindow::editEntry(int entry) {
    // The half-body working image is the source; the container path and entry go along with it.
    // Unlike loadPictureFile, this asks for no automatic face placement.
    maker_.TakeFromGame(game_.WorkingImage(PortraitType::HalfBody), game_.ContainerPath, entry);
    pictureChanged();
    showMaker();
}

void MakerWindow::restorePicture() {
    maker_.Restore();
    pictureChanged();
}

// ---- Views ----

void MakerWindow::showView(LayerView view) {
    maker_.ShowView(view);
    pictureChanged();
}

// This slot and the next three differ only in the view they hand to showView, so a change to how
// views are switched belongs there.
void MakerWindow::showNormalView() {
    showView(LayerView::Normal);
}
void MakerWindow::showForegroundView() {
    showView(LayerView::Foreground);
}
void MakerWindow::showBackgroundView() {
    showView(LayerView::Background);
}
void MakerWindow::showAlphaView() {
    showView(LayerView::Alpha);
}

// ---- The Edit menu ----

void MakerWindow::prepareEditMenu() {
    // The clipboard can change while another program is in front, so its state is asked for on
    // each call instead of being remembered.
    pasteAction_->setEnabled(ClipboardHoldsPicture());
    hidePanels();
    // Indexed by the numeric value of the current LayerView: the order must follow that enum, and
    // a view added there needs a caption here, or the index runs past the end. The literals are
    // only marked for translation; tr looks them up below on each call.
    static const char* const captions[] = {
        QT_TR_NOOP("导入图像(&R)"), QT_TR_NOOP("导入前景(&R)"), QT_TR_NOOP("导入背景(&R)"),
        QT_TR_NOOP("导入Alpha通道(&R)"), QT_TR_NOOP("导入图像(&R)")};
    importAction_->setText(tr(captions[int(maker_.View())]));
    importAction_->setEnabled(maker_.ImportAvailable());
}

void MakerWindow::copyPicture() {
    // Made for the copy: the window keeps no whole picture of the view, the clipboard does.
    QGuiApplication::clipboard()->setImage(WholeViewImage(maker_));
}

void MakerWindow::pastePicture() {
    Bitmap picture = ClipboardPicture();
    if (picture.Empty()) return;
    // Read before the paste, so it tells which view received the picture. A paste into the Normal
    // view may start the automatic face search; one into a single layer leaves the frames alone.
    const bool wholePicture = maker_.View() == LayerView::Normal;
    // The question is passed as a callback, so the model decides whether it is asked. No is the
    // default button, and the view is refreshed whatever the answer.
    maker_.Paste(std::move(picture), [this] {
        return dialogs_.MessageBox(this,
                                   tr("修改 Alpha 通道将可能导致图像显示异常，"
                                      "您确定要粘贴吗？"),
                                   tr("警告"), MsgIcon::Warning, MsgButtons::YesNo,
                                   MsgResult::No) == MsgResult::Yes;
    });
    pictureChanged();
    if (wholePicture) placeOnFaceIfAutomatic();
}

void MakerWindow::showZoomPanel() {
    sizePanel_->hide();
    // The panel sits two pixels inside the visible corner: with an origin of (300, 120) it moves
    // to (302, 122), in sight however far the view is scrolled.
    const maker::Point origin = visibleOrigin();
    zoomPanel_->move(origin.x + 2, origin.y + 2);
    // Filled in on each opening, so numbers left from an abandoned entry do not come back.
    widthField_->setText(QString::number(maker_.ViewWidth()));
    heightField_->setText(QString::number(maker_.ViewHeight()));
    zoomPanel_->show();
    zoomPanel_->raise();
    widthField_->selectAll();
    widthField_->setFocus();
}

void MakerWindow::toggleAspectLock() {
    aspectLocked_ = !aspectLocked_;
    // The button follows the member, so the two agree even when the slot runs without a click on
    // the button.
    lockButton_->setChecked(aspectLocked_);
}

void MakerWindow::applyZoom() {
    // An empty field ends the command without a message and leaves the panel open for more typing.
    if (widthField_->text().isEmpty() || heightField_->text().isEmpty()) return;
    bool widthOk = false, heightOk = false;
    const int width = widthField_->text().toInt(&widthOk);
    const int height = heightField_->text().toInt(&heightOk);
    // toInt fails on text that is no number and on values beyond int, such as 99999999999. Both
    // are reported as TooLarge, and the model is not called with the 0 that toInt returns then.
    const maker::ZoomResult result =
        widthOk && heightOk ? maker_.Zoom(width, height) : maker::ZoomResult::TooLarge;
    // On failure the panel stays open with the typed numbers, ready to be corrected.
    if (result != maker::ZoomResult::Done) {
        dialogs_.Warn(this, ZoomFailureText(result));
        return;
    }
    zoomPanel_->hide();
    pictureChanged();
}

void MakerWindow::cropPicture() {
    maker_.Crop();
    pictureChanged();
}

// ---- Faces ----

void MakerWindow::locateFace() {
    // Without an index the choice of face is left to the model, whereas the automatic path asks
    // for index 0, the largest face.
    placeOnFace(std::nullopt);
}

void MakerWindow::toggleAutoFace() {
    const SettingsResult stored =
        WriteSetting(game_.IniPath, settings::AutoFace, autoFaceAction_->isChecked());
    // The check mark is not put back after a failed write; the next placeOnFaceIfAutomatic sets it
    // from the stored value again.
    if (!stored.Ok()) dialogs_.ShowError(this, SettingsFailureText(stored));
}

void MakerWindow::placeOnFaceIfAutomatic() {
    // The settings file decides, not the menu's check mark, which is brought into line with it
    // here.
    const bool automatic = ReadSetting(game_.IniPath, settings::AutoFace);
    autoFaceAction_->setChecked(automatic);
    if (automatic) placeOnFace(0);
}

void MakerWindow::placeOnFace(std::optional<int> index) {
    if (!maker_.Loaded()) return;
    hidePanels();
    // The view is refreshed and a message shown whatever the outcome. A failure takes precedence
    // over the counts. placed counts from 0 in order of size: with found 5 and placed 2, the text
    // names 5 faces and the 3rd largest.
    const maker::FaceOutcome outcome = maker_.PlaceOnFace(index);
    pictureChanged();
    QString said;
    if (outcome.failure != maker::FaceFailure::None)
        said = FaceFailureText(outcome.failure);
    else if (outcome.found == 0)
        said = tr("没有找到脸，选框没有移动");
    else if (outcome.placed == 0)
        said = tr("找到 %n 张脸，已定位到最大的一张", nullptr, outcome.found);
    else
        said = tr("找到 %n 张脸，已定位到第 %1 大的一张", nullptr, outcome.found)
                   .arg(outcome.placed + 1);
    statusPanels_[0]->setText(said);
    if (outcome.placed >= 0) {
        // The half-body frame in sight. The picture area of a first picture has just appeared:
        // laid out now, so that its size is its real one and not the one it had while hidden.
        if (QLayout* layout = scrollArea_->parentWidget()->layout()) layout->activate();
        // ensureVisible takes a centre and margins around it. A frame at x 100 with width 360
        // gives centre 280 and margin 190, so 90 to 470 is brought into sight: the frame and 10
        // pixels on either side.
        const maker::Rect half = maker_.Frames().HalfBody();
        scrollArea_->ensureVisible(half.x + half.width / 2, half.y + half.height / 2,
                                   half.width / 2 + 10, half.height / 2 + 10);
    }
}

void MakerWindow::importIntoLayer() {
    // The menu action is only as current as the last prepareEditMenu, so the slot checks for
    // itself.
    if (!maker_.ImportAvailable()) return;
    const QString path =
        dialogs_.OpenFile(this, tr("导入图像"), BuildImageFilter(FilterUse::Open), QString());
    if (path.isEmpty()) return;
    // Whether the alpha channel is replaced too is asked from within the import, through the
    // callback.
    const PictureResult read = maker_.ImportFile(
        path.toStdString(), [this] { return dialogs_.Ask(this, tr("是否同时替换 Alpha 通道？")); },
        ReadPictureOptions(game_.IniPath, TgaPreviewWriting::AsSet));
    if (!read.Ok()) {
        reportUnreadable(path, read);
        return;
    }
    pictureChanged();
}

void MakerWindow::reportUnreadable(const QString& path, const PictureResult& read) {
    dialogs_.ShowError(this, UnreadablePicturesText({PictureFileFailureText(
                                 path, read, ReadPixelBudget(game_.IniPath))}));
}

// ---- Generating ----

void MakerWindow::generateAndReturn() {
    // The four images and the pending flag are in place before the signal goes out, so its
    // receivers can read them from the game at once. The window closes last.
    maker::PortraitImages images = maker_.Generate();
    game_.WorkingImage(PortraitType::HalfBody) = std::move(images.halfBody);
    game_.WorkingImage(PortraitType::MediumHead) = std::move(images.mediumHead);
    game_.WorkingImage(PortraitType::MicroHead) = std::move(images.microHead);
    game_.WorkingImage(PortraitType::SmallHead) = std::move(images.smallHead);
    game_.ImagePending = true;
    emit portraitsGenerated();
    close();
}

QString MakerWindow::chooseSaveTarget(const QString& title, QString& extension) {
    const std::string folder = maker::SaveDialogFolder(
        ReadSetting(game_.IniPath, settings::ExportFolder), game_.ProgramDir);
    // The list row is asked for only when the picture came from the game and a callback is set;
    // otherwise the name is proposed without a row.
    const std::optional<maker::EntryLabel> row =
        maker_.FromGame() && selectedRow_ ? selectedRow_() : std::nullopt;
    const std::string name = maker::ProposedSaveName(maker_.FromGame(), row, maker_.FromGameEntry(),
                                                     maker_.SourceName());
    // Filters count from 1. The dialog starts on the first and writes the user's choice back,
    // which then decides the extension.
    int filterIndex = 1;
    const QString chosen =
        dialogs_.SaveFile(this, title, BuildImageFilter(FilterUse::Save),
                          FromUtf8(folder) + QLatin1Char('/') + FromUtf8(name), filterIndex);
    // A cancelled dialog returns an empty path and leaves the caller's extension untouched.
    if (chosen.isEmpty()) return {};
    extension = FromUtf8(maker::ExtensionForFilter(filterIndex));
    if (extension.isEmpty()) extension = QStringLiteral(".BMP");
    return chosen;
}

void MakerWindow::saveWithDialog(const QString& title, SaveCommand save) {
    QString extension;
    const QString chosen = chooseSaveTarget(title, extension);
    if (chosen.isEmpty()) return;
    // save is a pointer to one of the model's save methods, so both commands share this path.
    // QtDialogService::SaveFile turns off the dialog's own overwrite question; askOverwrite stands
    // in for it.
    reportSaveFailures((maker_.*save)(
        chosen.toStdString(), extension.toStdString(), [this] { return askOverwrite(); },
        ReadPictureOptions(game_.IniPath, TgaPreviewWriting::Never)));
}

void MakerWindow::saveAllTypes() {
    saveWithDialog(tr("保存所有类型"), &maker::PortraitMaker::SaveAllTypes);
}

void MakerWindow::saveHalfBody() {
    saveWithDialog(tr("保存半身像"), &maker::PortraitMaker::SaveHalfBody);
}

bool MakerWindow::askOverwrite() {
    // No is the default button, so a hasty Enter keeps the existing file.
    return dialogs_.MessageBox(this, tr("该文件已经存在，是否替换？"), tr("警告"),
                               MsgIcon::Question, MsgButtons::YesNo,
                               MsgResult::No) == MsgResult::Yes;
}

void MakerWindow::reportSaveFailures(const maker::SaveResult& result) {
    // No failed files means no message: a successful save is silent.
    if (result.failedFiles.empty()) return;
    dialogs_.ShowError(this, UnwrittenFilesText(result.failedFiles));
}

} // namespace visagist
