/*
 * Keeps a picture in two forms, the Bitmap for callers to read back and an opaque QImage converted
 * once when the picture is set, so that a repaint only has to draw.
 */
#include "ui/PortraitImage.h"

#include "text/QtBitmap.h"

#include <QMouseEvent>
#include <QPainter>

namespace visagist {

TPortraitImage::TPortraitImage(int tag, QWidget* parent) : QWidget(parent), Tag(tag) {}

void TPortraitImage::SetPicture(Bitmap picture) {
    picture_ = std::move(picture);
    shown_ = ToOpaqueImage(picture_);
    update();
}

void TPortraitImage::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void TPortraitImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked(this);
}

} // namespace visagist
