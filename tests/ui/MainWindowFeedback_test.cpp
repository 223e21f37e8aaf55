// What the main window tells the user after each step: edited names before a reload, a container
// it cannot use, a switch or a replace that could not be written, the rebuild's outcome, the
// restore command's state and where the selected row lies in the list.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "game/Journal.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QCursor>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Asked compares whole texts, so this must equal the window's question character for character.
const QString kSaveNamesQuestion = QStringLiteral("你已经修改了图像所有者名称，是否需要保存？");

// Searches all messages and not just the last, because a reload such as the rebuild can show
// others after the question.
bool Asked(const ScriptedDialogs& dialogs, const QString& text) {
    for (const auto& message : dialogs.Messages)
        if (message.Text == text) return true;
    return false;
}

// Gives an empty text when there was no message, so a check on it fails with a readable result
// instead of reading the end of an empty list.
QString LastMessage(const ScriptedDialogs& dialogs) {
    return dialogs.Messages.empty() ? QString() : dialogs.Messages.back().Text;
}

// Records the file hint the window shows while the rebuild's size message is open.
class HintWatchingDialogs : public ScriptedDialogs {
public:
    // Null until the test sets it, because the window can only be built once these dialogs exist.
    // Messages shown before that are answered but not recorded.
    const MainWindow* window = nullptr;
    QStringList hintsDuringMessages;
    MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons, MsgResult defaultButton) override {
        // Recorded before the base class answers, so it is the state the user sees while the
        // message is open. A bar separates the file hint from the first status text.
        if (window)
            hintsDuringMessages << window->fileHint() + QLatin1Char('|') + window->statusText(0);
        return ScriptedDialogs::MessageBox(owner, text, caption, icon, buttons, defaultButton);
    }
};

// Moves the pointer onto a control, as the user does: the control is entered and shows its hint.
void PointAt(QWidget* widget) {
    // Sets the real pointer position as well as sending the event, so code that asks where the
    // pointer is and code that waits for the event agree.
    QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
}

} // namespace

// Most checks here look at what the user is left with after a step: the recorded messages, the
// status texts and the state of the commands. Failures are provoked with real files and folders,
// not with replaced functions.
class MainWindowFeedbackTest : public QObject {
    Q_OBJECT
private slots:
    void editedNamesAreOfferedBeforeAReload_data() {
        QTest::addColumn<QString>("reload");
        QTest::addColumn<bool>("save");
        // Four ways to reload, each with the names saved and dropped, make eight rows.
        for (const char* reload : {"showAll", "rebuild", "changeFolder", "load"}) {
            QTest::newRow((std::string(reload) + ", saved").c_str()) << reload << true;
            QTest::newRow((std::string(reload) + ", dropped").c_str()) << reload << false;
        }
    }
    void editedNamesAreOfferedBeforeAReload() {
        QFETCH(QString, reload);
        QFETCH(bool, save);
        LoadedWindow loaded;
        loaded->selectRow(0);
        loaded.dialogs.Texts.push_back(QStringLiteral("孙权"));
        Act(*loaded, "renameAction")->trigger();
        QCOMPARE(RowName(*loaded, 0), QStringLiteral("孙权"));

        // The rebuild asks for its own confirmation first, so its Yes is queued ahead of the
        // answer about the names. In the other order, the dropped case would refuse the rebuild.
        if (reload == "rebuild") loaded.dialogs.Answers.push_back(MsgResult::Yes);
        // The folder chosen is the one already in use, so row 0 is the same entry after the reload
        // and its name can be compared.
        if (reload == "changeFolder")
            loaded.dialogs.Folders.push_back(QString::fromStdString(loaded.fixture.game.gameDir));
        loaded.dialogs.Answers.push_back(save ? MsgResult::Yes : MsgResult::No);
        const char* action = reload == "showAll"        ? "showAllAction"
                             : reload == "rebuild"      ? "rebuildAction"
                             : reload == "changeFolder" ? "changeGameFolderAction"
                                                        : "loadAction";
        Act(*loaded, action)->trigger();

        QVERIFY2(Asked(loaded.dialogs, kSaveNamesQuestion), "asked before the rows went");
        // The reload reads the stored names: the new name is there only if it was saved, otherwise
        // the old one comes back.
        QCOMPARE(RowName(*loaded, 0), save ? QStringLiteral("孙权") : QStringLiteral("曹操"));
        // No change is left pending in either case, whether the names were written or given up.
        QVERIFY(!loaded->game().NamesChanged());
    }

    void anUnusableContainerIsExplainedAndNothingOfTheOldGameStays_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("random bytes") << QByteArray("\x13\x77\xA0\x05 not a container at all")
                                      << QStringLiteral("不是头像资源文件");
        // The length 7 is given because the content holds zero bytes. Without it the array would
        // end at the first of them, after 5 bytes.
        QTest::newRow("LINK and a cut header")
            << QByteArray("LINK\x09\x00\x00", 7) << QStringLiteral("已损坏");
    }
    void anUnusableContainerIsExplainedAndNothingOfTheOldGameStays() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        LoadedWindow loaded;
        // The third status text must hold something first, or finding it empty later would not
        // show that it was cleared.
        QVERIFY(!loaded->statusText(2).isEmpty());
        const std::string broken = loaded.fixture.game.homeDir + "../broken/";
        fx::WriteFileBytes(broken + "resfiles_01.bin", Bytes(content.begin(), content.end()));
        loaded.dialogs.Folders.push_back(QString::fromStdString(broken));
        Act(*loaded, "changeGameFolderAction")->trigger();

        const QString message = LastMessage(loaded.dialogs);
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("resfiles_01.bin")), qPrintable(message));
        // The old game's rows, status texts and pictures must all be gone, so that nothing on
        // screen seems to belong to the folder that failed.
        QCOMPARE(loaded->game().RowCount(), 0);
        QVERIFY(loaded->statusText(1).isEmpty());
        QVERIFY(loaded->statusText(2).isEmpty());
        for (PortraitType type : PortraitTypes)
            QVERIFY(loaded->displayImage(type)->picture().Empty());
    }

    void aSwitchThatCannotBeWrittenIsReported() {
        LoadedWindow loaded;
        loaded->selectRow(0);
        QVERIFY(loaded->statusText(2).endsWith(QStringLiteral("(已开启)")));
        // The change cannot start its journal: nothing is written.
        std::filesystem::create_directories(JournalPath(loaded.fixture.game.gameDir));
        OpenMenu(MenuOf(*loaded, "listMenu"));
        Act(*loaded, "switchOnOffAction")->trigger();

        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        // Reads the bit from the game's files, while the next check reads the window. Both must
        // still say on, since the window may not show a change that was not written.
        QVERIFY(loaded.fixture.game.EnableBit(0));
        QVERIFY(loaded->statusText(2).endsWith(QStringLiteral("(已开启)")));
    }

    void aFailedReplaceLeavesNoBackupToRestore() {
        LoadedWindow loaded;
        loaded->selectRow(0); // entry 0: one of the game's own, four images, no backup yet
        // Makes sure that no old backup exists, or its presence after the failed replace would
        // prove nothing.
        QVERIFY(!std::filesystem::exists(BackupPath(loaded.fixture.game.homeDir, 0, 3)));
        // A folder now holds the journal's name, so the journal cannot be created as a file.
        std::filesystem::create_directories(JournalPath(loaded.fixture.game.gameDir));
        ReplaceAll(loaded, PatternPicture(360, 512, 4, 255));

        // The change cannot start (its journal's name is taken by a folder): the message names
        // the journal, not the Backup folder.
        QVERIFY2(LastMessage(loaded.dialogs).contains(QStringLiteral("visagist.journal")),
                 qPrintable(LastMessage(loaded.dialogs)));
        // All four types are checked, because a backup left behind for any one of them would let
        // restore offer a change that never took place.
        for (int type = 1; type <= 4; ++type)
            QVERIFY(!std::filesystem::exists(BackupPath(loaded.fixture.game.homeDir, 0, type)));
        QVERIFY(!Act(*loaded, "restoreAction")->isEnabled());
    }

    void restoreIsOfferedAsSoonAsAReplaceWroteABackup() {
        LoadedWindow loaded;
        loaded->selectRow(0);
        OpenMenu(MenuOf(*loaded, "editMenu")); // no backup yet: restore is off
        QVERIFY(!Act(*loaded, "restoreAction")->isEnabled());
        ReplaceAll(loaded, PatternPicture(360, 512, 5, 255));
        // No menu is opened between the replace and this check, so the replace itself must have
        // updated the command.
        QVERIFY2(Act(*loaded, "restoreAction")->isEnabled(), "Ctrl+R works without the menu");

        loaded->selectRow(1); // an extended entry: never backed up
        QVERIFY(!Act(*loaded, "restoreAction")->isEnabled());
        // Returning to entry 0 turns the command on again: its state follows the selected row and
        // not the last replace.
        loaded->selectRow(0);
        QVERIFY(Act(*loaded, "restoreAction")->isEnabled());
    }

    void theRebuildsOutcomeStaysUntilThePointerMovesOn() {
        StandardUiGame fixture;
        HintWatchingDialogs dialogs;
        std::unique_ptr<MainWindow> window = fixture.game.Window(dialogs);
        // Set only after the window exists; from here on each message records the hint and the
        // status text.
        dialogs.window = window.get();
        window->show();
        // The window must really be on screen before the pointer can be placed on one of its
        // controls.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Act(*window, "loadAction")->trigger();
        PortraitView* halfBody = window->displayImage(PortraitType::HalfBody);
        // Puts the pointer on the half-body before the rebuild, so that the same control can be
        // entered again afterwards.
        PointAt(halfBody);

        dialogs.Answers.push_back(MsgResult::Yes);
        Act(*window, "rebuildAction")->trigger();
        // Read after the rebuild has finished, so this is the size of the new container and not of
        // the old one.
        const QString newSize = QStringLiteral("( %1 字节 )")
                                    .arg(std::filesystem::file_size(fixture.game.containerPath));
        QVERIFY(!dialogs.hintsDuringMessages.isEmpty());
        QVERIFY2(dialogs.hintsDuringMessages.back().contains(newSize),
                 qPrintable(dialogs.hintsDuringMessages.back()));
        QVERIFY2(dialogs.hintsDuringMessages.back().endsWith(QStringLiteral("|处理完成。")),
                 qPrintable(dialogs.hintsDuringMessages.back()));

        // Closing the message enters the control under the pointer again: the outcome stays.
        PointAt(halfBody);
        QCOMPARE(window->statusText(0), QStringLiteral("处理完成。"));
        // Entering a different control counts as moving on, and that control's own hint replaces
        // the outcome.
        PointAt(window->displayImage(PortraitType::MediumHead));
        QCOMPARE(window->statusText(0),
                 window->displayImage(PortraitType::MediumHead)->statusTip());
    }

    void theSelectedRowIsInViewAfterAReloadAndFoundRowsSit25PixelsBelowTheHeader() {
        // Enough rows to scroll: 200 entries with a small head.
        std::set<int> all;
        // The entries run from 0 to 199 without a gap, so the row number equals the entry number,
        // and searching for 150 must select row 150.
        for (int entry = 0; entry < 200; ++entry)
            all.insert(entry);
        UiGame game(SparseSpec(200, {all, all, {}, {}}));
        ScriptedDialogs dialogs;
        std::unique_ptr<MainWindow> window = game.Window(dialogs);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Act(*window, "loadAction")->trigger();
        QTreeView* list = window->listView();

        dialogs.Texts.push_back(QStringLiteral("150"));
        Act(*window, "findAction")->trigger();
        QCOMPARE(window->selectedRow(), 150);
        // visualRect counts from the top of the viewport, which begins below the header, so 25 is
        // the distance between the header and the found row.
        QCOMPARE(list->visualRect(list->model()->index(150, 0)).top(), 25);

        Act(*window, "showAllAction")->trigger(); // a reload
        // Taken from the current index after the reload, because positions read before it may no
        // longer hold. The check needs the whole row inside the viewport, not just a part of it.
        const QRect selected = list->visualRect(list->currentIndex());
        QVERIFY(list->viewport()->rect().contains(selected));
    }
};

VISAGIST_UI_TEST(MainWindowFeedbackTest)
#include "MainWindowFeedback_test.moc"
