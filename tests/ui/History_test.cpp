// 编辑 → 撤销 (Ctrl+Z), 重做 (Ctrl+Y) and 修改记录: the main window takes back a replace, a
// delete and a swap and does them again, its captions naming the steps, and the history window
// goes back to a chosen step; the list and the files follow.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "support/ContainerImages.h"
#include "ui/HistoryDialog.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Checks undo and redo by comparing snapshots of the game's files taken after each change. Both
// tests make the same three changes through the main window: replace entry 0's half-body, swap
// entries 0 and 3, delete entry 3. One then walks back and forth with the keys, the other jumps
// back through the history window. The answers for the swap's number and the delete's question
// have to be queued before their actions are triggered.
struct State {
    fx::ContainerImages images;
    Bytes table;
    bool operator==(const State&) const = default;
};

// The container is compared by the images read from it, not byte for byte, whereas the table has
// to match exactly.
State StateOf(const UiGame& game) {
    return {fx::ReadContainerImages(ReadBytes(game.containerPath)), ReadBytes(game.tablePath)};
}

// Sends real key presses, so the shortcuts of the actions are tested too. The window must be
// active for them to work, which is why the first test waits for activation.
void Press(MainWindow& window, QKeyCombination keys) {
    QTest::keySequence(&window, QKeySequence(keys));
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlZAndCtrlYTakeBackAndRedoReplaceDeleteAndSwap() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const UiGame& game = loaded.fixture.game;
        QVERIFY(!Act(window, "undoAction")->isEnabled());

        // Ends up with four states: 0 the start, 1 after the replace, 2 after the swap, 3 after
        // the delete.
        std::vector<State> states{StateOf(game)};
        loaded.Place(window.displayImage(PortraitType::HalfBody),
                     SavePicture(loaded.faces, "new.png", PatternPicture(360, 512, 7, 255)));
        Act(window, "replaceAction")->trigger();
        states.push_back(StateOf(game));
        QCOMPARE(Act(window, "undoAction")->text(), QStringLiteral("撤销(&U) 替换 0000 号头像"));
        loaded.dialogs.Texts.push_back(QStringLiteral("3"));
        Act(window, "swapToAction")->trigger();
        states.push_back(StateOf(game));
        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Act(window, "deleteAction")->trigger(); // the swap chose entry 3's row
        states.push_back(StateOf(game));
        QCOMPARE(Act(window, "undoAction")->text(), QStringLiteral("撤销(&U) 删除 0003 号头像"));
        QVERIFY(!Act(window, "redoAction")->isEnabled());

        // The game stands at state 3, so the first undo must give state 2 and the third state 0.
        // Each stop is compared, not just the last.
        for (int back = 2; back >= 0; --back) {
            Press(window, Qt::CTRL | Qt::Key_Z);
            QVERIFY2(StateOf(game) == states[std::size_t(back)], qPrintable(QString::number(back)));
        }
        QVERIFY(!Act(window, "undoAction")->isEnabled());
        QCOMPARE(Act(window, "redoAction")->text(), QStringLiteral("重做(&Y) 替换 0000 号头像"));
        QVERIFY2(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0),
                 "the preview shows the entry's own half-body again");
        Press(window, Qt::CTRL | Qt::Key_Y);
        Press(window, Qt::CTRL | Qt::Key_Y);
        // Two redos bring back the replace and the swap, which is state 2, and leave the delete as
        // the next step to redo.
        QVERIFY(StateOf(game) == states[2]);
        QCOMPARE(Act(window, "redoAction")->text(), QStringLiteral("重做(&Y) 删除 0003 号头像"));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1); // the delete's question, no failure
    }

    void theHistoryWindowGoesBackToTheChosenStep() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        const State start = StateOf(game);
        loaded.Place(window.displayImage(PortraitType::HalfBody),
                     SavePicture(loaded.faces, "new.png", PatternPicture(360, 512, 7, 255)));
        Act(window, "replaceAction")->trigger();
        const State replaced = StateOf(game);
        loaded.dialogs.Texts.push_back(QStringLiteral("3"));
        Act(window, "swapToAction")->trigger();
        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Act(window, "deleteAction")->trigger();

        Act(window, "historyAction")->trigger();
        auto* history = window.findChild<HistoryDialog*>(QStringLiteral("historyDialog"));
        QVERIFY(history);
        // The newest step is on top, so the replace, made first, is item 2.
        QCOMPARE(history->steps->topLevelItemCount(), 3);
        QCOMPARE(history->steps->topLevelItem(2)->text(1), QStringLiteral("替换 0000 号头像"));
        history->steps->setCurrentItem(history->steps->topLevelItem(2));
        history->goBackButton->click();
        // Going back to a step keeps that step and takes back the later ones, here the delete and
        // the swap.
        QVERIFY(StateOf(game) == replaced);
        // Steps taken back stay in the list, since they can still be redone.
        QCOMPARE(history->steps->topLevelItemCount(), 3);
        QCOMPARE(Act(window, "redoAction")->text(),
                 QStringLiteral("重做(&Y) 交换 0000 与 0003 号头像"));

        // The replace is still in effect and is the next step to undo, so a single undo reaches
        // the start.
        Act(window, "undoAction")->trigger();
        QVERIFY(StateOf(game) == start);
    }
};

VISAGIST_UI_TEST(HistoryTest)
#include "History_test.moc"
