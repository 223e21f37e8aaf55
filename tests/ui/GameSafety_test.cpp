// Loading a game folder that an interrupted change or damage left behind: the window offers to
// roll the change back, and a check after loading warns in panel 0 with the details on request.
#include "UiFixture.h"
#include "UiTest.h"

#include "game/EntryChanges.h"
#include "game/Journal.h"
#include "support/ChildProcess.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

struct Files {
    Bytes container, table;
    bool operator==(const Files&) const = default;
};
Files Snapshot(const UiGame& game) {
    return {ReadBytes(game.containerPath), ReadBytes(game.tablePath)};
}

// Blanks entry 0 in a child killed at the first file-changing call that leaves a journal
// waiting and the container already changed. False when no such call was found.
bool LeaveAKilledBlank(const UiGame& game) {
    const Files before = Snapshot(game);
    for (int call = 1; call <= 64; ++call) {
        fx::WriteFileBytes(game.containerPath, before.container);
        fx::WriteFileBytes(game.tablePath, before.table);
        std::filesystem::remove(JournalPath(game.gameDir));
        const ChildEnd end = RunInChild([&] {
            KillAtCall(call);
            SetFileChangeHook(&CountCallTowardsKill);
            return BlankEntry(game.gameDir, 0).Ok() ? 0 : 1;
        });
        if (end.signal == 0) return false; // the blank finished before the chosen call
        if (InspectJournal(game.gameDir).State == JournalState::Pending &&
            ReadBytes(game.containerPath) != before.container)
            return true;
    }
    return false;
}

QLabel* StatusPanel(MainWindow& window, const QString& text) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

void Reload(LoadedWindow& loaded) {
    loaded.dialogs.Messages.clear();
    Act(*loaded, "loadAction")->trigger();
}

} // namespace

class GameSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void anInterruptedChangeIsOfferedForRollingBack_data() {
        QTest::addColumn<bool>("rollBack");
        QTest::newRow("rolled back") << true;
        QTest::newRow("left for later") << false;
    }
    void anInterruptedChangeIsOfferedForRollingBack() {
        QFETCH(bool, rollBack);
        LoadedWindow loaded;
        const UiGame& game = loaded.fixture.game;
        const Files before = Snapshot(game);
        QVERIFY2(LeaveAKilledBlank(game), "a killed blank leaves its journal");
        const Files killed = Snapshot(game);
        const int rows = loaded->game().RowCount();

        loaded.dialogs.Answers.push_back(rollBack ? MsgResult::Yes : MsgResult::No);
        Reload(loaded);
        const auto& question = loaded.dialogs.Messages.at(0);
        QCOMPARE(question.Caption, QStringLiteral("询问"));
        QVERIFY2(question.Text.contains(QStringLiteral("没有完成")), qPrintable(question.Text));
        if (rollBack) {
            QCOMPARE(int(loaded.dialogs.Messages.size()), 2);
            QVERIFY2(
                loaded.dialogs.Messages[1].Text.startsWith(QStringLiteral("未完成的修改已撤销")),
                qPrintable(loaded.dialogs.Messages[1].Text));
            QVERIFY(Snapshot(game) == before);
            QVERIFY(!std::filesystem::exists(JournalPath(game.gameDir)));
            QVERIFY2(!loaded->statusText(0).contains(QStringLiteral("检查发现")),
                     qPrintable(loaded->statusText(0)));
        } else {
            QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
            QVERIFY(Snapshot(game) == killed);
            QVERIFY(std::filesystem::exists(JournalPath(game.gameDir)));
            QVERIFY2(loaded->statusText(0).contains(QStringLiteral("资源文件检查发现")),
                     qPrintable(loaded->statusText(0)));
        }
        QCOMPARE(loaded->game().RowCount(), rows);
    }

    // Each kind of damage that still lets the list load: one warning in panel 0, the details
    // only when its link is followed, and nothing written.
    void aDamagedGameIsWarnedAbout_data() {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("detail"); // empty: the files are sound
        QTest::newRow("sound") << 0 << QString();
        QTest::newRow("container cut short") << 1 << QStringLiteral("超出了文件末尾");
        QTest::newRow("enable table cut short") << 2 << QStringLiteral("KAODATA.S12");
    }
    void aDamagedGameIsWarnedAbout() {
        QFETCH(int, damage);
        QFETCH(QString, detail);
        LoadedWindow loaded;
        const UiGame& game = loaded.fixture.game;
        if (damage == 1) {
            // The last image of the last set loses its end.
            Bytes file = ReadBytes(game.containerPath);
            file.resize(file.size() - 5000);
            fx::WriteFileBytes(game.containerPath, file);
        } else if (damage == 2) {
            fx::WriteFileBytes(game.tablePath, Bytes(10, 0xFF));
        }
        const Files damaged = Snapshot(game);
        Reload(loaded);

        QVERIFY(loaded.dialogs.Messages.empty()); // no message until asked
        QVERIFY(Snapshot(game) == damaged);
        const QString warning = loaded->statusText(0);
        if (detail.isEmpty()) {
            QVERIFY2(!warning.contains(QStringLiteral("检查发现")), qPrintable(warning));
            return;
        }
        QVERIFY2(warning.startsWith(QStringLiteral("资源文件检查发现 ")), qPrintable(warning));
        QLabel* panel = StatusPanel(*loaded, warning);
        QVERIFY(panel);
        emit panel->linkActivated(QStringLiteral("details"));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        const auto& details = loaded.dialogs.Messages[0];
        QCOMPARE(details.Caption, QStringLiteral("警告"));
        QVERIFY2(details.Text.contains(detail), qPrintable(details.Text));
        QVERIFY2(details.Text.contains(QString::fromStdString(game.containerPath)),
                 qPrintable(details.Text));
    }
};

VISAGIST_UI_TEST(GameSafetyTest)
#include "GameSafety_test.moc"
