// 编辑 → 撤销, 重做 and 修改记录: the main window's side of the change history.
#include "ui/MainWindow.h"

#include "game/History.h"
#include "ui/ErrorText.h"
#include "ui/HistoryDialog.h"
#include "ui/PortraitListModel.h"
#include "ui/RunOffWindowThread.h"

#include <QAction>

#include <algorithm>

namespace visagist {

// Moves the game's files back and forth through the recorded changes and keeps the window in step
// with them. The two menu commands and the history dialog's signal all end in moveThroughHistory,
// which does the file work while the window is locked out, then reloads the list and refreshes the
// menu and the dialog. The menu state is read from the game folder at each update, not from a copy
// kept here.
void MainWindow::undoChange() {
    moveThroughHistory(HistoryMove::Undo, 1);
}

void MainWindow::redoChange() {
    moveThroughHistory(HistoryMove::Redo, 1);
}

void MainWindow::showHistory() {
    if (game_.GameDir.empty()) return;
    if (!historyDialog_) {
        // Made on first use and kept, with the window as its parent. The signal is connected only
        // here, since a second connection would run each request twice.
        historyDialog_ = new HistoryDialog(this, game_.GameDir);
        connect(historyDialog_, &HistoryDialog::moveRequested, this,
                &MainWindow::moveThroughHistory);
    } else {
        historyDialog_->refresh();
    }
    historyDialog_->show();
    historyDialog_->raise();
}

void MainWindow::moveThroughHistory(HistoryMove move, int steps) {
    const bool undo = move == HistoryMove::Undo;
    // Checked here as well as in the menu, because the dialog's requests do not pass through the
    // menu actions.
    if (busy_ || readOnlyGame_ || game_.GameDir.empty() || steps < 1) return;
    // A step of a large import puts back thousands of images: the window shows how far it is.
    HistoryResult result;
    // The work fills result by reference, so it must be over before the lines below read it.
    runLockedOut([&] {
        const HistoryProgress progress = [this, undo](int done, int total) {
            // Reports every 64th image and the last: 150 images give 64, 128 and 150.
            if (done % 64 != 0 && done != total) return;
            // The text is built now and captured by value, because the posted call may run after
            // done has moved on.
            PostToWindow(this,
                         [this, text = (undo ? tr("正在撤销 . . . %1 / %n 幅图像", nullptr, total)
                                             : tr("正在重做 . . . %1 / %n 幅图像", nullptr, total))
                                           .arg(done)] { setStatusText(0, text); });
        };
        result = undo ? UndoSteps(game_.GameDir, steps, progress)
                      : RedoSteps(game_.GameDir, steps, progress);
    });
    // Steps can have succeeded before a later one failed, so the reload depends on their count and
    // the error message on Ok.
    if (result.Steps > 0) {
        // The list, the icons and the previews as the files are now, the step's entry chosen.
        loadGame();
        if (result.Recovery.Outcome == RecoveryOutcome::RolledBack)
            holdStatusOutcome(tr("上次中断的修改已撤销"));
        // Looked up after loadGame, which makes the rows anew. Without a listed entry the
        // selection stays where loadGame put it.
        const int row = result.Step.Entries.empty() ? -1 : game_.RowOfEntry(result.Step.Entries[0]);
        if (row >= 0) {
            selectRow(row);
            scrollRowNearTop(row);
        }
    }
    if (!result.Ok()) dialogs_.ShowError(this, HistoryFailureText(result, move));
    updateHistoryActions();
    if (historyDialog_) historyDialog_->refresh();
}

void MainWindow::tellUnkeptStep(HistoryOutcome outcome) {
    if (const QString text = UnkeptStepText(outcome); !text.isEmpty()) holdStatusOutcome(text);
}

void MainWindow::updateHistoryActions() {
    if (!undoAction_ || !redoAction_ || !historyAction_) return;
    historyAction_->setEnabled(!game_.GameDir.empty());
    const HistoryListing listing = game_.GameDir.empty() ? HistoryListing{HistoryError::Off, {}, {}}
                                                         : ReadHistory(game_.GameDir);
    // Done steps come first. With five steps and the last two undone this points at index 3, the
    // next to redo, and index 2 is the next to undo. An empty listing makes begin equal end, which
    // turns both off.
    const auto firstUndone = std::find_if(listing.Steps.begin(), listing.Steps.end(),
                                          [](const StepSummary& step) { return !step.Done; });
    const bool canUndo = firstUndone != listing.Steps.begin();
    const bool canRedo = firstUndone != listing.Steps.end();
    // A game opened read-only (an interrupted change that cannot be undone) is not changed.
    undoAction_->setEnabled(canUndo && !busy_ && !readOnlyGame_);
    // The step before firstUndone exists only when canUndo holds.
    undoAction_->setText(canUndo ? tr("撤销(&U) %1").arg(HistoryStepText(*(firstUndone - 1)))
                                 : tr("撤销(&U)"));
    redoAction_->setEnabled(canRedo && !busy_ && !readOnlyGame_);
    redoAction_->setText(canRedo ? tr("重做(&Y) %1").arg(HistoryStepText(*firstUndone))
                                 : tr("重做(&Y)"));
}

} // namespace visagist
