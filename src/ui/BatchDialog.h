// What the batch export and import windows share: a run of their engine on a worker thread
// while the window keeps repainting and shows each step the engine reports, a stop the user may
// ask for between steps, and a window that closes only once the run has ended.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QCloseEvent;
class QMenu;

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
    // The user asked to stop: the engine's progress callback returns false at the next step.
    bool stopRequested() const { return stopRequested_; }
    void requestStop() { stopRequested_ = true; }
    // Closing while a run goes on asks this; true stops the run and closes the window after
    // it (the window's closing message is still shown). By default a run cannot be stopped.
    virtual bool confirmStopOnClose() { return false; }
    // A close was asked for during the run: the caller closes once it has told the outcome.
    bool closeAfterRun() const { return closeAfterRun_; }
    // Runs work on a thread of its own and handles the window's events meanwhile; returns once
    // work has finished and every step it posted has been shown.
    void runOffWindowThread(const std::function<void()>& work);
    // From the worker thread, as the engine's progress callback: showStep(done, total) runs on
    // the window's thread before the worker goes on; false when the user asked to stop.
    bool stepDone(int done, int total);
    virtual void showStep(int done, int total) = 0;

    // The list's menu with the check commands both batch windows have: "选择(&S)" and "取消(&E)"
    // for the highlighted lines, "全部选择(&A)" and "全部取消(&C)" for every line
    // (checkHighlightedAction, uncheckHighlightedAction, checkAllAction, uncheckAllAction).
    QMenu* createCheckMenu();
    // Checks or unchecks the highlighted lines, or every line.
    virtual void setChecks(bool highlightedOnly, bool checked) = 0;

private:
    bool refuseCloseWhileRunning();

    bool running_ = false;
    std::atomic<bool> stopRequested_ = false;
    bool closeAfterRun_ = false;
};

} // namespace visagist
