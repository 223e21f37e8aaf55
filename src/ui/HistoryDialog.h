// The change history of the loaded game ("修改记录"): its steps, newest first, with their time,
// what they did and their entries; the user goes back (or forward again) to any of them.
#pragma once

#include "game/History.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTreeWidget;

namespace visagist {

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(QWidget* owner, std::string gameDir);

    QTreeWidget* steps;        // newest first; the undone ones greyed
    QPushButton* goBackButton; // "回到此处(&G)": the files as they were right after that step
    QPushButton* closeButton;

    // Reads the history again.
    void refresh();

signals:
    // Steps to undo (undo) or to redo to reach the chosen step.
    void moveRequested(HistoryMove move, int steps);

private:
    void goBackToChosenStep();

    std::string gameDir_;
    std::vector<StepSummary> list_; // oldest first
};

} // namespace visagist
