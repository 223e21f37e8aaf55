// The windows' language: chosen by the setting Language, else by the desktop's; the windows in
// English through the program's translation; Qt's own texts of the standard dialogs in the same
// language; the choice made in the Options menu, for the next start.
#include "UiFixture.h"
#include "UiTest.h"

#include "ui/AboutDialog.h"
#include "ui/ExportDialog.h"
#include "ui/FolderPicker.h"
#include "ui/HistoryDialog.h"
#include "ui/ImportDialog.h"
#include "ui/MakerWindow.h"
#include "ui/MaskPreview.h"
#include "ui/QtDialogService.h"
#include "ui/QueryTextDialog.h"
#include "ui/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Switches the language of the running application, builds the program's windows and reads back
// the texts they show. Translators belong to the application and not to a window, so
// EnglishWindows installs them for one scope and is created before the windows under test.
// ChineseLeftIn walks through a window's objects and lists the texts that still hold Chinese; the
// tests expect that list to be empty. With no translator installed the windows are Chinese, which
// the later tests rely on.
const QString EnglishTranslation = QStringLiteral(VISAGIST_ENGLISH_TRANSLATION);

// The windows speak English while it lives, Chinese again after.
struct EnglishWindows {
    // Tells separately whether the program's own translation and Qt's were installed.
    TranslationsInstalled installed =
        InstallTranslations(*qApp, UiLanguage::English, EnglishTranslation);
    // Runs on an early return from a failed check as well, so that the next test does not start in
    // English.
    ~EnglishWindows() { RemoveTranslations(*qApp); }
};

// One matching character is enough. The first range takes in Chinese punctuation as well as the
// characters, the second the full-width forms, so a text such as "File：" is found by its
// full-width colon alone.
bool HoldsChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return han.match(text).hasMatch();
}

// The captions that stay as they are in every language, so that a reader of either finds them.
bool KeptInEveryLanguage(const QString& text) {
    // A menu text "中文(&C)" and its tooltip "中文(C)" thus compare as the same caption.
    const QString shown = QString(text).remove(QLatin1Char('&')); // tooltips go without the '&'
    return shown == QStringLiteral("语言 / Language") || shown == QStringLiteral("中文(C)");
}

// Every text a user reads on the window and its children (titles, captions, hints, tooltips,
// labels, buttons, group titles, tabs, list headers, choices, the rows of tree lists, text
// boxes) that still holds Chinese, as "class objectName: text". The rows of the portrait lists hold
// owner names, which are the game's: they are not looked at.
QStringList ChineseLeftIn(const QWidget& window) {
    QStringList found;
    const auto check = [&](const QObject* owner, const QString& text) {
        if (HoldsChinese(text) && !KeptInEveryLanguage(text))
            found << QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char(' ') +
                         owner->objectName() + QStringLiteral(": ") + text;
    };
    // findChildren searches all levels below the window but leaves out the window itself, so that
    // is put in first.
    QList<const QObject*> objects{&window};
    for (const QObject* child : window.findChildren<QObject*>())
        objects << child;
    for (const QObject* object : objects) {
        // Actions are objects but not widgets, so they have to be looked at before the cast below
        // skips all that is no widget.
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
        // The checks from here on are separate ifs, so a widget is asked for its general texts and
        // then for those its own class adds.
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) check(menu, menu->title());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) check(label, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            check(button, button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            check(group, group->title());
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int tab = 0; tab < tabs->count(); ++tab)
                check(tabs, tabs->tabText(tab));
        // The captions belong to the model behind the header, so a header without one has nothing
        // to read.
        if (const auto* header = qobject_cast<const QHeaderView*>(widget);
            header && header->model())
            for (int section = 0; section < header->count(); ++section)
                check(header, header->model()
                                  ->headerData(section, header->orientation(), Qt::DisplayRole)
                                  .toString());
        // Reads every choice, not only the one that is selected and in view.
        if (const auto* choice = qobject_cast<const QComboBox*>(widget))
            for (int item = 0; item < choice->count(); ++item)
                check(choice, choice->itemText(item));
        // Only the top-level rows are read, each with the text and tooltip of every column.
        if (const auto* tree = qobject_cast<const QTreeWidget*>(widget))
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                for (int column = 0; column < tree->columnCount(); ++column) {
                    check(tree, tree->topLevelItem(row)->text(column));
                    check(tree, tree->topLevelItem(row)->toolTip(column));
                }
        if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget))
            check(box, box->toPlainText());
    }
    return found;
}

} // namespace

// The tests share one application object, so each has to leave it without translators: a test that
// creates no EnglishWindows expects Chinese windows.
class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // Goes through a table of setting, desktop and expected language. A known setting wins
    // whatever the desktop is, with spaces, case and the kind of dash ignored: " ZH-cn " on a
    // German desktop gives Chinese. An empty or unknown setting leaves the choice to the desktop,
    // where Chinese in either script gives Chinese and the others listed give English.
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
        // The value written for a language must be read back as that same language, or a choice
        // made in the menu would be lost at the next start.
        for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English})
            QVERIFY(LanguageOfSetting(LanguageSettingValue(language)) == language);
    }

    // Tries three states in turn: English, Chinese, and no translation at all. The block around
    // the first ends its EnglishWindows before the second is installed.
    void standardButtonsFollowTheLanguage() {
        // Builds a new button box at each call, so the caption comes from the translators
        // installed at that moment.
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
        // Comes after the English part, so that part is tested even where Qt's Chinese file is
        // absent.
        if (!QFile::exists(chineseQt)) QSKIP("Qt's Chinese translations are not installed");
        QVERIFY(InstallTranslations(*qApp, UiLanguage::Chinese, EnglishTranslation).Qt);
        QCOMPARE(CurrentLanguage(), UiLanguage::Chinese);
        // Kept in a variable so that the translators can be removed before the checks; a failed
        // check would otherwise leave them installed.
        const QString cancel = cancelCaption();
        // The other window tests see the program's own texts only.
        RemoveTranslations(*qApp);
        QVERIFY2(cancel.contains(QStringLiteral("取消")), qPrintable(cancel));
        // Calls the lambda again: a box built after the removal must no longer be Chinese.
        QVERIFY2(!cancelCaption().contains(QStringLiteral("取消")), "Qt's translation removed");
    }

    void menusAndHintsInEnglish() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        // Stands before the window, so that the window is built in English and destroyed before
        // the translation is removed.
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
            // Each menu is passed on its own, so its title, hints and own actions are read without
            // the rest of the window.
            for (const QMenu* menu : shown->findChildren<QMenu*>())
                menuTexts << ChineseLeftIn(*menu);
            QVERIFY2(menuTexts.isEmpty(), qPrintable(menuTexts.join(QLatin1Char('\n'))));
        }
    }

    // Every window of the program, opened in English with a change made and undone, its menus
    // opened: not one text of ours is left in Chinese, nor in the messages they gave.
    void everyWindowSpeaksEnglish() {
        EnglishWindows english;
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        // Each swap asks for a number and takes one text from the queue. The first swaps the
        // selected entry with 3, which becomes the selected one; the second swaps 3 with 1200.
        // Undoing the second leaves one step to undo and one to redo.
        for (const char* other : {"3", "1200"}) { // each swap selects the other entry
            loaded.dialogs.Texts.push_back(QString::fromLatin1(other));
            Act(window, "swapToAction")->trigger();
        }
        Act(window, "undoAction")->trigger(); // both captions name a step
        // Opened before the texts are read, so that captions set on opening are the ones looked
        // at.
        for (QMenu* menu : window.findChildren<QMenu*>())
            OpenMenu(menu);
        // Entry 3 took part in both swaps, so its number has to appear in the undo caption and in
        // the redo caption alike.
        for (const char* name : {"undoAction", "redoAction"})
            QVERIFY2(Act(window, name)->text().contains(QStringLiteral("0003")),
                     qPrintable(Act(window, name)->text()));
        QStringList found = ChineseLeftIn(window);

        MakerWindow maker(window.game(), loaded.dialogs);
        // Sends only the signal that goes out before a menu is shown, so whatever listens to it
        // updates the texts without a menu on the screen.
        for (QMenu* menu : maker.findChildren<QMenu*>())
            emit menu->aboutToShow();
        found << ChineseLeftIn(maker);
        // The temporary dialog lives until the end of the statement, long enough for its texts to
        // be copied into found.
        found << ChineseLeftIn(ExportDialog(window.game(), loaded.dialogs, &window));
        {
            // An import of a file that is no picture: its row says why, and so does the summary.
            fx::WriteFileBytes(loaded.faces + "0001_1.bmp", Bytes{'x'});
            ImportDialog import(window.game(), loaded.dialogs, &window);
            // Queued before the click, because the folder button asks for the folder at once. The
            // steps build on each other: choose the folder, search it, check what was found,
            // start.
            loaded.dialogs.Folders.push_back(QString::fromStdString(loaded.faces));
            Control<QPushButton>(import, "folderButton")->click();
            Control<QPushButton>(import, "searchButton")->click();
            Control<QAction>(import, "checkAllAction")->trigger();
            Control<QPushButton>(import, "startButton")->click();
            // Makes sure that the import did fail, since otherwise the texts for a failure would
            // not be among those read below.
            QCOMPARE(import.lastResult().Failed, 1);
            found << ChineseLeftIn(import);
        }
        found << ChineseLeftIn(HistoryDialog(&window, game.gameDir));
        found << ChineseLeftIn(MaskPreview(&window, "", game.iniPath));
        found << ChineseLeftIn(QueryTextDialog(&window, QStringLiteral("Find"),
                                               QStringLiteral("Number or name:"), QString()));
        // Not the game folder: the picker says why.
        found << ChineseLeftIn(FolderPicker(&window, QStringLiteral("Game folder"),
                                            QString::fromStdString(game.homeDir),
                                            WhyNotGameFolder));
        AboutDialog about(&window, loaded.dialogs, game.gameDir + "San12.exe", game.homeDir);
        found << ChineseLeftIn(about);
        // The dialog is read once as opened and again with its second tab chosen, so that texts
        // filled in by the change are looked at too.
        about.tabs->setCurrentIndex(1);
        // The game's own product name is the game's.
        about.details->setPlainText(
            about.details->toPlainText().remove(QStringLiteral("三国志12")));
        found << ChineseLeftIn(about);

        // The dialogs recorded every message since the window was loaded, so those of the swaps
        // and of the import are covered here together.
        for (const ScriptedDialogs::Message& message : loaded.dialogs.Messages)
            if (HoldsChinese(message.Text + message.Caption))
                found << QStringLiteral("message: ") + message.Caption + QStringLiteral(": ") +
                             message.Text;
        // A single check at the end, so that a failure lists all the texts still in Chinese and
        // not just the first.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The messages in English: one of the window's own, and the reason a picture gave nothing,
    // the path kept as it is.
    void messagesInEnglish() {
        EnglishWindows english;
        LoadedWindow loaded;
        // No portrait's owner has this name, so the search ends in the message that nothing was
        // found.
        loaded.dialogs.Texts.push_back(QStringLiteral("nobody"));
        Act(*loaded, "findAction")->trigger();
        QCOMPARE(loaded.dialogs.Queries.back().Prompt,
                 QStringLiteral("Enter the portrait's number or its owner's name:"));
        const std::string broken = loaded.faces + "broken.png";
        fx::WriteFileBytes(broken, Bytes{'x'});
        // A file of one byte cannot be a picture, so placing it on the half-body image gives the
        // error message compared below.
        loaded.Place(loaded->displayImage(PortraitType::HalfBody), broken);
        const auto& messages = loaded.dialogs.Messages;
        // The exact number guards the two indexes below and shows that no further message came up.
        QCOMPARE(messages.size(), std::size_t(2));
        QCOMPARE(messages[0].Caption, QStringLiteral("Information"));
        QCOMPARE(messages[0].Text, QStringLiteral("Nothing was found."));
        QCOMPARE(messages[1].Caption, QStringLiteral("Error"));
        QCOMPARE(messages[1].Text, QStringLiteral("Cannot read the picture files:\n%1 (not a "
                                                  "picture file, or the picture data is damaged)")
                                       .arg(QString::fromStdString(broken)));
    }

    // The program's own message box, as the user sees it: caption and buttons in English.
    void messageBoxInEnglish() {
        EnglishWindows english;
        QtDialogService dialogs;
        QStringList seen;
        // Queued before Ask, which does not return until the box is closed. The timer fires inside
        // the box's own event loop, reads the texts and closes the box.
        QTimer::singleShot(0, [&] {
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(shown); box && box->isVisible()) {
                    seen << box->windowTitle();
                    for (const QAbstractButton* button : box->buttons())
                        seen << button->text();
                    // The escape button stands for No here, so Ask returns false, which the check
                    // below expects.
                    box->escapeButton()->click();
                }
        });
        QVERIFY(!dialogs.Ask(nullptr, QStringLiteral("Go on?")));
        // The order of the buttons depends on the platform's style, so the texts are sorted. "&"
        // comes before the letters, which puts both buttons ahead of the caption.
        seen.sort();
        QCOMPARE(seen, QStringList({"&No", "&Yes", "Question"}));
    }

    void helpInTheWindowsLanguage() {
        QTemporaryDir folder;
        const std::string programDir = folder.path().toStdString() + "/";
        // Both help files exist, so the language alone decides which one is opened.
        for (const char* name : {"visagist.Txt", "visagist-en.Txt"})
            fx::WriteFileBytes(programDir + name, Bytes{'x'});
        ScriptedDialogs dialogs;
        {
            EnglishWindows english;
            AboutDialog(nullptr, dialogs, "", programDir).helpButton->click();
        }
        // The block above has ended and taken the English translation with it, so this dialog is
        // built in Chinese and opens the other file.
        AboutDialog(nullptr, dialogs, "", programDir).helpButton->click();
        const QString folderPath = QString::fromStdString(programDir);
        QCOMPARE(dialogs.Opened, (std::vector<QString>{folderPath + "visagist-en.Txt",
                                                       folderPath + "visagist.Txt"}));
    }

    // The language is kept for the next start; the window keeps its language until then.
    void languageMenuStoresTheChoice() {
        // Chooses each entry of the language menu in turn, reads the stored value back from the
        // settings file and checks the mark and the hint in the menu.
        LoadedWindow window;
        const std::string& ini = window.fixture.game.iniPath;
        struct Case {
            const char* action;
            const char* stored;
        };
        // An empty value stands for the system's language: the first test shows that an empty
        // setting leaves the choice to the desktop.
        const Case cases[] = {{"englishLanguageAction", "en"},
                              {"chineseLanguageAction", "zh_CN"},
                              {"systemLanguageAction", ""}};
        for (const Case& c : cases) {
            Act(*window, c.action)->trigger();
            QCOMPARE(ReadSetting(ini, settings::Language), std::string(c.stored));
            // The menu is opened again after each choice, so the mark is read as the user would
            // see it.
            OpenMenu(MenuOf(*window, "optionsMenu"));
            QVERIFY2(Act(*window, c.action)->isChecked(), c.action);
            QVERIFY(Act(*window, c.action)->statusTip().contains(QStringLiteral("下次启动时生效")));
        }
        // English was chosen and stored on the way, yet the title is still Chinese: a choice does
        // not change the window that is open.
        QCOMPARE(MenuOf(*window, "fileMenu")->title(), QStringLiteral("文件(&F)"));
        QVERIFY(window.dialogs.Messages.empty());
    }
};

VISAGIST_UI_TEST(TranslationsTest)
#include "Translations_test.moc"
