// The input box, the folder pickers and the file dialogs' filters.
#include "UiTest.h"

#include "support/ContainerWriter.h"
#include "ui/FolderPicker.h"
#include "ui/QtDialogService.h"
#include "ui/QueryTextDialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace visagist;

// Builds the input box and the folder picker as widgets and compares what they report: text,
// result code, geometry, OK state and reason. Keys are sent straight to the edit field, and the
// dialogs are not run modally. The picker receives its check as an argument, so one widget is
// tried with both the game folder rule and the existing-folder rule, on folders made in a
// temporary directory. Plain functions, such as the dialog-unit rounding and the filter
// conversion, are called directly.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void inputBoxTakesAtMost255Characters() {
        QueryTextDialog dialog(nullptr, QStringLiteral("更改姓名"),
                               QStringLiteral("请输入图像所有者姓名："), QString(300, 'x'));
        QCOMPARE(dialog.Text().size(), 255);
        QVERIFY2(dialog.Edit()->hasSelectedText(), "the value starts selected");
        // The limit has to hold twice, for the value passed in and for typed keys, so the field is
        // emptied and filled again by keyboard.
        dialog.Edit()->clear();
        QTest::keyClicks(dialog.Edit(), QString(300, 'y'));
        QCOMPARE(dialog.Text(), QString(255, 'y'));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("更改姓名"));
    }

    void inputBoxAcceptsAnEmptyValueWithEnter() {
        QueryTextDialog dialog(nullptr, QStringLiteral("查找"), QStringLiteral("?"),
                               QStringLiteral("曹操"));
        dialog.show();
        dialog.Edit()->clear();
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // An accepted empty text is a valid answer; only the result code tells it from a cancelled
        // box.
        QCOMPARE(dialog.Text(), QString());

        QueryTextDialog cancelled(nullptr, QStringLiteral("查找"), QStringLiteral("?"),
                                  QStringLiteral("曹操"));
        cancelled.show();
        QTest::keyClick(cancelled.Edit(), Qt::Key_Escape);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }

    void inputBoxLayoutInDialogUnits_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("result");
        // The result is a * unit / b rounded to the nearest whole number, halves upwards: 180 * 6
        // / 4 is 270, 50 * 7 / 4 = 87.5 becomes 88, and 14 * 15 / 8 = 26.25 becomes 26.
        QTest::newRow("exact") << 180 << 6 << 4 << 270;
        QTest::newRow("half rounds up") << 50 << 7 << 4 << 88;
        QTest::newRow("below half") << 14 << 15 << 8 << 26;
        QTest::newRow("above half") << 8 << 13 << 8 << 13;
    }
    void inputBoxLayoutInDialogUnits() {
        QFETCH(int, a);
        QFETCH(int, unit);
        QFETCH(int, b);
        QFETCH(int, result);
        QCOMPARE(DialogUnits(a, unit, b), result);
    }

    void inputBoxIsLaidOutFromItsFont() {
        QueryTextDialog dialog(nullptr, QStringLiteral("交换图像"),
                               QStringLiteral("请输入要交换到的图像编号："), QString());
        const QSize unit = AverageCharSize(QFontMetrics(dialog.font()));
        QCOMPARE(dialog.width(), DialogUnits(180, unit.width(), 4));
        // With an average character 6 pixels wide, OK starts at 57 and is 75 wide, and Cancel
        // starts at 138, which leaves 6 pixels between them.
        QCOMPARE(dialog.OkButton()->x(), DialogUnits(38, unit.width(), 4));
        QCOMPARE(dialog.CancelButton()->x(), DialogUnits(92, unit.width(), 4));
        QCOMPARE(dialog.OkButton()->width(), DialogUnits(50, unit.width(), 4));
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1. The gaps of
        // 15 and 13 are plain pixels and do not grow with the font.
        QCOMPARE(dialog.OkButton()->y(), dialog.Edit()->geometry().bottom() + 1 + 15);
        QCOMPARE(dialog.height(), dialog.OkButton()->geometry().bottom() + 1 + 13);
    }

    void gameFolderPickerNeedsTheResourceFile_data() {
        QTest::addColumn<QString>("content"); // what the selected folder holds
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("the file") << "file:resfiles_01.bin" << true;
        QTest::newRow("the file in capitals") << "file:RESFILES_01.BIN" << true;
        QTest::newRow("a folder of that name") << "folder:resfiles_01.bin" << false;
        QTest::newRow("another file") << "file:resfiles_02.bin" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void gameFolderPickerNeedsTheResourceFile() {
        QFETCH(QString, content);
        QFETCH(bool, okEnabled);
        QTemporaryDir root;
        const QString folder = root.path() + "/game";
        QDir().mkpath(folder);
        // The prefixes are 5 and 7 characters long, which mid() cuts off; without one the folder
        // stays empty. The file gets no content, so its name and kind alone decide.
        if (content.startsWith("file:")) {
            QFile file(folder + "/" + content.mid(5));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (content.startsWith("folder:")) {
            QDir().mkpath(folder + "/" + content.mid(7));
        }
        QCOMPARE(GameFolderAccepts(folder), okEnabled);
        QCOMPARE(GameFolderAccepts(folder + "/"), okEnabled);

        FolderPicker picker(nullptr, QStringLiteral("请选择游戏所在目录:"), folder,
                            WhyNotGameFolder);
        QCOMPARE(picker.OkEnabled(), okEnabled);
        // A disabled OK says why.
        QCOMPARE(picker.Reason().isEmpty(), okEnabled);
        QCOMPARE(picker.SelectedFolder(), folder);
        // The parent holds only the folder "game", so it must be refused whatever the row says.
        // Going back with a trailing slash shows that the OK state is worked out again and that
        // the slash is dropped from the reported path.
        picker.SelectFolder(root.path());
        QVERIFY(!picker.OkEnabled());
        QVERIFY(picker.Reason().contains(QStringLiteral("resfiles_01.bin")));
        picker.SelectFolder(folder + "/");
        QCOMPARE(picker.OkEnabled(), okEnabled);
        QCOMPARE(picker.SelectedFolder(), folder);
    }

    void generalFolderPickerNeedsAnExistingFolder() {
        QTemporaryDir root;
        FolderPicker picker(nullptr, QStringLiteral("请选择一个文件夹"), root.path(),
                            WhyNotExistingFolder);
        QVERIFY(picker.OkEnabled());
        QCOMPARE(picker.SelectedFolder(), root.path());
        picker.SelectFolder(root.path() + "/missing");
        QVERIFY(!picker.OkEnabled());
        QCOMPARE(picker.Reason(), QStringLiteral("文件夹不存在。"));
    }

    // Without a stored folder, or with one that is gone, the picker opens on the home folder
    // with its row selected.
    void folderPickerStartsAtHomeWhenNothingIsStored() {
        QTemporaryDir root;
        for (const QString& stored : {QString(), root.path() + "/gone"}) {
            FolderPicker picker(nullptr, QStringLiteral("请选择一个文件夹"), stored,
                                WhyNotExistingFolder);
            QCOMPARE(picker.SelectedFolder(), QDir::homePath());
            QVERIFY(picker.OkEnabled());
            // The tree is found by its type, so the picker has to keep a QTreeView among its
            // children. A valid current index means a row is marked, which SelectedFolder alone
            // would not show.
            const auto* tree = picker.findChild<QTreeView*>();
            QVERIFY(tree && tree->currentIndex().isValid());
        }
    }

    void fileDialogFilters() {
        // The input gives description and patterns in turn, split by "|", with ";" between
        // patterns. Each pattern gains its lower-case twin, and the "(*.BMP)" already in the
        // second description is replaced, not doubled.
        QCOMPARE(
            ToQtNameFilters(QStringLiteral("所有支持的图像|*.BMP;*.PNG|位图文件 (*.BMP)|*.BMP")),
            QStringLiteral("所有支持的图像 (*.BMP *.bmp *.PNG *.png);;位图文件 (*.BMP *.bmp)"));
    }
};

VISAGIST_UI_TEST(DialogsTest)
#include "Dialogs_test.moc"
