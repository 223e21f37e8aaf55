/*
 * Makes a mask visible by applying it to a white half-body picture and showing the result in a
 * modal window of fixed size. The picture is rendered before the constructor's body runs, and the
 * label and the window both take their size from it.
 */
#include "ui/MaskPreview.h"

#include "common/PortraitTypes.h"
#include "game/PictureSettings.h"
#include "imaging/PixelOps.h"
#include "text/QtBitmap.h"

#include <QLabel>
#include <QPixmap>

namespace visagist {

Bitmap MaskPreviewPicture(const std::string& maskPath, const std::string& iniPath) {
    const VisibleSize halfBody = VisibleSizeOf(PortraitType::HalfBody);
    Bitmap picture = MakeSolidImage(halfBody.Width, halfBody.Height, MakeRgb(255, 255, 255));
    ApplyMask(picture, maskPath,
              ReadPictureOptions(iniPath, TgaPreviewWriting::Never)); // a mask writes no preview
    return picture;
}

MaskPreview::MaskPreview(QWidget* owner, const std::string& maskPath, const std::string& iniPath)
    : QDialog(owner, Qt::Tool), picture_(MaskPreviewPicture(maskPath, iniPath)) {
    setWindowTitle(maskPath.empty() ? tr("程序默认蒙板") : QString::fromStdString(maskPath));
    setModal(true);
    pictureLabel = new QLabel(this);
    pictureLabel->setPixmap(QPixmap::fromImage(ToOpaqueImage(picture_)));
    pictureLabel->setGeometry(0, 0, picture_.Width(), picture_.Height());
    setFixedSize(picture_.Width(), picture_.Height());
    // Needs the fixed size set above: rect() must already have its final size for the window's
    // centre to meet the owner's.
    if (owner) move(owner->frameGeometry().center() - rect().center());
}

} // namespace visagist
