/*
 * Converts a picture once when it is set and paints from that opaque copy, while callers get the
 * original back. A left double click is passed on with the view as its sender.
 */
#include "ui/PortraitView.h"

#include "text/QtBitmap.h"

#include <QMouseEvent>
#include <QPainter>

namespace visagist {

PortraitView::PortraitView(PortraitType type, QWidget* parent) : QWidget(parent), type_(type) {}

void PortraitView::setPicture(Bitmap picture) {
    picture_ = std::move(picture);
    shown_ = ToOpaqueImage(picture_);
    update();
}

void PortraitView::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void PortraitView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked(this);
}

} // namespace visagist
