/*
 * Keeps a batch window open and responsive while its work runs on another thread. The worker
 * reports through stepDone, which shows the step on the window's thread and brings back the user's
 * wish to stop. Closing during a run only records that wish; the window stays until the run is
 * over.
 */
#include "ui/BatchDialog.h"

#include "ui/RunOffWindowThread.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

namespace visagist {

// Returns true if the close must be refused. Once the user has agreed to stop, further attempts
// are refused without asking again.
bool BatchDialog::refuseCloseWhileRunning() {
    if (!running_) return false;
    if (!closeAfterRun_ && confirmStopOnClose()) {
        closeAfterRun_ = true;
        requestStop();
    }
    return true;
}

void BatchDialog::reject() {
    if (refuseCloseWhileRunning()) return;
    QDialog::reject();
}

// QDialog's own handler calls reject() in turn, which passes the same check.
void BatchDialog::closeEvent(QCloseEvent* event) {
    if (refuseCloseWhileRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Clears the answers of an earlier run first. closeAfterRun_ outlives the run so that the caller
// can read it.
void BatchDialog::runOffWindowThread(const std::function<void()>& work) {
    running_ = true;
    stopRequested_ = false;
    closeAfterRun_ = false;
    RunOffWindowThread(work);
    running_ = false;
}

// Must not be called on the window's thread: the blocking call would wait for itself.
bool BatchDialog::stepDone(int done, int total) {
    // Waiting for the window keeps the bar in step and lets a stop take effect at once.
    QMetaObject::invokeMethod(
        this, [this, done, total] { showStep(done, total); }, Qt::BlockingQueuedConnection);
    return !stopRequested_;
}

QMenu* BatchDialog::createCheckMenu() {
    struct MenuRow {
        const char* name;
        const char* caption;
        bool highlightedOnly, checked;
    };
    static constexpr MenuRow Rows[] = {
        {"checkHighlightedAction", QT_TR_NOOP("选择(&S)"), true, true},
        {"uncheckHighlightedAction", QT_TR_NOOP("取消(&E)"), true, false},
        {"checkAllAction", QT_TR_NOOP("全部选择(&A)"), false, true},
        {"uncheckAllAction", QT_TR_NOOP("全部取消(&C)"), false, false},
    };
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("listMenu"));
    for (const MenuRow& row : Rows) {
        QAction* action = menu->addAction(tr(row.caption));
        action->setObjectName(QString::fromLatin1(row.name));
        // The row is copied, as the handler runs long after the loop.
        connect(action, &QAction::triggered, this,
                [this, row] { setChecks(row.highlightedOnly, row.checked); });
    }
    return menu;
}

} // namespace visagist
