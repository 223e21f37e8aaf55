#include "ui/RunOffWindowThread.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

namespace visagist {

void RunOffWindowThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create(work));
    // Queued behind every call the worker posted, so the last step is shown before it returns.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
}

void PostToWindow(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace visagist
