// A display image of the main window: the picture drawn unscaled from its top-left corner and
// clipped to the control's size (the visible part of the texture).
#pragma once

#include "imaging/Bitmap.h"

#include <QImage>
#include <QWidget>

namespace visagist {

class TPortraitImage : public QWidget {
    Q_OBJECT
public:
    // tag: the PortraitType (1 to 4) the control shows.
    TPortraitImage(int tag, QWidget* parent);

    int Tag;
    // Shown as stored: colour channels only, alpha ignored.
    void SetPicture(Bitmap picture);
    const Bitmap& Picture() const { return picture_; }

signals:
    void DoubleClicked(visagist::TPortraitImage* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Bitmap picture_;
    QImage shown_;
};

} // namespace visagist
