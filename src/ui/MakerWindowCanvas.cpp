#include "ui/MakerWindowCanvas.h"

#include "text/QtBitmap.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace visagist {
namespace {

using maker::FrameKind;
using maker::Rect;

QRect ToQRect(const Rect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// The outline of a frame: 2 pixels wide, inside its rectangle.
constexpr int kOutline = 2;

void InvertOutline(QPainter& painter, const Rect& r) {
    if (r.Empty()) return;
    const QRect outer = ToQRect(r);
    const QRect inner = outer.adjusted(kOutline, kOutline, -kOutline, -kOutline);
    QRegion outline(outer);
    if (inner.isValid()) outline -= QRegion(inner);
    for (const QRect& part : outline)
        painter.fillRect(part, Qt::white);
}

} // namespace

MakerCanvas::MakerCanvas(maker::PortraitMaker& maker, QWidget* parent)
    : QWidget(parent), maker_(maker) {
    setObjectName(QStringLiteral("makerCanvas"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

void MakerCanvas::pictureChanged() {
    const Bitmap& view = maker_.WorkingView();
    if (view.Empty()) {
        image_ = QImage();
    } else if (view.Format() == PixelFormat::Bgra32) {
        // Shown without its alpha: the colours as composed. The pixels stay the model's; the
        // model keeps the view until the next rebuild, which calls this again.
        image_ = QImage(view.Bits(), view.Width(), view.Height(), qsizetype(view.Stride()),
                        QImage::Format_RGB32);
    } else {
        image_ = ToOpaqueImage(view);
    }
    updateSize();
    update();
}

void MakerCanvas::updateSize() {
    // Room for the picture and for the frames where they reach beyond it to the right or below.
    int width = maker_.WorkingView().Width(), height = maker_.WorkingView().Height();
    if (framesVisible_) {
        for (FrameKind frame : {FrameKind::HalfBody, FrameKind::Head}) {
            const Rect r = maker_.Frames().Bounds(frame);
            width = std::max(width, r.x + r.width);
            height = std::max(height, r.y + r.height);
        }
    }
    resize(std::max(width, 1), std::max(height, 1));
}

void MakerCanvas::framesMoved(const maker::RepaintArea& area) {
    updateSize();
    update(ToQRect(area.before));
    update(ToQRect(area.after));
}

void MakerCanvas::setFramesVisible(bool visible) {
    framesVisible_ = visible;
    updateSize();
    update();
}

void MakerCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    if (!image_.isNull()) painter.drawImage(exposed.topLeft(), image_, exposed);
    if (framesVisible_) paintFrames(painter);
}

void MakerCanvas::paintFrames(QPainter& painter) const {
    // Bottom to top: half-body, small-head, head frame. The difference from white inverts the
    // colour under the outline and keeps it opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    InvertOutline(painter, maker_.Frames().HalfBody());
    InvertOutline(painter, maker_.Frames().SmallHead());
    InvertOutline(painter, maker_.Frames().Head());
}

QImage MakerCanvas::rendered() const {
    QImage out(size(), QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Dark));
    QPainter painter(&out);
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
    if (framesVisible_) paintFrames(painter);
    return out;
}

void MakerCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const FrameKind frame = framesVisible_ ? maker_.HitTest({at.x(), at.y()}) : FrameKind::None;
    if (frame == FrameKind::HalfBody) emit halfBodyPressed();
    if (frame != FrameKind::HalfBody) emit focusWanted();
    if (frame != FrameKind::None && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        maker_.BeginDrag(frame, {global.x(), global.y()});
    }
}

void MakerCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!maker_.Dragging()) return;
    const QPoint global = event->globalPosition().toPoint();
    framesMoved(maker_.DragTo({global.x(), global.y()}));
    emit frameDragged();
}

void MakerCanvas::mouseReleaseEvent(QMouseEvent*) {
    maker_.EndDrag();
}

} // namespace visagist
