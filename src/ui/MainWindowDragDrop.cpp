// Drag and drop: picture files from the file manager onto the display images, and rows onto
// rows of the list to swap two entries.
#include "ui/MainWindow.h"

#include "game/Container.h"
#include "game/Replace.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTreeView>
#include <QUrl>

namespace visagist {

namespace {

// The payload of a row dragged inside the list; the dragged row is the selected one.
const QString RowMimeType = QStringLiteral("application/x-visagist-portrait-row");

// The type digit of the sibling rule: "face_3.png" and "face-3.png" give 3; 0 for none.
int TypeDigit(const QString& path) {
    const QString stem = QFileInfo(path).completeBaseName();
    if (stem.size() < 2) return 0;
    const QChar digit = stem.back(), before = stem[stem.size() - 2];
    if (digit < QLatin1Char('1') || digit > QLatin1Char('4')) return 0;
    if (before != QLatin1Char('_') && before != QLatin1Char('-')) return 0;
    return digit.digitValue();
}

// The local files of a drag, or none when anything else is dragged.
QStringList DraggedFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) return {};
        paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

// Starts a row drag when the drag-swap option allows it, and passes drags over the rows to the
// window's rules.
class ListDragDrop : public QObject {
public:
    explicit ListDragDrop(MainWindow& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pressedAt_ = mouse->position().toPoint();
            return false; // the list selects the row as usual
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!window_.dragSwapAction_->isChecked() || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - pressedAt_).manhattanLength() <
                    QApplication::startDragDistance() ||
                !window_.listView_->indexAt(pressedAt_).isValid() || window_.selectedRow() < 0)
                return false;
            auto* drag = new QDrag(window_.listView_);
            auto* mime = new QMimeData;
            mime->setData(RowMimeType, QByteArray::number(window_.selectedRow()));
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(RowMimeType) || drag->source() != window_.listView_) {
                drag->ignore(); // files and foreign drags go on to the window
                return true;
            }
            // Accepted on entering so that the moves over the rows are reported at all.
            if (event->type() == QEvent::DragEnter ||
                window_.rowDragOver(drag->position().toPoint()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasFormat(RowMimeType) || drop->source() != window_.listView_)
                return false;
            drop->acceptProposedAction();
            window_.rowDropped(drop->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    MainWindow& window_;
    QPoint pressedAt_;
};

void MainWindow::setUpDragAndDrop() {
    setAcceptDrops(true);
    if (listDragDrop_) return;
    listDragDrop_ = new ListDragDrop(*this);
    listView_->setAutoScroll(false); // the drag scrolls the list by its own rule
    listView_->viewport()->setAcceptDrops(true);
    listView_->viewport()->installEventFilter(listDragDrop_);
}

bool MainWindow::rowDragOver(const QPoint& position) {
    if (!dragSwapAction_->isChecked() || game_.ImagePending || busy_) return false;
    const int source = selectedRow();
    const QModelIndex target = listView_->indexAt(position);
    bool accept = false;
    if (source >= 0 && target.isValid()) accept = rowIsBlank(source) == rowIsBlank(target.row());

    // Near the edges the list scrolls: y in the list's client pixels, its header included.
    const int y = listView_->viewport()->mapTo(listView_, position).y() - listView_->frameWidth();
    QScrollBar* bar = listView_->verticalScrollBar();
    if (y < 25)
        bar->setValue(bar->value() + y - 32);
    else if (y > 500)
        bar->setValue(bar->value() + y - 485);
    return accept;
}

void MainWindow::rowDropped(const QPoint& position) {
    const int source = selectedRow();
    const QModelIndex target = listView_->indexAt(position);
    if (source < 0 || !target.isValid() || busy_) return;
    const int row = target.row();
    if (swapRowEntries(source, row)) selectRow(row);
}

void MainWindow::picturesDropped(PortraitView* view, const QStringList& paths) {
    if (game_.RowCount() == 0 || !view || paths.isEmpty()) return;
    std::array<std::string, 4> files;
    if (paths.size() == 1) {
        files = SiblingPictureFiles(paths.front().toStdString(), int(view->type()));
    } else {
        // Each file at the type its name ends with; one without goes to the image dropped on.
        for (const QString& path : paths) {
            const int type = TypeDigit(path);
            files[std::size_t((type ? type : int(view->type())) - 1)] = path.toStdString();
        }
    }
    placePictureFiles(files);
}

namespace {

PortraitView* ImageAt(QWidget* window, const QPoint& position) {
    return qobject_cast<PortraitView*>(window->childAt(position));
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (game_.RowCount() > 0 && !DraggedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction(); // where it may land is decided while it moves
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (ImageAt(this, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    PortraitView* image = ImageAt(this, event->position().toPoint());
    const QStringList paths = DraggedFiles(event->mimeData());
    if (!image || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    picturesDropped(image, paths);
}

} // namespace visagist
