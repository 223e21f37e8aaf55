// The maker's picture area: the working view unscaled at its origin, the three frames drawn over
// it as the maker's outlines (maker/MakerFrames.h), and the frames dragged with the
// left button. Its coordinates are picture coordinates; the scroll area around it scrolls it.
// Only the part in sight is made from the layers, and kept while the frames move over it.
#pragma once

#include "maker/PortraitMaker.h"

#include <QImage>
#include <QWidget>

namespace visagist {

class MakerCanvas : public QWidget {
    Q_OBJECT
public:
    MakerCanvas(maker::PortraitMaker& maker, QWidget* parent);

    // The working view was rebuilt: shows the new picture and takes its size.
    void pictureChanged();
    // A frame moved or changed size: repaints its outline where it was and where it is.
    void framesMoved(const maker::RepaintArea& area);
    void setFramesVisible(bool visible);
    bool framesVisible() const { return framesVisible_; }
    // The picture as shown, frames included (for tests and screenshots).
    QImage rendered() const;

signals:
    // A press on the picture area or the head frame: the window takes the keyboard focus.
    void focusWanted();
    // A press on the half-body frame, any button: the floating panels close.
    void halfBodyPressed();
    // A frame moved by the mouse: the status bar shows its position.
    void frameDragged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture as shown over an area of the canvas, the frames drawn over it.
    QImage shownPart(const QRect& area) const;
    QRect pictureRect() const;
    void updateSize();

    maker::PortraitMaker& maker_;
    // The working view, opaque, over the part of the picture last seen.
    mutable QImage seen_;
    mutable QRect seenArea_;
    bool framesVisible_ = false;
};

} // namespace visagist
