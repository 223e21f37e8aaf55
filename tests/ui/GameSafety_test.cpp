// Loading a game folder that an interrupted change or damage left behind: the window rolls the
// change back before it reads, and a check after loading warns in panel 0 with the details on
// request.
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
    // The load rolls an interrupted change back without asking and says so once in panel 0;
    // a journal that cannot be rolled back opens the game read-only with a warning there.
    void anInterruptedChangeIsRolledBackBeforeTheLoadReads_data() {
        QTest::addColumn<bool>("fits");
        QTest::newRow("rolled back") << true;
        QTest::newRow("journal does not fit: read-only") << false;
    }
    void anInterruptedChangeIsRolledBackBeforeTheLoadReads() {
        QFETCH(bool, fits);
        LoadedWindow loaded;
        const UiGame& game = loaded.fixture.game;
        const Files before = Snapshot(game);
        QVERIFY2(LeaveAKilledBlank(game), "a killed blank leaves its journal");
        if (!fits) {
            // The container changed after the crash in a range the journal recorded.
            Files changed = Snapshot(game);
            const std::size_t common = std::min(changed.container.size(), before.container.size());
            for (std::size_t i = 0; i < common; ++i)
                if (changed.container[i] != before.container[i]) changed.container[i] ^= 0x5A;
            fx::WriteFileBytes(game.containerPath, changed.container);
        }
        const Files killed = Snapshot(game);
        const int rows = loaded->game().RowCount();

        Reload(loaded);
        QVERIFY(loaded.dialogs.Messages.empty()); // nothing is asked
        const QString status = loaded->statusText(0);
        if (fits) {
            QVERIFY(Snapshot(game) == before);
            QVERIFY(!std::filesystem::exists(JournalPath(game.gameDir)));
            QCOMPARE(status, QStringLiteral("上次中断的修改已撤销"));
        } else {
            QVERIFY(Snapshot(game) == killed);
            QVERIFY(std::filesystem::exists(JournalPath(game.gameDir)));
            QVERIFY2(status.contains(QStringLiteral("只读")), qPrintable(status));
            for (const char* name : {"replaceAction", "restoreAction", "importAllAction",
                                     "rebuildAction", "deleteAction", "swapToAction"})
                QVERIFY2(!Act(*loaded, name)->isEnabled(), name);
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
