// The moments a start-up benchmark measures, written on stderr when the environment variable
// VISAGIST_PAINT_TIMES is set (nothing is watched otherwise). Each is a line
// "visagist-paint-time MOMENT NANOSECONDS" on the monotonic clock (CLOCK_MONOTONIC, that of
// std::chrono::steady_clock, so that the process that started the program can subtract its own
// reading): "window" when the window's first frame is drawn, "load" when a load of the game starts
// (the click on "读取游戏文件", or the load of a known game at start), "list" when the list's
// first frame after that load is drawn.
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace visagist {

class PaintTimes final : public QObject {
public:
    explicit PaintTimes(QObject* parent) : QObject(parent) {}

    static void Print(const char* moment) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "visagist-paint-time %s %lld\n", moment,
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stderr);
    }

    // The moment is printed after the next event of the type that the object receives: the
    // window's Show, then its first Expose.
    void PrintAfterNext(QObject* object, QEvent::Type type, const char* moment) {
        watches_.push_back({object, type, moment});
        object->installEventFilter(this);
    }

    // The moment is printed when the frame that paints the widget next is drawn.
    void PrintAfterNextPaint(QWidget* widget, const char* moment) {
        painted_ = widget;
        paintMoment_ = moment;
        paintSeen_ = false;
        widget->installEventFilter(this);
        widget->window()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted_ && watched == painted_ && event->type() == QEvent::Paint) paintSeen_ = true;
        if (painted_ && watched == painted_->window() && event->type() == QEvent::UpdateRequest &&
            !resending_) {
            // The window draws a frame while it handles the request: it is handed the event
            // here, and the moment is printed when the frame is drawn, if it painted the widget.
            resending_ = true;
            QCoreApplication::sendEvent(watched, event);
            resending_ = false;
            if (paintSeen_) {
                Print(paintMoment_);
                painted_ = nullptr;
            }
            return true;
        }
        for (auto watch = watches_.begin(); watch != watches_.end(); ++watch) {
            if (watch->Object != watched || watch->Type != event->type()) continue;
            const char* moment = watch->Moment;
            watches_.erase(watch);
            if (event->type() == QEvent::Show) {
                // The native window exists from here on: its first expose draws the first frame.
                if (QWindow* window = static_cast<QWidget*>(watched)->windowHandle())
                    PrintAfterNext(window, QEvent::Expose, moment);
                break;
            }
            // The window draws the frame while it handles the expose: it is handed the event
            // here, and the moment is printed when the frame is drawn.
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            Print(moment);
            return true;
        }
        return false;
    }

private:
    struct Watch {
        QObject* Object;
        QEvent::Type Type;
        const char* Moment;
    };
    std::vector<Watch> watches_;
    QWidget* painted_ = nullptr;
    const char* paintMoment_ = "";
    bool paintSeen_ = false, resending_ = false;
};

void MainWindow::watchPaintTimes() {
    if (!std::getenv("VISAGIST_PAINT_TIMES")) return;
    paintTimes_ = new PaintTimes(this);
    paintTimes_->PrintAfterNext(this, QEvent::Show, "window");
}

void MainWindow::paintTimeOfLoad() {
    if (paintTimes_) PaintTimes::Print("load");
}

void MainWindow::paintTimeOfLoadedList() {
    if (paintTimes_) paintTimes_->PrintAfterNextPaint(listView_->viewport(), "list");
}

} // namespace visagist
