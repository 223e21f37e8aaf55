// What the batch export and import windows share: a run of their engine on a worker thread
// while the window keeps repainting and shows each step the engine reports, and a window that
// cannot be closed while the run goes on.
#pragma once

#include <QDialog>

#include <functional>

class QCloseEvent;

namespace visagist {

class BatchDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void reject() override; // refused while a run goes on

protected:
    void closeEvent(QCloseEvent* event) override;

    bool running() const { return running_; }
    // Runs work on a thread of its own and handles the window's events meanwhile; returns once
    // work has finished and every step it posted has been shown.
    void runOffWindowThread(const std::function<void()>& work);
    // From the worker thread: showStep(done, total) follows on the window's thread.
    void postStep(int done, int total);
    virtual void showStep(int done, int total) = 0;

private:
    bool running_ = false;
};

} // namespace visagist
