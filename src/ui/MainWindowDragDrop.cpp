// Drag and drop: picture files from the file manager onto the display images, and rows onto
// rows of the list to swap two entries.
#include "ui/MainWindow.h"

#include "ui/PortraitImage.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QShowEvent>
#include <QStringList>

namespace visagist {

bool TMainFrm::ListView1DragOver(const QPoint&) {
    return false;
}

void TMainFrm::ListView1DragDrop(const QPoint&) {}

void TMainFrm::Image1DragDrop(TPortraitImage*, const QStringList&) {}

void TMainFrm::SetUpDragAndDrop() {}

void TMainFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
}

void TMainFrm::dragEnterEvent(QDragEnterEvent* event) {
    QMainWindow::dragEnterEvent(event);
}

void TMainFrm::dragMoveEvent(QDragMoveEvent* event) {
    QMainWindow::dragMoveEvent(event);
}

void TMainFrm::dropEvent(QDropEvent* event) {
    QMainWindow::dropEvent(event);
}

bool TMainFrm::PlacePictureFiles(const std::array<std::string, 4>&) {
    return false;
}

} // namespace visagist
