// The batch export window and the single export of the list's pop-up menu.
#include "UiFixture.h"
#include "UiTest.h"

#include "common/ProgramSettings.h"
#include "imaging/ImageFiles.h"
#include "ui/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;
namespace fs = std::filesystem;

namespace {

// Drives the batch export window, and the list menu's single export, through their widgets and
// compares captions, stored settings, messages and written files with what is expected. Most tests
// build a LoadedWindow, write settings into its ini file and only then construct an ExportDialog,
// because the dialog takes its starting choices from there. Message boxes and folder pickers go to
// a ScriptedDialogs object, which records what was said and hands out answers queued beforehand.
// The helpers below look controls up by object name, so renaming a control in the dialog breaks
// these tests.
const PortraitType Small = PortraitType::SmallHead, Micro = PortraitType::MicroHead,
                   Half = PortraitType::HalfBody, Medium = PortraitType::MediumHead;

QListWidget* EntryList(const ExportDialog& dialog) {
    return Control<QListWidget>(dialog, "entryList");
}

// The object name ends in the enum's own number, so the lookup depends on the values of
// PortraitType and not on the order in which the boxes are laid out.
QCheckBox* TypeBox(const ExportDialog& dialog, PortraitType type) {
    return Control<QCheckBox>(dialog, QStringLiteral("typeBox%1").arg(int(type)));
}

// The menu's actions are triggered directly, without popping the menu up. A wrong name ends the
// whole run through qFatal with that name in the output, so callers can use the result without a
// null check.
QAction* MenuAction(const ExportDialog& dialog, const char* name) {
    auto* action = Control<QMenu>(dialog, "listMenu")->findChild<QAction*>(QString::fromUtf8(name));
    if (!action) qFatal("the export window has no action %s", name);
    return action;
}

std::vector<int> CheckedLines(const ExportDialog& dialog) {
    std::vector<int> lines;
    for (int line = 0; line < EntryList(dialog)->count(); ++line)
        if (EntryList(dialog)->item(line)->checkState() == Qt::Checked) lines.push_back(line);
    return lines;
}

// visualItemRect answers in viewport coordinates, so the mouse events that use this point have to
// be sent to the list's viewport and not to the list itself. The line must exist, as the item is
// passed on unchecked.
QPoint LinePoint(const ExportDialog& dialog, int line) {
    return EntryList(dialog)->visualItemRect(EntryList(dialog)->item(line)).center();
}

// Sets all the boxes and not just the named ones, so the outcome does not depend on the types the
// dialog had read from the settings. An empty list clears every box.
void CheckOnly(ExportDialog& dialog, std::initializer_list<PortraitType> types) {
    for (PortraitType type : PortraitTypes)
        TypeBox(dialog, type)
            ->setChecked(std::find(types.begin(), types.end(), type) != types.end());
}

// A folder inside the program's folder, made for the test.
std::string MadeFolder(const LoadedWindow& loaded, const std::string& name) {
    // The trailing slash matters: the tests append bare file names to the result and compare it
    // with the text of the folder field.
    const std::string folder = loaded.fixture.game.homeDir + name + "/";
    fs::create_directories(folder);
    return folder;
}

} // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Writes each choice to the ini file before the dialog is built, then checks that the types,
    // kind and folder come back, while the check marks start empty.
    void opensWithTheStoredChoicesAndNothingChecked() {
        LoadedWindow loaded;
        const std::string& ini = loaded->game().IniPath;
        const std::string folder = MadeFolder(loaded, "out");
        // The types are stored as a bit mask with one bit per type: 5 is 1 + 4, the small head and
        // the half-body, so the micro and medium boxes must come up clear.
        QVERIFY(WriteSetting(ini, settings::ExportTypes, 5).Ok());
        QVERIFY(WriteSetting(ini, settings::ExportFormat, 2).Ok());
        QVERIFY(WriteSetting(ini, settings::ExportFolder, folder).Ok());

        // The dialog is built but not shown in this test. That is why the progress bar is asked
        // with isHidden, which tells whether it was hidden explicitly; isVisible would be false
        // for any child of an unshown window.
        ExportDialog dialog(loaded->game(), loaded.dialogs, loaded.window.get());
        QVERIFY(TypeBox(dialog, Small)->isChecked());
        QVERIFY(TypeBox(dialog, Half)->isChecked());
        QVERIFY(!TypeBox(dialog, Micro)->isChecked());
        QVERIFY(!TypeBox(dialog, Medium)->isChecked());
        QCOMPARE(Control<QComboBox>(dialog, "kindChoice")->currentIndex(), 2);
        QCOMPARE(Control<QComboBox>(dialog, "kindChoice")->currentText(),
                 QStringLiteral("JPEG 文件"));
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->text(), QString::fromStdString(folder));
        QVERIFY(Control<QLineEdit>(dialog, "folderField")->isReadOnly());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (0 / 5)"));
        QCOMPARE(dialog.checkedCount(), 0);
        const QStringList lines{"0000_曹操", "0001_1", "0003_AB", "1200_新武将1", "1201_新武将2"};
        for (int line = 0; line < lines.size(); ++line)
            QCOMPARE(EntryList(dialog)->item(line)->text(), lines[line]);
        QVERIFY(CheckedLines(dialog).empty());
        QCOMPARE(EntryList(dialog)->currentRow(), 0);
        QVERIFY(Control<QPushButton>(dialog, "startButton")->isEnabled());
        QVERIFY(Control<QProgressBar>(dialog, "progressBar")->isHidden());
        QCOMPARE(TypeBox(dialog, Half)->text(), QStringLiteral("半身像（360×512）"));

        // The first line's small head as stored, alpha not applied, its top-left 48 × 60.
        const QImage shown = Control<QLabel>(dialog, "preview")->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(48, 60));
        const auto stored = PatternPixel(0, 0, 47, 59);
        // The pattern's bytes run blue, green, red, so they are turned round for QColor. QColor
        // built from a QRgb ignores alpha, so this compares colour only. Pixel (47, 59) is the
        // last one of the 48 × 60 picture.
        QCOMPARE(QColor(shown.pixel(47, 59)), QColor(stored[2], stored[1], stored[0]));
        EntryList(dialog)->setCurrentRow(2);
        const auto third = PatternPixel(0, 3, 10, 20);
        QCOMPARE(QColor(Control<QLabel>(dialog, "preview")->pixmap().toImage().pixel(10, 20)),
                 QColor(third[2], third[1], third[0]));
    }

    // Values below and above the table, -1, 4 and 7, must all fall back to index 0. The 3 is the
    // highest valid index and has to survive, which catches a bound that is one too low.
    void aStoredKindOutsideTheTableCountsAsBmp() {
        for (int stored : {-1, 4, 7, 3}) {
            LoadedWindow loaded;
            QVERIFY(WriteSetting(loaded->game().IniPath, settings::ExportFormat, stored).Ok());
            ExportDialog dialog(loaded->game(), loaded.dialogs);
            QCOMPARE(Control<QComboBox>(dialog, "kindChoice")->currentIndex(), stored == 3 ? 3 : 0);
        }
    }

    void theSizeChoiceSetsTheTypeCaptions() {
        LoadedWindow loaded;
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        const QStringList visible{"小头像（48×60）", "微头像（32×32）", "半身像（360×512）",
                                  "中头像（90×128）"};
        const QStringList texture{"小头像（64×64）", "微头像（32×32）", "半身像（512×512）",
                                  "中头像（128×128）"};
        QCOMPARE(Control<QComboBox>(dialog, "sizeChoice")->itemText(0),
                 QStringLiteral("最适合大小"));
        QCOMPARE(Control<QComboBox>(dialog, "sizeChoice")->itemText(1), QStringLiteral("原始大小"));
        // Goes to index 1 first and then back to 0. Starting with 0 would prove little, because a
        // combo box already at that index signals no change and the captions would simply be the
        // initial ones.
        for (int index : {1, 0}) {
            Control<QComboBox>(dialog, "sizeChoice")->setCurrentIndex(index);
            for (PortraitType type : PortraitTypes)
                QCOMPARE(TypeBox(dialog, type)->text(), (index ? texture : visible)[SlotOf(type)]);
        }
    }

    // Follows one set of marks through the menu, a double click and a direct click on a mark. The
    // caption is read after several of the steps because its count has to follow every way of
    // changing a mark.
    void checkMarksFollowTheMenuAndDoubleClicks() {
        LoadedWindow loaded;
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        dialog.show();
        QListWidget* list = EntryList(dialog);
        list->clearSelection();
        list->item(1)->setSelected(true);
        list->item(3)->setSelected(true);
        MenuAction(dialog, "checkHighlightedAction")->trigger();
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{1, 3}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (2 / 5)"));
        MenuAction(dialog, "checkAllAction")->trigger();
        QCOMPARE(dialog.checkedCount(), 5);
        list->item(4)->setSelected(false);
        MenuAction(dialog, "uncheckHighlightedAction")->trigger();
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{0, 2, 4}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (3 / 5)"));

        list->setCurrentRow(2);
        // A click on the line, then the second click of the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LinePoint(dialog, 2));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, LinePoint(dialog, 2));
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{0, 4}));
        QCOMPARE(dialog.checkedCount(), 2);
        MenuAction(dialog, "uncheckAllAction")->trigger();
        QVERIFY(CheckedLines(dialog).empty());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (0 / 5)"));

        // A click on a check mark.
        list->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (1 / 5)"));
    }

    void aDragSetsTheLinesBetweenToTheOppositeOfTheFirst() {
        // Ten listed entries, so the range has room.
        UiGame game(SparseSpec(10, {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}}}));
        ScriptedDialogs dialogs;
        auto window = game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        ExportDialog dialog(window->game(), dialogs);
        dialog.show();
        QWidget* viewport = EntryList(dialog)->viewport();

        QTest::mousePress(viewport, Qt::LeftButton, {}, LinePoint(dialog, 3));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, LinePoint(dialog, 7));
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{3, 4, 5, 6, 7}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出图像 (5 / 10)"));

        EntryList(dialog)->item(1)->setCheckState(Qt::Checked);
        QTest::mousePress(viewport, Qt::LeftButton, {}, LinePoint(dialog, 7));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, LinePoint(dialog, 3));
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{1}));
        QCOMPARE(dialog.checkedCount(), 1);

        // Released where there is no line: no range.
        QTest::mousePress(viewport, Qt::LeftButton, {}, LinePoint(dialog, 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 2));
        QCOMPARE(CheckedLines(dialog), (std::vector<int>{1}));
    }

    void refusesWithTheThreeMessages() {
        LoadedWindow loaded;
        const std::string& ini = loaded->game().IniPath;
        const std::string out = MadeFolder(loaded, "out");
        const Bytes resBefore = ReadBytes(loaded.fixture.game.containerPath);
        // Each case fails one condition and meets the others, so the message shows which check
        // refused. storedTypes is the mask expected in the ini file afterwards, starting from 15,
        // all four types.
        struct Case {
            std::string folder;
            std::initializer_list<PortraitType> types;
            bool checkLines;
            QString message;
            int storedTypes;
        };
        // The stored masks reveal the order of the checks. A missing folder is refused before the
        // types are stored, so 15 stays although only the half-body is checked. With types chosen
        // but no entry checked, the types are already stored: 1 + 2 = 3.
        const Case cases[] = {
            {out + "gone/", {Half}, true, "您所指定的文件夹不存在，请重新选择。", 15},
            {out, {}, true, "没有选择导出头像类型。", 15}, // no type is not stored
            {out, {Small, Micro}, false, "没有选择导出的项目。", 3},
        };
        for (const Case& c : cases) {
            QVERIFY(WriteSetting(ini, settings::ExportFolder, c.folder).Ok());
            QVERIFY(WriteSetting(ini, settings::ExportTypes, 15).Ok());
            // All cases share one window and its recorded messages, so these are cleared to let
            // the count of one below refer to this case alone.
            loaded.dialogs.Messages.clear();
            ExportDialog dialog(loaded->game(), loaded.dialogs);
            CheckOnly(dialog, c.types);
            if (c.checkLines) MenuAction(dialog, "checkAllAction")->trigger();
            QTest::mouseClick(Control<QPushButton>(dialog, "startButton"), Qt::LeftButton);
            QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
            const ScriptedDialogs::Message& message = loaded.dialogs.Messages.back();
            QCOMPARE(message.Text, c.message);
            QCOMPARE(message.Caption, QStringLiteral("错误"));
            QCOMPARE(message.Icon, MsgIcon::Error);
            QCOMPARE(ReadSetting(ini, settings::ExportTypes), c.storedTypes);
            QVERIFY(FilesIn(out).empty());
            QVERIFY(Control<QProgressBar>(dialog, "progressBar")->isHidden());
        }
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), resBefore);
    }

    // Runs a whole export of one type over the five lines and checks the run from three sides: the
    // controls while it works, the settings and files it leaves, and the closing message.
    void exportsTheCheckedEntriesAndStoresTheChoices() {
        LoadedWindow loaded;
        const std::string& ini = loaded->game().IniPath;
        const std::string out = MadeFolder(loaded, "out");
        QVERIFY(WriteSetting(ini, settings::ExportFolder, out).Ok());
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        CheckOnly(dialog, {Medium});
        Control<QComboBox>(dialog, "kindChoice")->setCurrentIndex(1);
        MenuAction(dialog, "checkAllAction")->trigger();
        std::vector<int> progress;
        bool barShown = true, buttonsDisabled = true;
        // The run happens inside the click on the start button, so this handler is the only place
        // where its intermediate state can be seen. A failing QCOMPARE in here returns from the
        // lambda only, but is still recorded as a failure of the test.
        connect(&dialog, &ExportDialog::exportProgressed, [&](int done, int total) {
            progress.push_back(done);
            QCOMPARE(total, 5);
            // isVisibleTo asks whether the bar would show if the dialog did. The dialog is never
            // shown in this test, so isVisible would be false throughout.
            barShown =
                barShown && Control<QProgressBar>(dialog, "progressBar")->isVisibleTo(&dialog);
            buttonsDisabled = buttonsDisabled &&
                              !Control<QPushButton>(dialog, "startButton")->isEnabled() &&
                              !Control<QPushButton>(dialog, "closeButton")->isEnabled();
        });
        QTest::mouseClick(Control<QPushButton>(dialog, "startButton"), Qt::LeftButton);

        // Progress counts entries and not files: it reaches 5 although a single file is written,
        // so blank images still move the bar on.
        QCOMPARE(progress, (std::vector<int>{1, 2, 3, 4, 5}));
        QVERIFY(barShown);
        QVERIFY(buttonsDisabled);
        QVERIFY(Control<QPushButton>(dialog, "startButton")->isEnabled());
        QVERIFY(Control<QPushButton>(dialog, "closeButton")->isEnabled());
        QVERIFY(Control<QProgressBar>(dialog, "progressBar")->isHidden());
        // Only the medium head was checked, which is the fourth bit: 8. The kind is stored as the
        // index in the combo box, 1 for PNG.
        QCOMPARE(ReadSetting(ini, settings::ExportTypes), 8);
        QCOMPARE(ReadSetting(ini, settings::ExportFormat), 1);
        // Only entry 0 has a medium head; the others' are blank.
        QCOMPARE(FilesIn(out), (std::set<std::string>{"0000_曹操_4.PNG"}));
        const Bitmap medium = LoadImageFile(out + "0000_曹操_4.PNG", ReadFormat::Bgra32).Picture;
        QCOMPARE(medium.Width(), 90);
        QCOMPARE(medium.Height(), 128);
        // The file is cut to the visible 90 × 128, while the expected texture is the full one.
        // Both start at the top left, so the file's last pixel, (89, 127), is found at the same
        // place in the texture.
        QCOMPARE(PixelAt(medium, 89, 127), PixelAt(ExpectedTexture(3, 0), 89, 127));

        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        const ScriptedDialogs::Message& message = loaded.dialogs.Messages.back();
        // The files written are counted; the blank images are said apart.
        QVERIFY2(QRegularExpression(QStringLiteral("^已导出 1 幅图像，总共花费 \\d+\\.\\d{3} 秒。"
                                                   "\n\n4 幅空白图像没有内容，未导出。$"))
                     .match(message.Text)
                     .hasMatch(),
                 qPrintable(message.Text));
        QCOMPARE(message.Caption, QStringLiteral("提示"));
        QCOMPARE(message.Icon, MsgIcon::None);
        QCOMPARE(message.Buttons, MsgButtons::Ok);
    }

    // Exports the same half-body with the names option on and compares it with the stored texture,
    // pixel by pixel: alpha has to match everywhere, while some colours must differ.
    void theNamesOptionChangesOnlyTheHalfBodysColours() {
        LoadedWindow loaded;
        const std::string out = MadeFolder(loaded, "out");
        QVERIFY(WriteSetting(loaded->game().IniPath, settings::ExportFolder, out).Ok());
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        CheckOnly(dialog, {Half});
        Control<QCheckBox>(dialog, "namesBox")->setChecked(true);
        EntryList(dialog)->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(Control<QPushButton>(dialog, "startButton"), Qt::LeftButton);

        const Bitmap named = LoadImageFile(out + "0000_曹操_3.BMP", ReadFormat::Bgra32).Picture;
        // Checked before the loop, which reads 360 columns from both pictures. The texture has
        // 512, of which the export keeps the visible 360.
        QCOMPARE(named.Width(), 360);
        const Bitmap stored = ExpectedTexture(2, 0);
        int colourChanges = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 360; ++x) {
                const auto a = PixelAt(named, x, y), b = PixelAt(stored, x, y);
                QCOMPARE(a[3], b[3]);
                if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++colourChanges;
            }
        // A lower bound instead of an exact count, so the test does not depend on how the font in
        // use draws the text.
        QVERIFY(colourChanges > 50);
    }

    void theClosingMessageCountsFilesThatCouldNotBeWritten() {
        LoadedWindow loaded;
        const std::string out = MadeFolder(loaded, "out");
        // A folder that bears the name of a target file makes exactly one write fail while the
        // rest of the output folder stays writable.
        fs::create_directories(out + "0000_曹操_1.TGA"); // a folder in the way
        QVERIFY(WriteSetting(loaded->game().IniPath, settings::ExportFolder, out).Ok());
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        CheckOnly(dialog, {Small, Micro});
        Control<QComboBox>(dialog, "kindChoice")->setCurrentIndex(3);
        MenuAction(dialog, "checkAllAction")->trigger();
        QTest::mouseClick(Control<QPushButton>(dialog, "startButton"), Qt::LeftButton);

        const QString text = loaded.dialogs.Messages.at(0).Text;
        // Five entries with two types make ten images. Entry 1 has no micro head, which leaves
        // nine, and the blocked small head of entry 0 leaves eight written. One failure must not
        // stop the remaining files.
        QVERIFY2(text.startsWith(QStringLiteral("已导出 8 幅图像，总共花费 ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("其中 1 个文件未能写入：\n") +
                               QString::fromStdString(out) +
                               QStringLiteral("0000_曹操_1.TGA（不是普通文件）")),
                 qPrintable(text));
        QCOMPARE(dialog.lastResult().Written.size(), std::size_t(8));
        // The folder in the way must still be there, so the export may not clear a path before
        // writing to it.
        QVERIFY(fs::is_directory(out + "0000_曹操_1.TGA"));
    }

    // "取消" stops a run between entries; closing the window during a run asks first, and Yes
    // stops it and closes the window once the outcome is told. The window keeps its size.
    void aRunCanBeStoppedAndClosingAsks() {
        // A new window and output folder for each way of stopping, so neither the messages nor the
        // files of the first round can count in the second.
        for (const bool byClosing : {false, true}) {
            LoadedWindow loaded;
            const std::string out = MadeFolder(loaded, byClosing ? "closed" : "stopped");
            QVERIFY(WriteSetting(loaded->game().IniPath, settings::ExportFolder, out).Ok());
            ExportDialog dialog(loaded->game(), loaded.dialogs);
            dialog.show();
            CheckOnly(dialog, {Small});
            MenuAction(dialog, "checkAllAction")->trigger();
            const QSize size = dialog.size();
            auto* stop = dialog.findChild<QPushButton*>(QStringLiteral("stopButton"));
            QVERIFY(stop && !stop->isVisible());
            bool sizeKept = true;
            connect(&dialog, &ExportDialog::exportProgressed, [&](int done, int) {
                // Compared at each step, because the bar and the stop button appear only for the
                // run and could push the layout to another size.
                sizeKept = sizeKept && dialog.size() == size;
                if (done != 1) return;
                QVERIFY(stop->isVisible());
                if (byClosing) {
                    // The answer has to be queued before close is called, since the question is
                    // asked during that call.
                    loaded.dialogs.Answers.push_back(MsgResult::Yes);
                    dialog.close();
                    QVERIFY(dialog.isVisible()); // not before the run has ended
                } else {
                    stop->click();
                }
            });
            QTest::mouseClick(Control<QPushButton>(dialog, "startButton"), Qt::LeftButton);
            QVERIFY(sizeKept);
            QVERIFY(dialog.lastResult().Cancelled);
            // The stop came after the first of five entries, so a run that ignored it would report
            // all five as done.
            QVERIFY(dialog.lastResult().EntriesDone < 5);
            const QString text = loaded.dialogs.Messages.back().Text;
            QVERIFY2(text.contains(QStringLiteral("导出已取消。")), qPrintable(text));
            QCOMPARE(dialog.isVisible(), !byClosing);
            QVERIFY(!stop->isVisible());
            // When closing, the question comes first and the outcome last, so front and back are
            // different messages.
            if (byClosing)
                QCOMPARE(loaded.dialogs.Messages.front().Text,
                         QStringLiteral("导出尚未完成，是否取消导出？"));
        }
    }

    // The folder field shows the start of a long path; the whole path is its tooltip.
    void theFolderFieldShowsTheStartOfThePath() {
        LoadedWindow loaded;
        const std::string out = MadeFolder(loaded, std::string(60, 'x'));
        QVERIFY(WriteSetting(loaded->game().IniPath, settings::ExportFolder, out).Ok());
        ExportDialog dialog(loaded->game(), loaded.dialogs);
        // QLineEdit scrolls to keep its cursor in view, and setting a text leaves the cursor at
        // the end. Position 0 is therefore what makes the start of a long path visible.
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->cursorPosition(), 0);
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->toolTip(), QString::fromStdString(out));
        QCOMPARE(Control<QLineEdit>(dialog, "folderField")->text(), QString::fromStdString(out));
    }

    void opensFromTheFileMenuAtZeroEachTimeAndKeepsTheChosenFolder() {
        LoadedWindow loaded;
        const std::string chosen = MadeFolder(loaded, "chosen");
        loaded.dialogs.Folders.push_back(QString::fromStdString(chosen));
        QStringList captions, folders;
        int failedOpenings = 0;
        // Runs while the dialog is modal. It must close the dialog itself, or the trigger that
        // opened it would not return. The first visit checks a line and picks a folder without
        // exporting; the second presses start straight away.
        auto inspect = [&](bool chooseFolder) {
            auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ++failedOpenings;
                return;
            }
            captions << dialog->windowTitle();
            folders << Control<QLineEdit>(*dialog, "folderField")->text();
            if (chooseFolder) {
                EntryList(*dialog)->item(0)->setCheckState(Qt::Checked);
                QTest::mouseClick(Control<QPushButton>(*dialog, "folderButton"), Qt::LeftButton);
            } else {
                QTest::mouseClick(Control<QPushButton>(*dialog, "startButton"), Qt::LeftButton);
            }
            QTest::mouseClick(Control<QPushButton>(*dialog, "closeButton"), Qt::LeftButton);
        };
        // The timer is set before the action is triggered, because the trigger blocks in the
        // dialog's own event loop. The timer then fires inside that loop, when the dialog is the
        // active modal window.
        QTimer::singleShot(0, loaded.window.get(), [&] { inspect(true); });
        Act(*loaded, "exportAllAction")->trigger();
        QTimer::singleShot(0, loaded.window.get(), [&] { inspect(false); });
        Act(*loaded, "exportAllAction")->trigger();

        QCOMPARE(failedOpenings, 0);
        QCOMPARE(captions, (QStringList{"导出图像 (0 / 5)", "导出图像 (0 / 5)"}));
        QCOMPARE(folders.at(0), QString::fromStdString(loaded->game().ProgramDir + "Faces/"));
        // No export ran in between, so choosing the folder is enough to keep it for the next
        // opening.
        QCOMPARE(folders.at(1), QString::fromStdString(chosen));
        QCOMPARE(loaded.dialogs.FolderPickers.size(), std::size_t(1));
        QCOMPARE(loaded.dialogs.FolderPickers[0].Title, QStringLiteral("请选择一个文件夹"));
        QCOMPARE(loaded.dialogs.FolderPickers[0].InitialFolder, folders.at(0));
        QCOMPARE(ReadSetting(loaded->game().IniPath, settings::ExportFolder), chosen);
        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        // The line checked on the first visit is forgotten: pressing start on the second one is
        // refused for having no entry.
        QCOMPARE(loaded.dialogs.Messages[0].Text, QStringLiteral("没有选择导出的项目。"));
    }

    void theSingleExportWritesTheFourTexturesIntoFaces() {
        LoadedWindow loaded;
        const std::string faces = loaded->game().ProgramDir + "Faces/";
        // Removing the folder first makes the export create it, and ensures that the files read
        // back below come from this run.
        fs::remove_all(faces);
        loaded->selectRow(0);
        Act(*loaded, "exportPngAction")->trigger();

        QString expected = QStringLiteral("文件保存为：\n");
        for (int type = 1; type <= 4; ++type)
            expected += QStringLiteral("\n    ") + QString::fromStdString(faces) +
                        QStringLiteral("0000_曹操_%1.PNG").arg(type);
        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(loaded.dialogs.Messages[0].Text, expected);
        QCOMPARE(loaded.dialogs.Messages[0].Icon, MsgIcon::None);
        for (int slot = 0; slot < 4; ++slot) {
            const Bitmap written =
                LoadImageFile(faces + "0000_曹操_" + std::to_string(slot + 1) + ".PNG",
                              ReadFormat::Bgra32)
                    .Picture;
            // Compares whole textures, unlike the batch export's default, which cuts the pictures
            // to their visible size. The slot counts from 0 and the number in the file name from
            // 1.
            QVERIFY(written == ExpectedTexture(slot, 0));
        }

        // Entry 1 has its small head only: four lines, one file.
        loaded.dialogs.Messages.clear();
        loaded->selectRow(1);
        Act(*loaded, "exportBmpAction")->trigger();
        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        // The message lists all four names even when a type is blank, so its line count says
        // nothing about how many files exist; those are checked on disk.
        QCOMPARE(loaded.dialogs.Messages[0].Text.count(QStringLiteral("\n    ")), 4);
        QVERIFY(fs::exists(faces + "0001_1_1.BMP"));
        QVERIFY(!fs::exists(faces + "0001_1_3.BMP"));
    }

    void theSingleExportOfABlankSmallHeadDoesNothing() {
        LoadedWindow loaded;
        Act(*loaded, "showAllAction")->trigger(); // lists entry 2, blank in every set
        // Rows shift when the blank entries are listed, so the row is looked up by entry number. A
        // negative result would mean the entry is not listed.
        const int row = loaded->game().RowOfEntry(2);
        QVERIFY(row >= 0);
        loaded->selectRow(row);
        const std::string faces = loaded->game().ProgramDir + "Faces/";
        // The folder may or may not exist at this point. Counting a missing one as empty lets the
        // comparison afterwards cover both cases.
        const std::size_t before = fs::exists(faces) ? FilesIn(faces).size() : 0;
        loaded.dialogs.Messages.clear();
        Act(*loaded, "exportJpegAction")->trigger();
        QVERIFY(loaded.dialogs.Messages.empty());
        QCOMPARE(fs::exists(faces) ? FilesIn(faces).size() : 0, before);
    }
};

VISAGIST_UI_TEST(ExportDialogTest)
#include "ExportDialog_test.moc"
