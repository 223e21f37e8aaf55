/*
 * Shows the maker's composed picture with its frames outlined on top and turns mouse input into
 * frame drags. The maker holds the picture, the frames and the drag; the widget adds a cached
 * opaque image of the part in sight. Painting and rendered() both go through shownPart(), while
 * moves go to the maker, which returns the areas to repaint. The cache is not checked against the
 * maker, so pictureChanged() must follow a change of the picture or old pixels stay on screen.
 */
#include "ui/MakerCanvas.h"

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

} // namespace

MakerCanvas::MakerCanvas(maker::PortraitMaker& maker, QWidget* parent)
    : QWidget(parent), maker_(maker) {
    setObjectName(QStringLiteral("makerCanvas"));
    setFocusPolicy(Qt::ClickFocus);
    // Qt then does not erase the background first, which works because shownPart() fills the whole
    // area before drawing on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

void MakerCanvas::pictureChanged() {
    seen_ = QImage();
    seenArea_ = QRect();
    updateSize();
    update();
}

QRect MakerCanvas::pictureRect() const {
    return QRect(0, 0, maker_.ViewWidth(), maker_.ViewHeight());
}

void MakerCanvas::updateSize() {
    // Room for the picture and for the frames where they reach beyond it to the right or below.
    int width = maker_.ViewWidth(), height = maker_.ViewHeight();
    if (framesVisible_) {
        for (FrameKind frame : {FrameKind::HalfBody, FrameKind::Head}) {
            const Rect r = maker_.Frames().Bounds(frame);
            // A frame at x 350 that is 100 wide ends at 450, so a picture 400 wide gets a canvas
            // 450 wide.
            width = std::max(width, r.x + r.width);
            height = std::max(height, r.y + r.height);
        }
    }
    resize(std::max(width, 1), std::max(height, 1));
}

void MakerCanvas::framesMoved(const maker::RepaintArea& area) {
    // The size comes first so that a frame dragged past the old edge has canvas to be drawn on.
    // The old area is repainted to remove the outline, the new one to show it.
    updateSize();
    update(ToQRect(area.before));
    update(ToQRect(area.after));
}

void MakerCanvas::setFramesVisible(bool visible) {
    framesVisible_ = visible;
    updateSize();
    update();
}

QImage MakerCanvas::shownPart(const QRect& area) const {
    QImage part(area.size(), QImage::Format_RGB32);
    part.fill(palette().color(QPalette::Dark));
    const QRect inPicture = area & pictureRect();
    if (!inPicture.isEmpty()) {
        // Shown opaque: the colours as composed, whatever the alpha bytes hold. What is in sight
        // is made once and kept; any other area (rendered()) is made for the moment.
        const QRect inSight = visibleRegion().boundingRect() & pictureRect();
        auto make = [&](const QRect& r) {
            return ToOpaqueImage(maker_.ViewRegion({r.x(), r.y(), r.width(), r.height()}));
        };
        QImage made;
        const QImage* source = &seen_;
        QPoint origin = seenArea_.topLeft();
        // After pictureChanged() the kept area is empty and contains nothing, so the next paint
        // makes the picture anew.
        if (!seenArea_.contains(inPicture)) {
            if (inSight.contains(inPicture)) {
                seen_ = make(inSight);
                seenArea_ = inSight;
                origin = inSight.topLeft();
            } else {
                made = make(inPicture);
                source = &made;
                origin = inPicture.topLeft();
            }
        }
        // The source rectangle is relative to the image used: a part at (120, 80) from an image
        // starting at (100, 50) is read from (20, 30).
        QPainter painter(&part);
        painter.drawImage(inPicture.topLeft() - area.topLeft(), *source,
                          inPicture.translated(-origin));
    }
    // Outlines go onto the finished part and never into the cache, so moving a frame leaves the
    // cache valid. The stride is passed in pixels of four bytes.
    if (framesVisible_)
        maker::DrawFrameOutlines(maker_.Frames(), reinterpret_cast<std::uint32_t*>(part.bits()),
                                 std::size_t(part.bytesPerLine()) / 4,
                                 {area.x(), area.y(), area.width(), area.height()});
    return part;
}

void MakerCanvas::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect();
    QPainter(this).drawImage(exposed.topLeft(), shownPart(exposed));
}

QImage MakerCanvas::rendered() const {
    return shownPart(rect());
}

void MakerCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const FrameKind frame = framesVisible_ ? maker_.HitTest({at.x(), at.y()}) : FrameKind::None;
    if (frame == FrameKind::HalfBody) emit halfBodyPressed();
    if (frame != FrameKind::HalfBody) emit focusWanted();
    if (frame != FrameKind::None && (event->buttons() & Qt::LeftButton)) {
        // Press and move both use screen positions, which do not shift if the canvas itself moves
        // during the drag.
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
