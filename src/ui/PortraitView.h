// One of the main window's four display images: the picture drawn unscaled from its top-left
// corner and clipped to the control's size (the visible part of the texture).
#pragma once

#include "game/LoadedGame.h"
#include "imaging/Bitmap.h"

#include <QImage>
#include <QWidget>

namespace visagist {

class PortraitView : public QWidget {
    Q_OBJECT
public:
    PortraitView(PortraitType type, QWidget* parent);

    PortraitType type() const { return type_; }
    // Shown as stored: colour channels only, alpha ignored.
    void setPicture(Bitmap picture);
    const Bitmap& picture() const { return picture_; }

signals:
    void doubleClicked(visagist::PortraitView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PortraitType type_;
    Bitmap picture_;
    QImage shown_;
};

} // namespace visagist
