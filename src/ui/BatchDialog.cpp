#include "ui/BatchDialog.h"

#include "ui/RunOffWindowThread.h"

#include <QCloseEvent>

namespace visagist {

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

void BatchDialog::closeEvent(QCloseEvent* event) {
    if (refuseCloseWhileRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchDialog::runOffWindowThread(const std::function<void()>& work) {
    running_ = true;
    stopRequested_ = false;
    closeAfterRun_ = false;
    RunOffWindowThread(work);
    running_ = false;
}

bool BatchDialog::stepDone(int done, int total) {
    // Waiting for the window keeps the bar in step and lets a stop take effect at once.
    QMetaObject::invokeMethod(
        this, [this, done, total] { showStep(done, total); }, Qt::BlockingQueuedConnection);
    return !stopRequested_;
}

} // namespace visagist
