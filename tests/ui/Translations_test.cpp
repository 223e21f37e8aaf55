// The windows' language: chosen by the setting Language, else by the desktop's; the windows in
// English through the program's translation; Qt's own texts of the standard dialogs in the same
// language; the choice made in the Options menu, for the next start.
#include "UiFixture.h"
#include "UiTest.h"

#include "ui/AboutDialog.h"
#include "ui/MakerWindow.h"
#include "ui/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

namespace {

const QString EnglishTranslation = QStringLiteral(VISAGIST_ENGLISH_TRANSLATION);

// The windows speak English while it lives, Chinese again after.
struct EnglishWindows {
    TranslationsInstalled installed =
        InstallTranslations(*qApp, UiLanguage::English, EnglishTranslation);
    ~EnglishWindows() { RemoveTranslations(*qApp); }
};

bool HoldsChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return han.match(text).hasMatch();
}

// The captions that stay as they are in every language, so that a reader of either finds them.
bool KeptInEveryLanguage(const QString& text) {
    return text == QStringLiteral("语言 / Language") || text == QStringLiteral("中文(&C)");
}

// Every text a user reads on the window and its children (titles, captions, hints, tooltips,
// labels, buttons, group titles, tabs, list headers) that still holds Chinese, as
// "objectName: text".
QStringList ChineseLeftIn(const QWidget& window) {
    QStringList found;
    const auto check = [&](const QObject* owner, const QString& text) {
        if (HoldsChinese(text) && !KeptInEveryLanguage(text))
            found << owner->objectName() + QStringLiteral(": ") + text;
    };
    QList<const QObject*> objects{&window};
    for (const QObject* child : window.findChildren<QObject*>())
        objects << child;
    for (const QObject* object : objects) {
        if (const auto* action = qobject_cast<const QAction*>(object)) {
            check(action, action->text());
            check(action, action->statusTip());
            check(action, action->toolTip());
        }
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (!widget) continue;
        check(widget, widget->windowTitle());
        check(widget, widget->statusTip());
        check(widget, widget->toolTip());
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) check(menu, menu->title());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) check(label, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            check(button, button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            check(group, group->title());
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int tab = 0; tab < tabs->count(); ++tab)
                check(tabs, tabs->tabText(tab));
    }
    return found;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void languageFollowsTheSettingThenTheDesktop() {
        struct Case {
            const char* setting;
            QLocale desktop;
            UiLanguage expected;
        };
        const QLocale china(QLocale::Chinese, QLocale::China);
        const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale germany(QLocale::German, QLocale::Germany);
        const Case cases[] = {
            {"", china, UiLanguage::Chinese},
            {"", taiwan, UiLanguage::Chinese},
            {"", us, UiLanguage::English},
            {"", germany, UiLanguage::English},
            {"", QLocale::c(), UiLanguage::English}, // LANG=C, as on a build machine
            {"en", china, UiLanguage::English},
            {"zh_CN", us, UiLanguage::Chinese},
            {" ZH-cn ", germany, UiLanguage::Chinese},
            {"EN", china, UiLanguage::English},
            {"fr", china, UiLanguage::Chinese}, // a language the program lacks: the desktop's
            {"fr", us, UiLanguage::English},
        };
        for (const Case& c : cases)
            QVERIFY2(ChooseLanguage(QString::fromUtf8(c.setting), c.desktop) == c.expected,
                     qPrintable(QStringLiteral("%1 on %2").arg(c.setting, c.desktop.name())));
        for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English})
            QVERIFY(LanguageOfSetting(LanguageSettingValue(language)) == language);
    }

    void standardButtonsFollowTheLanguage() {
        const auto cancelCaption = [] {
            QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
            return buttons.button(QDialogButtonBox::Cancel)->text();
        };
        {
            EnglishWindows english;
            QVERIFY(english.installed.Program);
            QCOMPARE(CurrentLanguage(), UiLanguage::English);
            QVERIFY2(cancelCaption().contains(QStringLiteral("Cancel")),
                     qPrintable(cancelCaption()));
        }
        const QString chineseQt =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        if (!QFile::exists(chineseQt)) QSKIP("Qt's Chinese translations are not installed");
        QVERIFY(InstallTranslations(*qApp, UiLanguage::Chinese, EnglishTranslation).Qt);
        QCOMPARE(CurrentLanguage(), UiLanguage::Chinese);
        const QString cancel = cancelCaption();
        // The other window tests see the program's own texts only.
        RemoveTranslations(*qApp);
        QVERIFY2(cancel.contains(QStringLiteral("取消")), qPrintable(cancel));
        QVERIFY2(!cancelCaption().contains(QStringLiteral("取消")), "Qt's translation removed");
    }

    void menusAndHintsInEnglish() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        EnglishWindows english;
        const auto window = fixture.game.Window(dialogs);
        QCOMPARE(MenuOf(*window, "fileMenu")->title(), QStringLiteral("&File"));
        QCOMPARE(Act(*window, "loadAction")->text(), QStringLiteral("&Open Game Files"));
        QCOMPARE(Act(*window, "rebuildAction")->statusTip(),
                 QStringLiteral("Rebuilds the portrait container."));
        QCOMPARE(Act(*window, "exportPngAction")->text(), QStringLiteral("PNG file"));
        MakerWindow maker(window->game(), dialogs);
        for (const QWidget* shown :
             {static_cast<const QWidget*>(window.get()), static_cast<const QWidget*>(&maker)}) {
            QStringList menuTexts;
            for (const QMenu* menu : shown->findChildren<QMenu*>())
                menuTexts << ChineseLeftIn(*menu);
            QVERIFY2(menuTexts.isEmpty(), qPrintable(menuTexts.join(QLatin1Char('\n'))));
        }
    }

    void helpInTheWindowsLanguage() {
        QTemporaryDir folder;
        const std::string programDir = folder.path().toStdString() + "/";
        for (const char* name : {"visagist.Txt", "visagist-en.Txt"})
            fx::WriteFileBytes(programDir + name, Bytes{'x'});
        ScriptedDialogs dialogs;
        {
            EnglishWindows english;
            AboutDialog(nullptr, dialogs, "", programDir).helpButton->click();
        }
        AboutDialog(nullptr, dialogs, "", programDir).helpButton->click();
        const QString folderPath = QString::fromStdString(programDir);
        QCOMPARE(dialogs.Opened, (std::vector<QString>{folderPath + "visagist-en.Txt",
                                                       folderPath + "visagist.Txt"}));
    }

    // The language is kept for the next start; the window keeps its language until then.
    void languageMenuStoresTheChoice() {
        LoadedWindow window;
        const std::string& ini = window.fixture.game.iniPath;
        struct Case {
            const char* action;
            const char* stored;
        };
        const Case cases[] = {{"englishLanguageAction", "en"},
                              {"chineseLanguageAction", "zh_CN"},
                              {"systemLanguageAction", ""}};
        for (const Case& c : cases) {
            Act(*window, c.action)->trigger();
            QCOMPARE(ReadSetting(ini, settings::Language), std::string(c.stored));
            OpenMenu(MenuOf(*window, "optionsMenu"));
            QVERIFY2(Act(*window, c.action)->isChecked(), c.action);
            QVERIFY(Act(*window, c.action)->statusTip().contains(QStringLiteral("下次启动时生效")));
        }
        QCOMPARE(MenuOf(*window, "fileMenu")->title(), QStringLiteral("文件(&F)"));
        QVERIFY(window.dialogs.Messages.empty());
    }
};

VISAGIST_UI_TEST(TranslationsTest)
#include "Translations_test.moc"
