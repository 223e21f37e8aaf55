// Qt's standard dialogs speak Chinese once the program has loaded Qt's translations.
#include "UiTest.h"

#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace visagist;

// Loads Qt's translations into the running application, builds a dialog button box and checks that
// its Cancel and Open captions hold the Chinese words.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void standardButtonsAreInChinese() {
        const QString file =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        // Qt's translation files are installed separately, so a machine without this one skips the
        // test instead of failing it.
        if (!QFile::exists(file)) QSKIP("Qt's Chinese translations are not installed");
        QVERIFY(InstallQtTranslations(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        // Both captions are copied first and checked only after the translators are gone: a
        // failing check returns from the function at once and would leave them installed for later
        // tests.
        const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
        const QString open = buttons.button(QDialogButtonBox::Open)->text();
        // The other window tests see the program's own texts only.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QVERIFY2(cancel.contains(QStringLiteral("取消")), qPrintable(cancel));
        QVERIFY2(open.contains(QStringLiteral("打开")), qPrintable(open));
    }
};

VISAGIST_UI_TEST(QtTranslationsTest)
#include "QtTranslations_test.moc"
