// The file hint in the first status panel: whole when it fits, else the path loses its middle
// and the file's size stays in view, with the whole hint in the panel's tooltip.
#include "UiFixture.h"
#include "UiTest.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

// The status panel that holds the given text, whole or shortened.
QLabel* PanelHolding(const MainWindow& window, const QString& text) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->property("wholeText").toString() == text) return label;
    return nullptr;
}

} // namespace

class StatusHintTest : public QObject {
    Q_OBJECT
private slots:
    void fileHintFitsThePanel() {
        struct Case {
            const char* name;
            int depth; // folders between the fixture's game folder and the game's copy
        };
        const Case cases[] = {{"short path shown whole", 0}, {"deep path shortened", 12}};
        for (const Case& c : cases) {
            LoadedWindow window;
            std::string gameDir = window.fixture.game.gameDir;
            if (c.depth > 0) {
                std::string deep = window.fixture.game.homeDir;
                for (int level = 0; level < c.depth; ++level)
                    deep += "drive_c_Program_Files_folder_" + std::to_string(level) + "/";
                std::filesystem::create_directories(deep);
                std::filesystem::copy(gameDir, deep, std::filesystem::copy_options::recursive);
                QVERIFY(WriteSetting(window.fixture.game.iniPath, settings::GameFolder, deep).Ok());
                Act(*window, "loadAction")->trigger();
                gameDir = deep;
            }
            const QString size =
                QStringLiteral(" ( %1 字节 )").arg(window.fixture.game.layout.fileSize);
            const QString hint =
                QStringLiteral("文件：%1resfiles_01.bin").arg(QString::fromStdString(gameDir)) +
                size;
            QCOMPARE(window->fileHint(), hint);
            QCOMPARE(window->statusText(0), hint);
            QLabel* panel = PanelHolding(*window, hint);
            QVERIFY2(panel, c.name);
            const QString shown = panel->text();
            QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= panel->maximumWidth(),
                     c.name);
            if (c.depth == 0) {
                QCOMPARE(shown, hint);
                QVERIFY2(panel->toolTip().isEmpty(), c.name);
            } else {
                QVERIFY2(shown != hint, c.name);
                QVERIFY2(shown.startsWith(QStringLiteral("文件：")), c.name);
                QVERIFY2(shown.endsWith(QStringLiteral("resfiles_01.bin") + size), c.name);
                QVERIFY2(shown.contains(QChar(0x2026)), c.name);
                QCOMPARE(panel->toolTip(), hint);
            }
            QCOMPARE(window.dialogs.Unscripted, 0);
        }
    }

    // A disabled item shows its own hint while the pointer is on it.
    void aDisabledItemShowsItsHint() {
        LoadedWindow window;
        QAction* replace = Act(*window, "replaceAction");
        QVERIFY(!replace->isEnabled());
        QVERIFY(!replace->statusTip().isEmpty());
        QMenu* menu = nullptr;
        for (QObject* shownIn : replace->associatedObjects())
            if (auto* found = qobject_cast<QMenu*>(shownIn)) menu = found;
        QVERIFY(menu);
        menu->popup(QPoint(0, 0));
        const QPoint at = menu->actionGeometry(replace).center();
        QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
        QCOMPARE(window->statusText(0), replace->statusTip());
        menu->hide();
    }

    // A hint that names the container names it as the game folder holds it.
    void theLoadHintNamesTheContainer() {
        LoadedWindow window;
        QVERIFY(
            Act(*window, "loadAction")->statusTip().contains(QStringLiteral("resfiles_01.bin")));
    }
};

VISAGIST_UI_TEST(StatusHintTest)
#include "StatusHint_test.moc"
