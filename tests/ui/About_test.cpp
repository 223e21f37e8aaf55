// The about box, its code page names and language names.
#include "UiFixture.h"
#include "UiTest.h"

#include "ui/AboutDialog.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

// Compares the about box and its name lookups with fixed expected texts. Qt Test runs the private
// slots one by one and feeds a slot that has a _data partner with the rows built there. The dialog
// tests write a program or help file into a temporary folder, build AboutDialog on those paths,
// then read its tabs and its text box. ScriptedDialogs takes the place of real message boxes and
// document opening, so a click leaves a record that can be compared.
class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void codePageNames_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("name");
        QTest::newRow("1200") << 1200 << "Unicode";
        QTest::newRow("936") << 936 << "简体中文 (GBK)";
        QTest::newRow("950") << 950 << "繁体中文 (Big5)";
        QTest::newRow("932") << 932 << "日语 (Shift-JIS)";
        QTest::newRow("full-width 37") << 37 << "IBM EBCDIC（美国 - 加拿大）";
        QTest::newRow("full-width 50222") << 50222 << "日语（JIS- 允许 1 字节假名 - SO/SI）";
        QTest::newRow("first") << 37 << "IBM EBCDIC（美国 - 加拿大）";
        QTest::newRow("last") << 65006 << "Unicode (UTF-32 Big-Endian)";
        // A code page without a name, 0 included, gives an empty string; codePageTableIsComplete
        // relies on that to tell named pages from the rest.
        QTest::newRow("1252 has none") << 1252 << "";
        QTest::newRow("0 has none") << 0 << "";
    }
    void codePageNames() {
        QFETCH(int, codePage);
        QFETCH(QString, name);
        QCOMPARE(CodePageName(codePage), name);
    }

    void codePageTableIsComplete() {
        int named = 0;
        // Every 16-bit value is tried, so an added or a dropped name changes the count of 52. A
        // name whose wording changed would not show here; only the rows of codePageNames compare
        // texts.
        for (int codePage = 0; codePage <= 65535; ++codePage)
            if (!CodePageName(codePage).isEmpty()) ++named;
        QCOMPARE(named, 52);
    }

    void languageNamesComeFromTheLocaleDatabase_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        // The second column picks the language of the answer: 2052 reads 中文（简体，中国） for zh_CN and,
        // in the last row, Chinese (Simplified, China) for en_US.
        QTest::newRow("simplified in Chinese") << 2052 << "zh_CN"
                                               << "中文（简体，中国）";
        QTest::newRow("traditional in Chinese") << 1028 << "zh_CN"
                                                << "中文（繁体，台湾）";
        QTest::newRow("Japanese in Chinese") << 1041 << "zh_CN"
                                             << "日语（日本）";
        QTest::newRow("simplified in English") << 2052 << "en_US"
                                               << "Chinese (Simplified, China)";
    }
    void languageNamesComeFromTheLocaleDatabase() {
        QFETCH(int, language);
        QFETCH(QString, display);
        QFETCH(QString, name);
        QCOMPARE(LanguageDisplayName(language, display), name);
    }

    void gameTabOnlyWithAReadableRecord_data() {
        QTest::addColumn<bool>("withCompanyName");
        QTest::addColumn<int>("tabs");
        QTest::newRow("readable") << true << 2;
        QTest::newRow("no company name") << false << 1;
    }
    void gameTabOnlyWithAReadableRecord() {
        QFETCH(bool, withCompanyName);
        QFETCH(int, tabs);
        QTemporaryDir folder;
        const std::string exe = folder.path().toStdString() + "/San12.exe";
        fx::VersionRecordSpec record = fx::GameVersionRecord(1041);
        // The company name is removed by position, so it has to stay the first value of the first
        // string table. It must go before the record is turned into bytes; without it the dialog
        // shows its own tab alone.
        if (!withCompanyName)
            record.stringTables[0].values.erase(record.stringTables[0].values.begin());
        fx::WriteFileBytes(exe, fx::PeExecutableBytes(fx::VersionResourceBytes(record)));

        ScriptedDialogs dialogs;
        AboutDialog about(nullptr, dialogs, exe, folder.path().toStdString() + "/");
        QCOMPARE(about.windowTitle(), QStringLiteral("关于本程序"));
        QCOMPARE(about.tabs->count(), tabs);
        QCOMPARE(about.tabs->tabText(0), QStringLiteral("程序信息"));
        // Both tabs share one text box, so the program's lines must be read before the tab is
        // changed.
        const QStringList own = about.details->toPlainText().split('\n');
        QCOMPARE(own.size(), 8);
        QCOMPARE(own[0], QStringLiteral("产品名称 : Visagist"));
        QVERIFY(own[4].startsWith(QStringLiteral("语    言 : ")));
        QVERIFY(own[4].endsWith(QStringLiteral(" / Unicode (UTF-8)")));
        if (tabs < 2) return;

        about.tabs->setCurrentIndex(1);
        QCOMPARE(about.tabs->tabText(1), QStringLiteral("游戏信息"));
        const QStringList game = about.details->toPlainText().split('\n');
        QCOMPARE(game.size(), 8);
        QCOMPARE(game[0], QStringLiteral("产品名称 : 三國志12"));
        QCOMPARE(game[1], QStringLiteral("文件版本 : 1.0.0.2"));
        QCOMPARE(game[2], QStringLiteral("公司名称 : KOEI TECMO GAMES CO., LTD."));
        // The expected name is built with the machine's own locale, so the comparison holds
        // whatever language the tests run under.
        QCOMPARE(game[4], QStringLiteral("语    言 : %1 / Unicode")
                              .arg(LanguageDisplayName(1041, UserLocaleName())));
        // The label stays even with nothing after it, which keeps the text at 8 lines.
        QCOMPARE(game[5], QStringLiteral("原文件名 : "));
        QCOMPARE(game[6], QStringLiteral("文件路径 : %1/").arg(folder.path()));
        QVERIFY(game[7].startsWith(QStringLiteral("本地语言 : ")));
    }

    void helpOpensTheHelpText() {
        QTemporaryDir folder;
        const std::string programDir = folder.path().toStdString() + "/";
        ScriptedDialogs dialogs;
        AboutDialog about(nullptr, dialogs, "", programDir);
        QCOMPARE(about.tabs->count(), 1);
        // Written after the dialog was built: the button must work with a help file that appears
        // later.
        fx::WriteFileBytes(programDir + "visagist.Txt", Bytes{'x'});
        about.helpButton->click();
        QCOMPARE(dialogs.Opened,
                 std::vector<QString>{QString::fromStdString(programDir) + "visagist.Txt"});
        QVERIFY(about.okButton->isDefault());
        QVERIFY(dialogs.Messages.empty());

        // No program opens it: said, with where the file is.
        dialogs.DocumentsOpen = false;
        about.helpButton->click();
        QCOMPARE(dialogs.Messages.size(), std::size_t(1));
        QVERIFY(
            dialogs.Messages[0].Text.contains(QString::fromStdString(programDir) + "visagist.Txt"));
    }

    // The help texts are read by people, not by the menus: no "(&F)" or "&File" markers in
    // them.
    void theHelpTextsHaveNoMenuMarkers() {
        for (const char* name : {"visagist.Txt", "visagist-en.Txt"}) {
            QFile help(QStringLiteral(VISAGIST_SOURCE_DIR "/data/") + QString::fromLatin1(name));
            QVERIFY2(help.open(QIODevice::ReadOnly), name);
            const QString text = QString::fromUtf8(help.readAll());
            // An empty file would pass the pattern check below, so it is ruled out first.
            QVERIFY2(!text.isEmpty(), name);
            // "black & white" passes, as a space follows the ampersand, while "R&D" would fail:
            // the second half of the pattern takes a letter, digit or underscore right after it.
            QVERIFY2(!QRegularExpression(QStringLiteral("\\(&.\\)|&\\w")).match(text).hasMatch(),
                     name);
        }
    }
};

VISAGIST_UI_TEST(AboutTest)
#include "About_test.moc"
