// The selection change, the drawing of the four display images, row colours, and the handlers
// that only change the preview.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/Settings.h"
#include "game/Container.h"
#include "game/OwnerNames.h"
#include "imaging/ImgFun.h"
#include "text/NameOverlay.h"
#include "ui/PortraitImage.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"

#include <QCheckBox>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace visagist {

namespace {

constexpr std::int64_t kTwoGiB = std::int64_t(1) << 31;

// A one-pixel outline on the outermost pixels of the visible part, clipped to the picture.
void DrawFrame(Bitmap& picture, int width, int height, RgbColor color) {
    if (picture.Empty()) return;
    width = std::min(width, picture.Width());
    height = std::min(height, picture.Height());
    const int bytes = picture.BytesPerPixel();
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

QString KindText(int builtInFlag) {
    if (builtInFlag == 1) return QStringLiteral("原有图像");
    if (builtInFlag == 0) return QStringLiteral("扩展图像");
    return QStringLiteral("未知");
}

QString StateText(int enableFlag) {
    if (enableFlag == 1) return QStringLiteral(" (已开启)");
    if (enableFlag == 0) return QStringLiteral(" (未开启)");
    return QStringLiteral(" (未知)");
}

} // namespace

bool TMainFrm::BlendedView() const {
    return Alpha1->isChecked();
}

void TMainFrm::ListView1SelectItem(int row, bool selected) {
    if (!selected || row < 0 || row >= RowCount()) return;
    SetStatusPanel(1, QStringLiteral("%1 / %2").arg(row + 1).arg(RowCount()));
    if (CheckBox1->isChecked()) {
        // Keep right images: only the name on the half-body follows the selection.
        DoBlend(BlendedView());
        return;
    }
    if (NewImagePending &&
        Dialogs.MessageBox(this,
                           QStringLiteral("您有新生成的图像尚未使用，确定不再使用这个图像吗？"),
                           QStringLiteral("询问"), MsgIcon::Question, MsgButtons::YesNo,
                           MsgResult::No) != MsgResult::Yes)
        return;

    const int entry = RowEntry(row);
    SetStatusPanel(2, KindText(ReadFlagBit(ProgramDir, GameDir, entry, true)) +
                          StateText(ReadFlagBit(ProgramDir, GameDir, entry, false)));
    PortraitSlot record;
    if (LocateSlot(ResFilePath, 0, entry, record) == 0) return;
    for (int slot = 0; slot < SlotCount; ++slot) {
        Bitmap picture;
        if (LocateSlot(ResFilePath, slot, entry, record) != 0)
            picture = ReadSlotBitmap(ResFilePath, record.ImageOffset);
        // Blank and unreadable images show as black.
        if (picture.Empty())
            picture = MakeSolidImage(TextureEdge[std::size_t(slot)], TextureEdge[std::size_t(slot)],
                                     MakeRgb(0, 0, 0));
        WorkingImage(slot) = std::move(picture);
    }
    DoBlend(BlendedView());
    NewImagePending = false;
}

void TMainFrm::DoBlend(bool sBlend) {
    std::array<Bitmap, 4> shown{Image5, Image6, Image7, Image8};
    const std::array<TPortraitImage*, 4> controls{Image1, Image2, Image3, Image4};
    const RgbColor background = ToRgbColor(Color);
    if (sBlend) {
        for (Bitmap& picture : shown) {
            if (picture.Empty()) continue;
            if (picture.Format() != PixelFormat::Bgra32)
                picture.ConvertPixelFormat(PixelFormat::Bgra32);
            BlendOverColor(picture, background);
        }
    }
    const RgbColor frame =
        MakeRgb(RedOf(background) ^ 0x8F, GreenOf(background) ^ 0x8F, BlueOf(background) ^ 0x8F);
    for (std::size_t i = 0; i < shown.size(); ++i)
        DrawFrame(shown[i], controls[i]->width(), controls[i]->height(), frame);
    const int row = SelectedRow();
    if (W1->isChecked() && row >= 0) WriteText(shown[0], RowName(row), IniPath);
    for (std::size_t i = 0; i < shown.size(); ++i)
        controls[i]->SetPicture(std::move(shown[i]));
}

QColor TMainFrm::ListView1CustomDrawSubItem(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    const int entry = RowEntry(row);
    QColor color;
    if (ReadFlagBit(ProgramDir, GameDir, entry, true) == 0) color = QColor(0, 0, 255);
    for (int slot = 0; slot < SlotCount; ++slot) {
        PortraitSlot record;
        // The game cannot reach images beyond 2 GiB: red wins over blue.
        if (LocateSlot(ResFilePath, slot, entry, record) != 0 && record.ImageOffset >= kTwoGiB) {
            color = QColor(255, 0, 0);
            break;
        }
    }
    return color;
}

void TMainFrm::Normal1Click() {
    Normal1->setChecked(true);
    DoBlend(false);
}

void TMainFrm::Alpha1Click() {
    Alpha1->setChecked(true);
    DoBlend(true);
}

void TMainFrm::W1Click() {
    DoBlend(BlendedView());
}

void TMainFrm::N7Click() {
    ShowAllImages = N7->isChecked();
    N2Click();
}

void TMainFrm::C1Click() {
    CheckBox1->setChecked(C1->isChecked());
}

void TMainFrm::FormDblClick() {
    if (RowCount() == 0) return;
    const std::optional<QColor> chosen = Dialogs.ChooseColor(this, Color);
    if (!chosen) return;
    SetColor(*chosen);
    DoBlend(BlendedView());
}

void TMainFrm::O1Click() {
    F2->setEnabled(W1->isChecked());
    C2->setEnabled(W1->isChecked());
    lD1->setEnabled(mXuHua->isChecked());
    U1->setEnabled(mXuHua->isChecked());
    lD1->setChecked(IniReadBool(IniPath, "Option", "defaultmask", true));
}

void TMainFrm::PopupMenu1Popup() {
    const int row = SelectedRow();
    if (row < 0) return;
    const bool hasImages = RowIconIndex(row) != 0;
    O2->menuAction()->setEnabled(hasImages);
    C3->setEnabled(hasImages);
    D1->setEnabled(hasImages);
    E1->setEnabled(true);
    N13->setEnabled(true);
    const int enabled = ReadFlagBit(ProgramDir, GameDir, RowEntry(row), false);
    U2->setVisible(enabled != -1);
    if (enabled == 1) {
        U2->setText(QStringLiteral("不开启(&U)"));
        U2->setData(0);
    } else if (enabled == 0) {
        U2->setText(QStringLiteral("开启(&U)"));
        U2->setData(1);
    }
}

void TMainFrm::N3Click() {
    tSave->setEnabled(false);
    const int row = SelectedRow();
    if (RowCount() == 0 || row < 0) return;
    const int entry = RowEntry(row);
    for (int type = 1; type <= 4; ++type) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d_%d.Bak", entry, type);
        if (FileExists(ProgramDir + "Backup/" + name)) {
            tSave->setEnabled(true);
            return;
        }
    }
}

} // namespace visagist
