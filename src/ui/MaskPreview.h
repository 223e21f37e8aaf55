// The mask preview: the half-body mask as grey levels on a small tool window, opened
// from "查看当前蒙板(&V)" and destroyed when it closes.
#pragma once

#include "imaging/Bitmap.h"

#include <QDialog>
#include <QString>

#include <string>

class QLabel;

namespace visagist {

// A 360 × 512 white picture multiplied by the mask at maskPath ("" for the built-in mask): the
// mask as grey levels. The file is read as the settings at iniPath say ("" for the defaults).
Bitmap MaskPreviewPicture(const std::string& maskPath, const std::string& iniPath);

class MaskPreview : public QDialog {
    Q_OBJECT
public:
    // Centred on the owner; the caption is the mask path, or "程序默认蒙板" for the built-in one.
    MaskPreview(QWidget* owner, const std::string& maskPath, const std::string& iniPath);

    QLabel* pictureLabel; // the picture, at (0, 0)
    const Bitmap& picture() const { return picture_; }

private:
    Bitmap picture_;
};

} // namespace visagist
