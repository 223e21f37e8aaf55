// The selected row's images, the drawing of the four display images, row colours, the states
// of the menus as they open, and the commands that only change the preview.
#include "ui/MainWindow.h"

#include "common/ProgramSettings.h"
#include "game/EntryRules.h"
#include "game/OwnerNames.h"
#include "imaging/PixelOps.h"
#include "text/NameOverlay.h"
#include "text/QtBitmap.h"
#include "ui/ErrorText.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"
#include "ui/Translations.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace visagist {

namespace {

// A one-pixel outline on the outermost pixels of the visible part, clipped to the picture.
void DrawFrame(Bitmap& picture, int width, int height, RgbColor color) {
    if (picture.Empty()) return;
    // The view can be smaller than the picture, and the lines then go where the view ends: a 240
    // by 240 picture in a 200 by 180 view gets its right line in column 199 and its bottom line in
    // row 179.
    width = std::min(width, picture.Width());
    height = std::min(height, picture.Height());
    const int bytes = picture.BytesPerPixel();
    // Channels lie in the order blue, green, red. A four-byte pixel also gets full alpha, so that
    // the line is opaque whatever was under it.
    auto put = [&](int x, int y) {
        std::uint8_t* pixel = picture.Row(y) + bytes * x;
        pixel[0] = BlueOf(color);
        pixel[1] = GreenOf(color);
        pixel[2] = RedOf(color);
        if (bytes == 4) pixel[3] = 255;
    };
    for (int x = 0; x < width; ++x) {
        put(x, 0);
        put(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        put(0, y);
        put(width - 1, y);
    }
}

// A free function has no tr(), so the context is spelled out as the window's own. No value means
// that the flag is unknown, which is told apart from false.
QString KindText(std::optional<bool> builtIn) {
    if (!builtIn) return QCoreApplication::translate("visagist::MainWindow", "未知");
    return *builtIn ? QCoreApplication::translate("visagist::MainWindow", "原有图像")
                    : QCoreApplication::translate("visagist::MainWindow", "扩展图像");
}

QString StateText(std::optional<bool> enabled) {
    if (!enabled) return QCoreApplication::translate("visagist::MainWindow", " (未知)");
    return *enabled ? QCoreApplication::translate("visagist::MainWindow", " (已开启)")
                    : QCoreApplication::translate("visagist::MainWindow", " (未开启)");
}

} // namespace

bool MainWindow::blendedView() const {
    return blendedViewAction_->isChecked();
}

// Fills the status panels, then reads the entry's images into the working images and draws them.
// It can end early at several points, and what was not reached by then keeps its earlier state.
void MainWindow::showRow(int row) {
    if (row < 0 || row >= game_.RowCount()) return;
    // This looks at selectedRow(), not at the row passed in, so the two should agree when
    // showRow() is called.
    updateRestoreAction();
    setStatusText(1, QStringLiteral("%1 / %2").arg(row + 1).arg(game_.RowCount()));
    // In this mode the working images, the pending flag and panel 2 stay as they are, so a newly
    // placed picture can be carried to another row without the question below.
    if (keepImagesAction_->isChecked()) {
        // Only the name on the half-body follows the selection.
        drawDisplayImages(blendedView());
        return;
    }
    if (game_.ImagePending &&
        dialogs_.MessageBox(this, tr("您有新生成的图像尚未使用，确定不再使用这个图像吗？"),
                            tr("询问"), MsgIcon::Question, MsgButtons::YesNo,
                            MsgResult::No) != MsgResult::Yes)
        return;

    // Another program may have been killed in the middle of a change since the last read.
    if (!readOnlyGame_ && rollBackInterruptedChange()) {
        // The exchange empties openingNote_, so the same note is not shown again at the next row.
        holdStatusOutcome(std::exchange(openingNote_, QString()));
        // The flag was false when this branch was entered, so finding it true here means that the
        // game has become read-only since.
        if (readOnlyGame_) disableChangeMenus();
    }
    const int entry = rowEntry(row);
    // Set before the images are read, so the kind and state of the entry appear even if that read
    // fails.
    setStatusText(2, KindText(ReadBuiltInFlag(game_.ProgramDir, entry)) +
                         StateText(ReadEnableFlag(game_.GameDir, entry)));
    std::optional<std::array<Bitmap, SlotCount>> images =
        ReadEntryImages(game_.ContainerPath, entry);
    // On a failed read the working images, the pictures on show and the pending flag all stay
    // unchanged.
    if (!images) return;
    for (PortraitType type : PortraitTypes)
        game_.WorkingImage(type) = std::move((*images)[std::size_t(SlotOf(type))]);
    drawDisplayImages(blendedView());
    game_.ImagePending = false;
}

// Each picture is blended, framed and named on its own Bitmap, so the working images, which
// replaceImages() hands on for writing, never contain the background, the outline or the name.
void MainWindow::drawDisplayImages(bool blended) {
    const RgbColor background = ToRgbColor(background_);
    // The XOR flips the top bit of each channel, which moves it by at least 113 and keeps the
    // outline visible on any background: 255 becomes 112, and 0 becomes 143.
    const RgbColor frame =
        MakeRgb(RedOf(background) ^ 0x8F, GreenOf(background) ^ 0x8F, BlueOf(background) ^ 0x8F);
    const int row = selectedRow();
    for (PortraitType type : PortraitTypes) {
        Bitmap shown = game_.WorkingImage(type);
        PortraitView* view = displayImage(type);
        if (blended && !shown.Empty()) {
            if (shown.Format() != PixelFormat::Bgra32)
                shown.ConvertPixelFormat(PixelFormat::Bgra32);
            BlendOverColor(shown, background);
        }
        // Drawn after the blend so that the outline keeps its exact colour. The view's size is
        // passed because a line beyond it would not be seen.
        DrawFrame(shown, view->width(), view->height(), frame);
        if (type == PortraitType::HalfBody && showNameAction_->isChecked() && row >= 0)
            WriteText(shown, QString::fromStdString(game_.Row(row).Name), game_.IniPath);
        view->setPicture(std::move(shown));
    }
}

void MainWindow::redrawDisplayImages() {
    drawDisplayImages(blendedView());
}

// An invalid QColor stands for no special colour; plain rows and rows out of range both get it.
QColor MainWindow::rowColour(int row) const {
    if (row < 0 || row >= game_.RowCount()) return {};
    switch (RowColourOf(game_.ProgramDir, game_.ContainerPath, rowEntry(row))) {
    case RowColour::Extended:
        return QColor(0, 0, 255);
    case RowColour::BeyondLimit:
        return QColor(255, 0, 0);
    case RowColour::Plain:
        break;
    }
    return {};
}

// Later redraws ask blendedView(), which looks at the blended action alone, so checking this
// action must uncheck that one.
void MainWindow::setNormalView() {
    normalViewAction_->setChecked(true);
    drawDisplayImages(false);
}

void MainWindow::setBlendedView() {
    blendedViewAction_->setChecked(true);
    drawDisplayImages(true);
}

void MainWindow::showAllToggled() {
    loadGame();
}

// The redraw is needed in the normal view too, because the outline colour is derived from the
// background.
void MainWindow::chooseBackgroundColour() {
    if (game_.RowCount() == 0) return;
    const std::optional<QColor> chosen = dialogs_.ChooseColor(this, background_);
    if (!chosen) return;
    setBackgroundColour(*chosen);
    redrawDisplayImages();
}

void MainWindow::prepareOptionsMenu() {
    nameFontAction_->setEnabled(showNameAction_->isChecked());
    nameColourAction_->setEnabled(showNameAction_->isChecked());
    defaultMaskAction_->setEnabled(applyMaskAction_->isChecked());
    chooseMaskAction_->setEnabled(applyMaskAction_->isChecked());
    defaultMaskAction_->setChecked(ReadSetting(game_.IniPath, settings::BuiltInMask));
    // A setting that names no language checks the system entry; otherwise the entry of the stored
    // language is checked.
    const std::optional<UiLanguage> language =
        LanguageOfSetting(QString::fromStdString(ReadSetting(game_.IniPath, settings::Language)));
    (!language                          ? systemLanguageAction_
     : *language == UiLanguage::Chinese ? chineseLanguageAction_
                                        : englishLanguageAction_)
        ->setChecked(true);
}

// The action's data picks the value: 0 stores an empty text, 1 Chinese and any other number
// English. A call that no QAction sent counts as 0. The choice is only stored; nothing on screen
// is retranslated here.
void MainWindow::chooseLanguage() {
    const auto* action = qobject_cast<QAction*>(sender());
    const int choice = action ? action->data().toInt() : 0;
    const QString value =
        choice == 0 ? QString()
                    : LanguageSettingValue(choice == 1 ? UiLanguage::Chinese : UiLanguage::English);
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::Language, value.toStdString());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
}

void MainWindow::prepareListMenu() {
    const int row = selectedRow();
    // With no row selected the actions keep the states of the last call.
    if (row < 0) return;
    const bool hasImages = !rowIsBlank(row);
    // Exporting needs only images, while swapping and deleting also need a game that may be
    // written.
    exportMenu_->menuAction()->setEnabled(hasImages);
    swapToAction_->setEnabled(hasImages && !readOnlyGame_);
    deleteAction_->setEnabled(hasImages && !readOnlyGame_);
    listEditAction_->setEnabled(true);
    renameAction_->setEnabled(true);
    const std::optional<bool> enabled = ReadEnableFlag(game_.GameDir, rowEntry(row));
    switchOnOffAction_->setVisible(enabled.has_value());
    switchOnOffAction_->setEnabled(!readOnlyGame_);
    // An optional without a value equals neither true nor false, so the hidden action keeps its
    // old text and data. Otherwise the data is the opposite of the present state: 0 for an enabled
    // entry, 1 for a disabled one.
    if (enabled == true) {
        switchOnOffAction_->setText(tr("不开启(&U)"));
        switchOnOffAction_->setData(0);
    } else if (enabled == false) {
        switchOnOffAction_->setText(tr("开启(&U)"));
        switchOnOffAction_->setData(1);
    }
}

void MainWindow::prepareEditMenu() {
    updateRestoreAction();
    updateHistoryActions();
}

void MainWindow::updateRestoreAction() {
    const int row = selectedRow();
    // The order matters: the row is tested before rowEntry() is called with it.
    restoreAction_->setEnabled(!readOnlyGame_ && row >= 0 &&
                               HasBackup(game_.ProgramDir, rowEntry(row)));
}

} // namespace visagist
