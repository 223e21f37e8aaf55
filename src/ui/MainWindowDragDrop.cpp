// Drag and drop: picture files from the file manager onto the display images, and rows onto
// rows of the list to swap two entries.
#include "ui/MainWindow.h"

#include "game/Container.h"
#include "game/Replace.h"
#include "ui/PortraitImage.h"
#include "ui/PortraitListModel.h"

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

// Starts a row drag when T1 allows it, and passes drags over the rows to the window's rules.
class ListDragDrop : public QObject {
public:
    ListDragDrop(TMainFrm& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pressedAt_ = mouse->position().toPoint();
            return false; // the list selects the row as usual
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!window_.T1->isChecked() || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - pressedAt_).manhattanLength() <
                    QApplication::startDragDistance() ||
                !window_.ListView1->indexAt(pressedAt_).isValid() || window_.SelectedRow() < 0)
                return false;
            auto* drag = new QDrag(window_.ListView1);
            auto* mime = new QMimeData;
            mime->setData(RowMimeType, QByteArray::number(window_.SelectedRow()));
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(RowMimeType) || drag->source() != window_.ListView1) {
                drag->ignore(); // files and foreign drags go on to the window
                return true;
            }
            // Accepted on entering so that the moves over the rows are reported at all.
            if (event->type() == QEvent::DragEnter ||
                window_.ListView1DragOver(drag->position().toPoint()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasFormat(RowMimeType) || drop->source() != window_.ListView1)
                return false;
            drop->acceptProposedAction();
            window_.ListView1DragDrop(drop->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    TMainFrm& window_;
    QPoint pressedAt_;
};

} // namespace

void TMainFrm::SetUpDragAndDrop() {
    setAcceptDrops(true);
    if (listDragDrop_) return;
    listDragDrop_ = new ListDragDrop(*this);
    ListView1->setAutoScroll(false); // the drag scrolls the list by its own rule
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(listDragDrop_);
}

void TMainFrm::T1Click() {
    // The drag itself is started by the list's filter, which reads T1 at every move.
    SetUpDragAndDrop();
}

bool TMainFrm::ListView1DragOver(const QPoint& position) {
    if (!T1->isChecked() || NewImagePending || Rebuilding) return false;
    const int source = SelectedRow();
    const QModelIndex target = ListView1->indexAt(position);
    bool accept = false;
    if (source >= 0 && target.isValid())
        accept = (RowIconIndex(source) == 0) == (RowIconIndex(target.row()) == 0);

    // Near the edges the list scrolls: y in the list's client pixels, its header included.
    const int y = ListView1->viewport()->mapTo(ListView1, position).y() - ListView1->frameWidth();
    QScrollBar* bar = ListView1->verticalScrollBar();
    if (y < 25)
        bar->setValue(bar->value() + y - 32);
    else if (y > 500)
        bar->setValue(bar->value() + y - 485);
    return accept;
}

void TMainFrm::ListView1DragDrop(const QPoint& position) {
    const int source = SelectedRow();
    const QModelIndex target = ListView1->indexAt(position);
    if (source < 0 || !target.isValid() || Rebuilding) return;
    const int row = target.row();
    if (SwapRowEntries(source, row)) SelectRow(row);
}

void TMainFrm::Image1DragDrop(TPortraitImage* sender, const QStringList& paths) {
    if (RowCount() == 0 || !sender || paths.isEmpty()) return;
    std::array<std::string, 4> files;
    if (paths.size() == 1) {
        files = SiblingPictureFiles(paths.front().toStdString(), sender->Tag);
    } else {
        // Each file at the type its name ends with; one without goes to the image dropped on.
        for (const QString& path : paths) {
            const int type = TypeDigit(path);
            files[std::size_t((type ? type : sender->Tag) - 1)] = path.toStdString();
        }
    }
    PlacePictureFiles(files);
}

namespace {

TPortraitImage* ImageAt(QWidget* window, const QPoint& position) {
    return qobject_cast<TPortraitImage*>(window->childAt(position));
}

} // namespace

void TMainFrm::dragEnterEvent(QDragEnterEvent* event) {
    if (RowCount() > 0 && !DraggedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction(); // where it may land is decided while it moves
    else
        event->ignore();
}

void TMainFrm::dragMoveEvent(QDragMoveEvent* event) {
    if (ImageAt(this, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainFrm::dropEvent(QDropEvent* event) {
    TPortraitImage* image = ImageAt(this, event->position().toPoint());
    const QStringList paths = DraggedFiles(event->mimeData());
    if (!image || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Image1DragDrop(image, paths);
}

} // namespace visagist
