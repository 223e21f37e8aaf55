/*
 * Shows the change history of one game folder and turns a chosen row into a number of steps to
 * undo or redo. refresh() reads the steps through ReadHistory and rebuilds the rows;
 * goBackToChosenStep() only emits moveRequested, so the move itself is up to whoever is connected.
 * The rows run newest first while list_ runs oldest first, so the two are converted into each
 * other by position.
 */
#include "ui/HistoryDialog.h"

#include "ui/ErrorText.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace visagist {

HistoryDialog::HistoryDialog(QWidget* owner, std::string gameDir)
    : QDialog(owner), gameDir_(std::move(gameDir)) {
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(tr("修改记录"));
    steps = new QTreeWidget(this);
    steps->setObjectName(QStringLiteral("historySteps"));
    steps->setRootIsDecorated(false);
    steps->setHeaderLabels({tr("时间"), tr("修改"), tr("头像")});
    steps->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    goBackButton = new QPushButton(tr("回到此处(&G)"), this);
    goBackButton->setObjectName(QStringLiteral("goBackButton"));
    goBackButton->setToolTip(tr("撤销或重做修改，直到头像回到此项修改刚完成时的样子。"));
    closeButton = new QPushButton(tr("关闭(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(goBackButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(steps);
    layout->addLayout(buttons);
    resize(560, 380);
    connect(goBackButton, &QPushButton::clicked, this, &HistoryDialog::goBackToChosenStep);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(steps, &QTreeWidget::itemSelectionChanged, this,
            [this] { goBackButton->setEnabled(steps->currentItem() != nullptr); });
    refresh();
}

void HistoryDialog::refresh() {
    HistoryListing listing = ReadHistory(gameDir_);
    list_ = std::move(listing.Steps);
    steps->clear();
    for (auto step = list_.rbegin(); step != list_.rend(); ++step) {
        QStringList entries;
        for (int entry : step->Entries)
            entries << QString::number(entry);
        // With an EntryCount of 12 and 10 entries in the summary, the "…" stands for the other 2.
        if (step->EntryCount > int(step->Entries.size())) entries << QStringLiteral("…");
        auto* item = new QTreeWidgetItem(
            steps, {QDateTime::fromSecsSinceEpoch(step->Time)
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    HistoryStepText(*step), entries.join(QStringLiteral(", "))});
        if (!step->Done)
            for (int column = 0; column < 3; ++column)
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    goBackButton->setEnabled(false);
}

void HistoryDialog::goBackToChosenStep() {
    const int row = steps->indexOfTopLevelItem(steps->currentItem());
    if (row < 0 || row >= int(list_.size())) return;
    // With 5 steps, row 0 is step 4 and row 4 is step 0.
    const int chosen = int(list_.size()) - 1 - row; // oldest first
    const int done = int(std::count_if(list_.begin(), list_.end(),
                                       [](const StepSummary& step) { return step.Done; }));
    // The done steps are taken to be the front of list_. With 5 steps, 4 of them done, choosing
    // step 1 undoes 4 − 1 − 1 = 2, choosing step 4 redoes 5 − 4 = 1, and step 3 emits nothing.
    // Both numbers are fixed beforehand, so a refresh() during the first signal cannot set off the
    // second.
    if (chosen + 1 < done) emit moveRequested(HistoryMove::Undo, done - chosen - 1);
    if (chosen + 1 > done) emit moveRequested(HistoryMove::Redo, chosen + 1 - done);
}

} // namespace visagist
