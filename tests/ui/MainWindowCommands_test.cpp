// Finding rows, and the name's font and colour.
#include "UiFixture.h"
#include "UiTest.h"

#include "text/NameOverlay.h"
#include "ui/PortraitListModel.h"

#include <QAction>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

// Each test loads the standard game into a new window, queues the user's answers and triggers the
// menu actions. The outcome is read from the window, the recorded dialogs and the ini file.
class MainWindowCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows: 0 曹操, 1 "1", 3 AB, 1200 新武将1, 1201 新武将2.
    void find_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found"); // -1: not found
        // The text is an entry number but the result is a row: entry 3 stands in row 2, because
        // the game has no entry 2.
        QTest::newRow("a number") << 0 << "3" << 2;
        QTest::newRow("leading zeros") << 0 << "0003" << 2;
        QTest::newRow("a number matches a whole name") << 0 << "1" << 1;
        QTest::newRow("part of a name") << 0 << "新武将" << 3;
        QTest::newRow("wraps from the last row") << 4 << "曹" << 0;
        // The search begins after the selected row and goes round to it last, so the only match is
        // the row it started from.
        QTest::newRow("a lone match is found again") << 2 << "AB" << 2;
        QTest::newRow("letter case counts") << 0 << "ab" << -1;
        // 20 occurs inside 1200 and 1201, but a number has to match as a whole.
        QTest::newRow("a number is not a part") << 0 << "20" << -1;
    }
    void find() {
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(int, found);
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        // The search starts from the selection, so the row is chosen before the action is
        // triggered.
        window->selectRow(selected);
        dialogs.Texts.push_back(text);
        Act(*window, "findAction")->trigger();
        QCOMPARE(dialogs.Queries.back().Caption, QStringLiteral("Visagist"));
        QCOMPARE(dialogs.Queries.back().Prompt, QStringLiteral("请输入图像的编号或所有者姓名："));
        // The text is kept even when nothing matches.
        QCOMPARE(window->searchText(), text);
        if (found < 0) {
            QCOMPARE(dialogs.Messages.back().Text, QStringLiteral("未找到指定项目。"));
            QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("提示"));
            // A failed search leaves the selection where it was and turns off the command for the
            // next match.
            QCOMPARE(window->selectedRow(), selected);
            QVERIFY(!Act(*window, "findNextAction")->isEnabled());
        } else {
            QVERIFY(dialogs.Messages.empty());
            QCOMPARE(window->selectedRow(), found);
            QVERIFY(Act(*window, "findNextAction")->isEnabled());
        }
    }

    void findNextGoesOnAndKeepsTheText() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        dialogs.Texts.push_back(QStringLiteral("新武将"));
        Act(*window, "findAction")->trigger();
        QCOMPARE(window->selectedRow(), 3);
        Act(*window, "findNextAction")->trigger();
        QCOMPARE(window->selectedRow(), 4);
        // Rows 3 and 4 are the only matches, so the step after row 4 wraps round to row 3.
        Act(*window, "findNextAction")->trigger();
        QCOMPARE(window->selectedRow(), 3);
        dialogs.Texts.push_back(std::nullopt); // cancelled: the text stays
        Act(*window, "findAction")->trigger();
        // The query was offered the last text as its starting value, and cancelling it changes
        // nothing.
        QCOMPARE(dialogs.Queries.back().Value, QStringLiteral("新武将"));
        QCOMPARE(window->searchText(), QStringLiteral("新武将"));
    }

    void nameFontAndColourAreStored() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        dialogs.Fonts.push_back(FontChoice{QStringLiteral("微软雅黑"), 11, QColor(1, 2, 3)});
        Act(*window, "nameFontAction")->trigger();
        QCOMPARE(dialogs.FontRequests.back().Family, QStringLiteral("宋体"));
        QCOMPARE(dialogs.FontRequests.back().PointSize, 18);
        QCOMPARE(dialogs.FontRequests.back().Color, QColor(255, 255, 225));
        // Reads the style from the ini file and not from the window, which shows that the choice
        // was really stored.
        const NameStyle style = ReadNameStyle(window->game().IniPath);
        QCOMPARE(style.FontName, QStringLiteral("微软雅黑"));
        QCOMPARE(style.FontSize, 11);
        QCOMPARE(style.Main, MakeRgb(1, 2, 3));

        dialogs.Colors.push_back(QColor(200, 100, 50));
        Act(*window, "nameColourAction")->trigger();
        // The colour request starts from the colour chosen with the font, so both commands work on
        // the same stored main colour.
        QCOMPARE(dialogs.ColorRequests.back(), QColor(1, 2, 3));
        QCOMPARE(IniReadInteger(window->game().IniPath, "Option", "FontColor1", 0),
                 std::int32_t(MakeRgb(200, 100, 50)));
    }
};

VISAGIST_UI_TEST(MainWindowCommandsTest)
#include "MainWindowCommands_test.moc"
