#include "ui/BatchDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace visagist {

void BatchDialog::reject() {
    if (running_) return;
    QDialog::reject();
}

void BatchDialog::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchDialog::runOffWindowThread(const std::function<void()>& work) {
    running_ = true;
    {
        QEventLoop loop;
        std::unique_ptr<QThread> worker(QThread::create(work));
        // Queued behind every step the worker posted.
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        worker->start();
        loop.exec();
        worker->wait();
    }
    running_ = false;
}

void BatchDialog::postStep(int done, int total) {
    QMetaObject::invokeMethod(
        this, [this, done, total] { showStep(done, total); }, Qt::QueuedConnection);
}

} // namespace visagist
