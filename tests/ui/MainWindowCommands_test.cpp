// Finding rows, and the name's font and colour.
#include "UiFixture.h"
#include "UiTest.h"

#include "text/NameOverlay.h"
#include "ui/PortraitListModel.h"

#include <QAction>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

class MainWindowCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows: 0 曹操, 1 "1", 3 AB, 1200 新武将1, 1201 新武将2.
    void find_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found"); // -1: not found
        QTest::newRow("a number") << 0 << "3" << 2;
        QTest::newRow("leading zeros") << 0 << "0003" << 2;
        QTest::newRow("a number matches a whole name") << 0 << "1" << 1;
        QTest::newRow("part of a name") << 0 << "新武将" << 3;
        QTest::newRow("wraps from the last row") << 4 << "曹" << 0;
        QTest::newRow("a lone match is found again") << 2 << "AB" << 2;
        QTest::newRow("letter case counts") << 0 << "ab" << -1;
        QTest::newRow("a number is not a part") << 0 << "20" << -1;
    }
    void find() {
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(int, found);
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        window->N2Click();
        window->SelectRow(selected);
        dialogs.Texts.push_back(text);
        window->S1Click();
        QCOMPARE(dialogs.Queries.back().Caption, QStringLiteral("Visagist"));
        QCOMPARE(dialogs.Queries.back().Prompt, QStringLiteral("请输入图像的编号或所有者姓名："));
        QCOMPARE(window->SearchText, text);
        if (found < 0) {
            QCOMPARE(dialogs.Messages.back().Text, QStringLiteral("未找到指定项目。"));
            QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("提示"));
            QCOMPARE(window->SelectedRow(), selected);
            QVERIFY(!window->R1->isEnabled());
        } else {
            QVERIFY(dialogs.Messages.empty());
            QCOMPARE(window->SelectedRow(), found);
            QVERIFY(window->R1->isEnabled());
        }
    }

    void findNextGoesOnAndKeepsTheText() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        window->N2Click();
        dialogs.Texts.push_back(QStringLiteral("新武将"));
        window->S1Click();
        QCOMPARE(window->SelectedRow(), 3);
        window->R1->trigger();
        QCOMPARE(window->SelectedRow(), 4);
        window->R1->trigger();
        QCOMPARE(window->SelectedRow(), 3);
        dialogs.Texts.push_back(std::nullopt); // cancelled: the text stays
        window->S1Click();
        QCOMPARE(dialogs.Queries.back().Value, QStringLiteral("新武将"));
        QCOMPARE(window->SearchText, QStringLiteral("新武将"));
    }

    void nameFontAndColourAreStored() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        window->N2Click();
        dialogs.Fonts.push_back(FontChoice{QStringLiteral("微软雅黑"), 11, QColor(1, 2, 3)});
        window->F2Click();
        QCOMPARE(dialogs.FontRequests.back().Family, QStringLiteral("宋体"));
        QCOMPARE(dialogs.FontRequests.back().PointSize, 18);
        QCOMPARE(dialogs.FontRequests.back().Color, QColor(255, 255, 225));
        const NameStyle style = ReadNameStyle(window->IniPath);
        QCOMPARE(style.FontName, QStringLiteral("微软雅黑"));
        QCOMPARE(style.FontSize, 11);
        QCOMPARE(style.Main, MakeRgb(1, 2, 3));

        dialogs.Colors.push_back(QColor(200, 100, 50));
        window->C2Click();
        QCOMPARE(dialogs.ColorRequests.back(), QColor(1, 2, 3));
        QCOMPARE(IniReadInteger(window->IniPath, "Option", "FontColor1", 0),
                 std::int32_t(MakeRgb(200, 100, 50)));
    }
};

VISAGIST_UI_TEST(MainWindowCommandsTest)
#include "MainWindowCommands_test.moc"
