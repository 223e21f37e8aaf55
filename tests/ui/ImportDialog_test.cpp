// The batch import window on the usual test game: the search, ticking, changing a target, the
// previews, an import run and its closing message, and the main list read again on closing
// after an import.
#include "UiFixture.h"
#include "UiTest.h"
#include "game/History.h"
#include "support/BgraBmp.h"
#include "ui/ImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

namespace visagist::testing {

namespace {

// A picture of the given size whose pixels say where they are, alpha included.
Bytes PictureBytes(int width, int height) {
    // Blue holds x, green y, red 77 and alpha x + y, so a checked pixel shows where it came from.
    // The bytes wrap at 256: in a picture 600 wide, x = 300 gives blue 44.
    return fx::Bgra32BmpBytes(width, height, [](int x, int y) {
        return fx::BgraPixel{std::uint8_t(x), std::uint8_t(y), 77, std::uint8_t(x + y)};
    });
}

// Reads one column from top to bottom. Comparing the result with a full list checks the number of
// rows, their order and their texts at once.
QStringList Column(const QTreeWidget* list, int column) {
    QStringList values;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        values << list->topLevelItem(i)->text(column);
    return values;
}

} // namespace

// Each test builds its own game and window and works the import dialog through its named controls.
// Answers to questions are queued in the scripted dialogs before the click that asks them, and the
// messages and queries recorded there are read afterwards.
class ImportDialogTest : public QObject {
    Q_OBJECT

    // The loaded window, a folder of pictures, and the import window searched in it.
    struct Searched {
        // Must stay declared before the dialog. Members are destroyed in reverse order, so the
        // dialog goes first, while the game, the scripted dialogs and the window it was given
        // still exist.
        LoadedWindow loaded;
        std::unique_ptr<ImportDialog> dialog;

        // Takes file names with the side length of each square picture. The files are written
        // before the search is clicked, because a search lists what the folder holds at that
        // moment.
        explicit Searched(const std::vector<std::pair<std::string, int>>& pictures) {
            std::filesystem::create_directories(loaded.faces);
            for (const auto& [name, size] : pictures)
                fx::WriteFileBytes(loaded.faces + name, PictureBytes(size, size));
            dialog =
                std::make_unique<ImportDialog>(loaded->game(), loaded.dialogs, loaded.window.get());
            // Queued before the click, since the folder button asks for its folder while click()
            // is still running.
            loaded.dialogs.Folders.push_back(QString::fromStdString(loaded.faces));
            Control<QPushButton>(*dialog, "folderButton")->click();
            Control<QPushButton>(*dialog, "searchButton")->click();
        }
        QTreeWidget* list() const { return Control<QTreeWidget>(*dialog, "fileList"); }
        void Select(int row) const {
            // The list allows several selected rows, so setSelected alone would add to the
            // selection. Clearing first makes this row the only one.
            list()->clearSelection();
            list()->topLevelItem(row)->setSelected(true);
        }
    };

private slots:
    void opensAtItsPlaceWithTheStoredFolder() {
        LoadedWindow loaded;
        ImportDialog dialog(loaded->game(), loaded.dialogs, loaded.window.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("批量导入图像"));
        QCOMPARE(dialog.size(), QSize(764, 559));
        // The pattern text shows whole, inside the window and above the list.
        QLabel* pattern = Control<QLabel>(dialog, "patternLabel");
        QVERIFY(dialog.rect().contains(pattern->geometry()));
        // heightForWidth gives the height the wrapped text needs at the label's present width. A
        // smaller label would cut off the last lines.
        QVERIFY(pattern->height() >= pattern->heightForWidth(pattern->width()));
        QVERIFY(pattern->geometry().bottom() <
                Control<QTreeWidget>(dialog, "fileList")->geometry().top());
        // Until another folder is chosen, the field shows Faces/ under the home folder.
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->text(),
                 QString::fromStdString(loaded.fixture.game.homeDir) + "Faces/");
        QCOMPARE(Control<QComboBox>(dialog, "kindChoice")->count(), 4);
        QCOMPARE(Control<QComboBox>(dialog, "kindChoice")->currentText(), QStringLiteral("*.BMP"));
        // With no search done there are no rows to import, so the start button is off.
        QVERIFY(!Control<QPushButton>(dialog, "startButton")->isEnabled());
        QVERIFY(!Control<QCheckBox>(dialog, "backupBox")->isChecked());
        QVERIFY(Control<QLabel>(dialog, "patternLabel")
                    ->text()
                    .startsWith(
                        QStringLiteral("批量导入文件名格式：DDDD_*_T.EEE\n\nDDDD:0-1999的整数")));

        // "更改" stores the folder; the next window starts there.
        std::filesystem::create_directories(loaded.faces);
        // The picker's answer comes without the final slash, while the field is expected to show
        // the folder with it. File names are appended directly to this text, as in loaded.faces +
        // name.
        loaded.dialogs.Folders.push_back(QString::fromStdString(loaded.faces).chopped(1));
        Control<QPushButton>(dialog, "folderButton")->click();
        QCOMPARE(loaded.dialogs.FolderPickers.back().Title, QStringLiteral("请选择一个文件夹"));
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->text(),
                 QString::fromStdString(loaded.faces));
        // The first dialog is still open here, so the folder must have been stored when it was
        // changed and not when the window closes.
        ImportDialog next(loaded->game(), loaded.dialogs, loaded.window.get());
        QCOMPARE(Control<QLineEdit>(next, "folderField")->text(),
                 QString::fromStdString(loaded.faces));
    }

    void searchListsTheFilesUnticked() {
        // The files are given out of order, with both separators and both letter cases. a_1.bmp
        // lacks the leading number and 0001_1.png is of another kind than the chosen *.BMP, so two
        // of the four remain.
        Searched s(
            {{"0003_b_2.bmp", 32}, {"0001-x-1.BMP", 64}, {"a_1.bmp", 64}, {"0001_1.png", 64}});
        QCOMPARE(Column(s.list(), 0), QStringList({"0001-x-1.BMP", "0003_b_2.bmp"}));
        // The entry number comes from the start of the name and loses its zeros: 0001-x-1.BMP
        // gives entry 1 and type 1, 0003_b_2.bmp gives entry 3 and type 2.
        QCOMPARE(Column(s.list(), 1), QStringList({"1", "3"}));
        QCOMPARE(Column(s.list(), 2), QStringList({"1", "2"}));
        QCOMPARE(Column(s.list(), 3), QStringList({"", ""}));
        QCOMPARE(s.list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // The first row found is selected without a click, though it is not ticked.
        QVERIFY(s.list()->topLevelItem(0)->isSelected());
        QVERIFY(Control<QPushButton>(*s.dialog, "startButton")->isEnabled());
        QCOMPARE(s.loaded.dialogs.Messages.size(), std::size_t(0));

        // Another kind finds nothing here.
        Control<QComboBox>(*s.dialog, "kindChoice")->setCurrentIndex(3);
        Control<QPushButton>(*s.dialog, "searchButton")->click();
        // A search without results also removes the rows of the search before it, and the start
        // button goes off again with them.
        QCOMPARE(s.list()->topLevelItemCount(), 0);
        QVERIFY(!Control<QPushButton>(*s.dialog, "startButton")->isEnabled());
        QCOMPARE(s.loaded.dialogs.Messages.back().Text, QStringLiteral("没有找到符合条件的文件。"));
    }

    void changesTargetsAndRefusesInvalidOnes() {
        Searched s({{"0001_1.bmp", 64}, {"0003_2.bmp", 32}});
        struct Case {
            QAction* action;
            QString typed;
            int column;
            QString expected; // "" when refused with "无效数据。"
        };
        // The cases run in this order on the same row, and accepted values stay. 2000, -1, 0 and 5
        // lie just outside the ranges 0-1999 and 1-4, and 0007 is read as 7. At the end the row
        // holds entry 7 and type 4.
        const Case cases[] = {
            {Control<QAction>(*s.dialog, "changeEntryAction"), "1200", 1, "1200"},
            {Control<QAction>(*s.dialog, "changeEntryAction"), "0007", 1, "7"},
            {Control<QAction>(*s.dialog, "changeEntryAction"), "2000", 1, ""},
            {Control<QAction>(*s.dialog, "changeEntryAction"), "-1", 1, ""},
            {Control<QAction>(*s.dialog, "changeEntryAction"), "1.5", 1, ""},
            {Control<QAction>(*s.dialog, "changeTypeAction"), "4", 2, "4"},
            {Control<QAction>(*s.dialog, "changeTypeAction"), "0", 2, ""},
            {Control<QAction>(*s.dialog, "changeTypeAction"), "5", 2, ""},
            {Control<QAction>(*s.dialog, "changeTypeAction"), "x", 2, ""},
            {Control<QAction>(*s.dialog, "changeTypeAction"), "", 2, ""},
        };
        for (const Case& c : cases) {
            s.Select(1);
            // Taken anew for each case, because it is what the earlier ones left: when 2000 is
            // refused, the entry must still be the 7 set just before.
            const QString before = s.list()->topLevelItem(1)->text(c.column);
            const std::size_t messages = s.loaded.dialogs.Messages.size();
            s.loaded.dialogs.Texts.push_back(c.typed);
            c.action->trigger();
            QCOMPARE(s.loaded.dialogs.Queries.back().Caption, QStringLiteral("更改"));
            if (c.expected.isEmpty()) {
                QCOMPARE(s.list()->topLevelItem(1)->text(c.column), before);
                QCOMPARE(s.loaded.dialogs.Messages.size(), messages + 1);
                QCOMPARE(s.loaded.dialogs.Messages.back().Text, QStringLiteral("无效数据。"));
            } else {
                QCOMPARE(s.list()->topLevelItem(1)->text(c.column), c.expected);
                // The count has not moved, so an accepted value is taken without a message.
                QCOMPARE(s.loaded.dialogs.Messages.size(), messages);
            }
        }
        // The first query came from the first case, which changes an entry, and the last from the
        // final case, which changes a type. Front and back therefore show the two different
        // prompts.
        QCOMPARE(s.loaded.dialogs.Queries.front().Prompt,
                 QStringLiteral("请输入新的目标编号（0-1999）："));
        QCOMPARE(s.loaded.dialogs.Queries.back().Prompt,
                 QStringLiteral("请输入新的类型编号（1-4）："));
        // An empty number is no change and no complaint; nothing selected asks nothing.
        s.loaded.dialogs.Texts.push_back(QString());
        Control<QAction>(*s.dialog, "changeEntryAction")->trigger();
        QCOMPARE(s.list()->topLevelItem(1)->text(1), QStringLiteral("7"));
        s.list()->clearSelection();
        // Counted just before the trigger. An equal count afterwards shows that the action
        // returned before it asked for a number.
        const std::size_t queries = s.loaded.dialogs.Queries.size();
        Control<QAction>(*s.dialog, "changeTypeAction")->trigger();
        QCOMPARE(s.loaded.dialogs.Queries.size(), queries);
    }

    void ticksSelectedAndAllRows() {
        Searched s({{"0000_1.bmp", 64}, {"0001_1.bmp", 64}, {"0003_1.bmp", 64}});
        // Gives one character per row, read afresh at each call: x for ticked, a dot for not
        // ticked.
        auto ticks = [&] {
            QString marks;
            for (int i = 0; i < 3; ++i)
                marks += s.list()->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '.';
            return marks;
        };
        // Rows 0 and 2 stay selected through all four actions below.
        s.list()->topLevelItem(0)->setSelected(true);
        s.list()->topLevelItem(2)->setSelected(true);
        Control<QAction>(*s.dialog, "checkHighlightedAction")->trigger();
        QCOMPARE(ticks(), QStringLiteral("x.x"));
        Control<QAction>(*s.dialog, "checkAllAction")->trigger();
        QCOMPARE(ticks(), QStringLiteral("xxx"));
        // Only the selected rows 0 and 2 lose their ticks, so row 1 keeps the one it got from
        // ticking all. This also shows that ticking all left the selection alone.
        Control<QAction>(*s.dialog, "uncheckHighlightedAction")->trigger();
        QCOMPARE(ticks(), QStringLiteral(".x."));
        Control<QAction>(*s.dialog, "uncheckAllAction")->trigger();
        QCOMPARE(ticks(), QStringLiteral("..."));
    }

    void previewsTheFileAndTheImageItWouldReplace() {
        // Entry 0 has a half-body; entry 1 has none.
        Searched s({{"0000_3.bmp", 600}, {"0001_3.bmp", 100}});
        QLabel* preview = Control<QLabel>(*s.dialog, "preview");
        // The file, cut to the visible 360 × 512 and centred at 5, 22.
        QCOMPARE(preview->pos(), QPoint(5, 22));
        QImage shown = preview->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(360, 512));
        // The source pixel at 10, 20 has blue 10, green 20, red 77 and alpha 30. Finding it at the
        // same place shows that the cut keeps the top left corner, and the opaque colour shows
        // that the preview ignores alpha.
        QCOMPARE(shown.pixelColor(10, 20), QColor(77, 20, 10));

        Control<QTabBar>(*s.dialog, "previewTabs")->setCurrentIndex(ImportDialog::ImageTab);
        // The tab change alone must redraw the preview; the selected row has not changed.
        shown = preview->pixmap().toImage();
        const Bitmap texture = ExpectedTexture(2, 0);
        const auto pixel = PixelAt(texture, 10, 20);
        // The texture's bytes run blue, green, red, while QColor takes red first, hence the
        // reversed indices.
        QCOMPARE(shown.pixelColor(10, 20), QColor(pixel[2], pixel[1], pixel[0]));

        // No image in the resource file: "无图像" on the button-highlight colour.
        s.Select(1);
        // The image tab is still chosen, so selecting row 1 asks for the stored half-body of entry
        // 1 and not for the file 0001_3.bmp.
        shown = preview->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(360, 512));
        QCOMPARE(shown.pixelColor(0, 0), QColor(255, 255, 255));
        // Looks for one pixel that is not white around the centre, 180, 256. Comparing the exact
        // letters would tie the test to the fonts installed.
        bool written = false;
        for (int y = 240; y < 272 && !written; ++y)
            for (int x = 150; x < 210 && !written; ++x)
                written = shown.pixelColor(x, y) != QColor(255, 255, 255);
        QVERIFY(written);

        // With several rows selected the preview stays.
        const QImage before = preview->pixmap().toImage();
        // Adds row 0 to the selected row 1, so two rows are now selected.
        s.list()->topLevelItem(0)->setSelected(true);
        QCOMPARE(preview->pixmap().toImage(), before);
    }

    // A file that gives no picture previews as the reason, not as a white picture; every
    // failed row of an import is named in the closing message with its reason.
    void unreadableFilesSayWhy() {
        Searched s({{"0000_1.bmp", 64}});
        // Written after the first search, so the list does not know them yet. One file lacks the
        // BMP signature; the other has the signature and nothing after it.
        fx::WriteFileBytes(s.loaded.faces + "0001_1.bmp", Bytes{'n', 'o', 't'});
        fx::WriteFileBytes(s.loaded.faces + "0003_1.bmp", Bytes{'B', 'M'});
        // Searches again so that both new files get rows, behind the readable 0000_1.bmp.
        Control<QPushButton>(*s.dialog, "searchButton")->click();
        s.Select(1);
        const QImage shown = Control<QLabel>(*s.dialog, "preview")->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(48, 60));
        // Counts dark pixels instead of reading the text: more than 10 means something is written,
        // and fewer than 48 * 60 / 2 = 1440 means that the background is still light.
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 128;
        QVERIFY(dark > 10);
        QVERIFY(dark < 48 * 60 / 2);

        // Ticks the readable file as well, so the message must count 2 failures among 3 rows.
        Control<QAction>(*s.dialog, "checkAllAction")->trigger();
        Control<QPushButton>(*s.dialog, "startButton")->click();
        const QString text = s.loaded.dialogs.Messages.back().Text;
        QVERIFY2(text.contains(QStringLiteral("其中 2 幅导入失败：\n0001_1.bmp：")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\n0003_1.bmp：")), qPrintable(text));
        QVERIFY(s.list()->topLevelItem(1)->toolTip(0).startsWith(QStringLiteral("0001_1.bmp：")));
    }

    // An import whose undo step may be larger than the history keeps asks first: No writes
    // nothing, Yes imports.
    void anImportLargerThanTheHistoryAsksFirst() {
        Searched s({{"0000_3.bmp", 600}});
        Control<QAction>(*s.dialog, "checkAllAction")->trigger();
        const LoadedGame& game = s.loaded->game();
        // The limit is 1 << 20 = 1048576 bytes. It is set before the start button is clicked, so
        // that the import is measured against it.
        UseChangeHistory(game.ProgramDir, 200, std::int64_t(1) << 20); // less than a half-body
        const Bytes before = ReadBytes(s.loaded.fixture.game.containerPath);
        Control<QPushButton>(*s.dialog, "startButton")->click(); // answered No
        QVERIFY(s.loaded.dialogs.Messages.back().Text.contains(QStringLiteral("HistoryMegabytes")));
        QCOMPARE(ReadBytes(s.loaded.fixture.game.containerPath), before);
        // An import that was declined must not make the main window read its list again.
        QVERIFY(!s.dialog->needsReload());

        // The row is still ticked after the refusal, so one queued Yes and a second click are
        // enough.
        s.loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Control<QPushButton>(*s.dialog, "startButton")->click();
        QVERIFY(ReadBytes(s.loaded.fixture.game.containerPath) != before);
        // Sets the history up from the ini file again, in place of the small limit used above.
        UseChangeHistory(game.ProgramDir, game.IniPath);
    }

    void importsTheTickedRowsAndSaysWhatHappened() {
        // Each row has its part: 0000_2.bmp is deleted before the import, 0001_2.bmp succeeds,
        // 0003_1.bmp is simply left unticked, and 1300_1.bmp names an entry that the game does not
        // have.
        Searched s(
            {{"0000_2.bmp", 32}, {"0001_2.bmp", 32}, {"0003_1.bmp", 64}, {"1300_1.bmp", 64}});
        QCOMPARE(Column(s.list(), 0),
                 QStringList({"0000_2.bmp", "0001_2.bmp", "0003_1.bmp", "1300_1.bmp"}));
        // Nothing is ticked yet, so the click ends in a request to choose something and leaves no
        // reload mark.
        Control<QPushButton>(*s.dialog, "startButton")->click();
        QCOMPARE(s.loaded.dialogs.Messages.back().Text, QStringLiteral("请至少选择一项。"));
        QVERIFY(!s.dialog->needsReload());

        const Bytes before = ReadBytes(s.loaded.fixture.game.containerPath);
        for (int row : {1, 3})
            s.list()->topLevelItem(row)->setCheckState(0, Qt::Checked);
        // If the import touched rows that are not ticked, this one would fail and the failure
        // count would be 2.
        std::filesystem::remove(s.loaded.faces + "0000_2.bmp"); // gone, but not ticked
        std::vector<int> progress;
        // Connected before the click, because the whole import runs inside it. The values count
        // the ticked rows handled, whether they succeed or fail, so two ticks give 1, 2.
        connect(s.dialog.get(), &ImportDialog::importProgressed,
                [&](int done, int) { progress.push_back(done); });
        Control<QPushButton>(*s.dialog, "startButton")->click();

        QCOMPARE(Column(s.list(), 3), QStringList({"未导入", "导入成功", "未导入", "导入失败"}));
        QCOMPARE(progress, std::vector<int>({1, 2}));
        QCOMPARE(Control<QProgressBar>(*s.dialog, "progressBar")->value(), 2);
        const auto& message = s.loaded.dialogs.Messages.back();
        QCOMPARE(message.Caption, QStringLiteral("提示"));
        // The 2 counts both ticked rows, including the one that failed; the message then names
        // that failure separately.
        QVERIFY2(message.Text.startsWith(QStringLiteral("已导入 2 幅图像，总共花费 ")),
                 qPrintable(message.Text));
        QVERIFY(message.Text.contains(QStringLiteral(" 秒。")));
        // Each failed row says why, in the message and as the row's tooltip.
        QVERIFY2(message.Text.contains(
                     QStringLiteral("其中 1 幅导入失败：\n资源文件中没有第 1300 号头像")),
                 qPrintable(message.Text));
        QCOMPARE(s.list()->topLevelItem(3)->toolTip(3),
                 QStringLiteral("资源文件中没有第 1300 号头像"));
        QCOMPARE(s.list()->topLevelItem(1)->toolTip(3), QString());
        QVERIFY(s.dialog->needsReload());
        // Entry 1 had no micro head: a new one was appended with the entry's other images.
        QVERIFY(ReadBytes(s.loaded.fixture.game.containerPath).size() > before.size());

        // A new search clears the mark.
        Control<QPushButton>(*s.dialog, "searchButton")->click();
        QVERIFY(!s.dialog->needsReload());
    }

    void theMainListIsReadAgainAfterAnImport() {
        // Both rounds import the same picture. Closing straight after the import reads the main
        // list again, while a search before closing clears the mark, so the list keeps its old
        // icon.
        for (bool searchAfter : {false, true}) {
            LoadedWindow loaded;
            std::filesystem::create_directories(loaded.faces);
            fx::WriteFileBytes(loaded.faces + "0001_2.bmp", PictureBytes(32, 32));
            QCOMPARE(RowIcon(*loaded, 1), 0); // entry 1 has no micro head
            loaded.dialogs.Folders.push_back(QString::fromStdString(loaded.faces));
            bool seen = false;
            // Triggering the action below does not return until the modal dialog closes. The steps
            // are therefore queued first and run from the dialog's own event loop.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
                // A failure here leaves only the lambda. The flag set next lets the test itself
                // notice, after the trigger, that the steps did not run.
                QVERIFY(dialog);
                seen = true;
                Control<QPushButton>(*dialog, "folderButton")->click();
                Control<QPushButton>(*dialog, "searchButton")->click();
                Control<QAction>(*dialog, "checkAllAction")->trigger();
                Control<QPushButton>(*dialog, "startButton")->click();
                if (searchAfter) Control<QPushButton>(*dialog, "searchButton")->click();
                // Closing ends the modal loop, which lets the trigger below return.
                Control<QPushButton>(*dialog, "closeButton")->click();
            });
            Act(*loaded, "importAllAction")->trigger();
            QVERIFY(seen);
            // Entry 1 started with icon 0, so another value means that the list was read again
            // after the import gave it a micro head.
            QCOMPARE(RowIcon(*loaded, 1) != 0, !searchAfter);
        }
    }
};

VISAGIST_UI_TEST(ImportDialogTest)

} // namespace visagist::testing

#include "ImportDialog_test.moc"
