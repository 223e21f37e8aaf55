// Delete, swap by number and by drag and drop, restore, and the reports of failed writes.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "game/Journal.h"
#include "text/QtBitmap.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

// The item rows of an entry in the four sets.
std::array<Bytes, 4> ItemRows(const UiGame& game, int entry) {
    // The file is read afresh on each call, so rows taken before a command can be held against
    // those after it. A row is 8 bytes: the texture's position relative to its set, then its size.
    const Bytes file = ReadBytes(game.containerPath);
    std::array<Bytes, 4> rows;
    for (int slot = 0; slot < 4; ++slot) {
        const auto at =
            file.begin() +
            std::ptrdiff_t(game.layout.itemRowOffsets[std::size_t(slot)][std::size_t(entry)]);
        rows[std::size_t(slot)] = Bytes(at, at + 8);
    }
    return rows;
}

// Gives the middle of column 1 in viewport coordinates, which start below the header. rowDragOver
// and rowDropped take their points in the same coordinates.
QPoint RowPoint(const MainWindow& window, int row) {
    return window.listView()->visualRect(window.listView()->model()->index(row, 1)).center();
}

} // namespace

// Runs the editing commands through the main window and checks that the container on disk, the
// list and the preview agree afterwards. Each test builds its own LoadedWindow, queues answers or
// typed texts in its scripted dialogs, triggers an action, then compares file bytes, icons,
// selection or messages. The queues must be filled before the trigger, since the command asks
// while it runs. Row 0 is selected at the start. Rows are not entry numbers: row 1 is blank, row 2
// is entry 3 and row 4 is entry 1201.
class EditingCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void deleteBlanksTheEntry() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const Bytes before = ReadBytes(loaded.fixture.game.containerPath);
        Act(window, "deleteAction")->trigger(); // answered No
        const auto& question = loaded.dialogs.Messages.at(0);
        QCOMPARE(question.Text,
                 QStringLiteral("注意：图像删除后将不可恢复。你确定要执行此项操作吗？"));
        QCOMPARE(question.Caption, QStringLiteral("提示"));
        QCOMPARE(question.Icon, MsgIcon::Warning);
        QCOMPARE(question.DefaultButton, MsgResult::No);
        // Up to here the user has only refused, so not a byte of the container may differ.
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), before);

        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Act(window, "deleteAction")->trigger();
        // All four sets must be blanked, not just the one on show. A size of 48 leaves 4 bytes
        // after the 44-byte texture header.
        for (int slot = 0; slot < 4; ++slot)
            QCOMPARE(ItemSizeOnDisk(loaded.fixture.game, slot, 0), 48u);
        QVERIFY(!loaded.fixture.game.EnableBit(0));
        // Icon 0 is what a blank row shows; failedWritesAreReported uses the same value to tell
        // that a row kept its picture.
        QCOMPARE(RowIcon(window, 0), 0);
        QCOMPARE(PixelAt(window.game().WorkingImage(PortraitType::HalfBody), 100, 100),
                 (std::array<int, 4>{0, 0, 0, 0}));
        // Both messages are the question itself, so a delete that works adds no report of its own.
        QCOMPARE(int(loaded.dialogs.Messages.size()), 2);
    }

    // A delete that cannot start its change (the journal's place is taken by a folder) leaves
    // every image, the enable bit and the row as they were.
    void aRefusedDeleteChangesNothing() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        const Bytes before = ReadBytes(game.containerPath);
        const int icon = RowIcon(window, 0);
        // The folder has to be in place before the trigger, as the journal is what the delete
        // needs first.
        std::filesystem::create_directories(JournalPath(game.gameDir));
        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Act(window, "deleteAction")->trigger();

        // The first message is the question, the second the error, so the refusal comes after the
        // user has agreed.
        QCOMPARE(int(loaded.dialogs.Messages.size()), 2);
        QCOMPARE(loaded.dialogs.Messages[1].Caption, QStringLiteral("错误"));
        QCOMPARE(ReadBytes(game.containerPath), before);
        QVERIFY(game.EnableBit(0));
        QCOMPARE(RowIcon(window, 0), icon);
    }

    // Swap with a number: each invalid input gets its message and changes nothing.
    void swapByNumber_data() {
        QTest::addColumn<QVariant>("answer"); // a QString, or nothing for Cancel
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QVariant() << "";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("not a number") << QVariant(QStringLiteral("3a")) << "输入错误。";
        QTest::newRow("negative") << QVariant(QStringLiteral("-1")) << "您所输入的项目并不存在！";
        // Entries run from 0 to 1201, so 1202 is the first number past the end. It is not listed
        // either, yet gets the "does not exist" text: the range is checked before the list.
        QTest::newRow("beyond the entries")
            << QVariant(QStringLiteral("1202")) << "您所输入的项目并不存在！";
        QTest::newRow("not listed")
            << QVariant(QStringLiteral("2")) << "您所输入的项目并不在当前列表中！";
        QTest::newRow("a blank row") << QVariant(QStringLiteral("1")) << "不能交换到空白图像！";
    }
    void swapByNumber() {
        QFETCH(QVariant, answer);
        QFETCH(QString, message);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const Bytes before = ReadBytes(loaded.fixture.game.containerPath);
        // An invalid QVariant stands for Cancel and becomes nullopt. A QVariant made from an empty
        // QString is still valid, so the "empty" row sends an empty text, a different path with
        // the same silent result.
        loaded.dialogs.Texts.push_back(answer.isValid() ? std::optional(answer.toString())
                                                        : std::nullopt);
        Act(window, "swapToAction")->trigger();
        QCOMPARE(loaded.dialogs.Queries.at(0).Caption, QStringLiteral("交换图像"));
        QCOMPARE(loaded.dialogs.Queries.at(0).Prompt, QStringLiteral("请输入要交换到的图像编号："));
        // The box must open empty, with no number suggested.
        QCOMPARE(loaded.dialogs.Queries.at(0).Value, QString());
        if (message.isEmpty()) {
            QVERIFY(loaded.dialogs.Messages.empty());
        } else {
            QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
            QCOMPARE(loaded.dialogs.Messages[0].Text, message);
            QCOMPARE(loaded.dialogs.Messages[0].Buttons, MsgButtons::Ok);
        }
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), before);
        // A refused swap leaves the selection on the starting row too.
        QCOMPARE(window.selectedRow(), 0);
    }

    void swapByNumberExchangesTheEntries() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const auto rows0 = ItemRows(loaded.fixture.game, 0),
                   rows3 = ItemRows(loaded.fixture.game, 3);
        // Entry 3 sits on row 2 because entry 2 is not listed. The icons are asked for by row, the
        // item rows by entry number.
        const int icon0 = RowIcon(window, 0), icon3 = RowIcon(window, 2);
        loaded.dialogs.Texts.push_back(QStringLiteral("3"));
        Act(window, "swapToAction")->trigger();
        QVERIFY(loaded.dialogs.Messages.empty());
        // The 8-byte item rows change places in all four sets. As each holds a position within its
        // set, entry 3 now leads to entry 0's textures without the pixels having to move.
        QCOMPARE(ItemRows(loaded.fixture.game, 0), rows3);
        QCOMPARE(ItemRows(loaded.fixture.game, 3), rows0);
        QCOMPARE(RowIcon(window, 0), icon3);
        QCOMPARE(RowIcon(window, 2), icon0);
        // The selection follows the picture to its new row, so the preview checked next belongs to
        // entry 3.
        QCOMPARE(window.selectedRow(), 2);
        QVERIFY2(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0),
                 "entry 3 shows entry 0's half-body now");
        QCOMPARE(RowName(window, 2), QStringLiteral("AB")); // names stay with their numbers

        // With its own number: the file stays and so does the selection.
        const Bytes before = ReadBytes(loaded.fixture.game.containerPath);
        // Entry 3 is the selected one since the first swap, so this asks to swap it with itself.
        loaded.dialogs.Texts.push_back(QStringLiteral("3"));
        Act(window, "swapToAction")->trigger();
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), before);
        QCOMPARE(window.selectedRow(), 2);
    }

    // A blank row only onto a blank row, a row with images only onto one with images; nothing
    // while T1 is off or a picture is pending.
    void dragAcceptance_data() {
        QTest::addColumn<bool>("dragOn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target"); // -1: below the last row
        QTest::addColumn<bool>("accepted");
        QTest::newRow("images onto images") << true << false << 0 << 2 << true;
        QTest::newRow("images onto a blank row") << true << false << 0 << 1 << false;
        QTest::newRow("a blank row onto images") << true << false << 1 << 3 << false;
        // Source and target are the same row here, and the blank-onto-blank rule still accepts it.
        QTest::newRow("a blank row onto a blank row") << true << false << 1 << 1 << true;
        QTest::newRow("below the rows") << true << false << 0 << -1 << false;
        // This and the next row repeat the accepted drag from 0 to 2 with one condition changed,
        // so the refusal can only come from that condition.
        QTest::newRow("drag and drop off") << false << false << 0 << 2 << false;
        QTest::newRow("a picture pending") << true << true << 0 << 2 << false;
    }
    void dragAcceptance() {
        QFETCH(bool, dragOn);
        QFETCH(bool, pending);
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(bool, accepted);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        window.show();
        // rowDragOver is given only a point, so the dragged row is the selected one and must be
        // set first.
        window.selectRow(source);
        // Drag and drop is off in a fresh window and the action switches it on; a second trigger
        // is not wanted here.
        if (dragOn) Act(window, "dragSwapAction")->trigger();
        window.game().ImagePending = pending;
        // A target of -1 has no row to ask for its place, so the point is taken 100 pixels below
        // the middle of the last row.
        const QPoint point = target >= 0
                                 ? RowPoint(window, target)
                                 : RowPoint(window, window.game().RowCount() - 1) + QPoint(0, 100);
        QCOMPARE(window.rowDragOver(point), accepted);
    }

    void dropSwapsTheTwoEntries() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        window.show();
        Act(window, "dragSwapAction")->trigger();
        // Row 4 shows entry 1201, so the drop below must exchange the item rows of entries 0 and
        // 1201.
        const auto rows0 = ItemRows(loaded.fixture.game, 0),
                   rows1201 = ItemRows(loaded.fixture.game, 1201);
        const int icon0 = RowIcon(window, 0), icon1201 = RowIcon(window, 4);
        // The drop handler is called directly with row 0 selected, so no real mouse drag is
        // needed.
        window.rowDropped(RowPoint(window, 4));
        QCOMPARE(ItemRows(loaded.fixture.game, 0), rows1201);
        QCOMPARE(ItemRows(loaded.fixture.game, 1201), rows0);
        QCOMPARE(RowIcon(window, 0), icon1201);
        QCOMPARE(RowIcon(window, 4), icon0);
        QCOMPARE(window.selectedRow(), 4);
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0));

        const Bytes before = ReadBytes(loaded.fixture.game.containerPath);
        // A drop below the rows has no target: file and selection stay, and no message appears.
        window.rowDropped(RowPoint(window, 4) + QPoint(0, 200)); // on empty space
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), before);
        QCOMPARE(window.selectedRow(), 4);
        QVERIFY(loaded.dialogs.Messages.empty());
    }

    // Near the top the list scrolls up by 32 − y, near the bottom down by y − 485, with y in the
    // list's client pixels (its header included).
    void dragScrollsTheList() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        Act(window, "showAllAction")->trigger(); // every entry listed: a long list
        window.show();
        Act(window, "dragSwapAction")->trigger();
        QScrollBar* bar = window.listView()->verticalScrollBar();
        // Starting in the middle leaves room to scroll both ways; at either end the bar would stop
        // short and hide the step.
        bar->setValue(bar->maximum() / 2);
        // The viewport begins under the header and inside the frame, so its y less the frame width
        // is the header's height. Taking this off a client y gives the viewport y that rowDragOver
        // expects.
        const int header = window.listView()->viewport()->y() - window.listView()->frameWidth();
        struct Case {
            int clientY, scrolled;
        };
        // The cases lie on both sides of each limit: 24 scrolls by 24 - 32 = -8 while 25 does
        // nothing, and 500 does nothing while 501 scrolls by 501 - 485 = 16.
        for (const Case& c : {Case{20, -12}, Case{24, -8}, Case{25, 0}, Case{500, 0}, Case{501, 16},
                              Case{510, 25}}) {
            // The start is read again for each case because the bar keeps the movement of the
            // earlier ones.
            const int start = bar->value();
            window.rowDragOver(QPoint(60, c.clientY - header));
            QVERIFY2(bar->value() - start == c.scrolled, qPrintable(QString::number(c.clientY)));
        }
    }

    void restoreWritesTheBackupsBack() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        ReplaceAll(loaded, PatternPicture(512, 512, 9, 255));
        // Makes sure the replace really changed the texture; otherwise the comparisons after the
        // restore would pass with nothing done.
        QVERIFY(TextureOnDisk(game, 2, 0) != ExpectedTexture(2, 0));
        // The menu is opened before the enabled state is read, here and again after the restore.
        OpenMenu(MenuOf(window, "editMenu"));
        QVERIFY(Act(window, "restoreAction")->isEnabled());

        Act(window, "restoreAction")->trigger();
        for (int slot = 0; slot < 4; ++slot) {
            QVERIFY(TextureOnDisk(game, slot, 0) == ExpectedTexture(slot, 0));
            // Slots count from 0 and backup types from 1, hence slot + 1. A backup is gone once it
            // has been written back, which is why the command ends up disabled.
            QVERIFY(!std::filesystem::exists(BackupPath(game.homeDir, 0, slot + 1)));
        }
        QVERIFY2(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0),
                 "the preview shows the restored entry");
        // The list icon must be renewed as well, and match the micro head in the preview with its
        // alpha made opaque.
        QVERIFY(ListIcon(window, RowIcon(window, 0)) ==
                ToOpaqueImage(window.displayImage(PortraitType::MicroHead)->picture()));
        QVERIFY(loaded.dialogs.Messages.empty());
        OpenMenu(MenuOf(window, "editMenu"));
        QVERIFY(!Act(window, "restoreAction")->isEnabled());
    }

    void restoreStopsAtAnUnreadableBackup() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        ReplaceAll(loaded, PatternPicture(512, 512, 9, 255));
        // Three bytes are too few for a bitmap, so type 2 cannot be read while types 1, 3 and 4
        // keep the backups the replace made.
        fx::WriteFileBytes(BackupPath(game.homeDir, 0, 2), Bytes{'B', 'M', 0});
        Act(window, "restoreAction")->trigger();

        QVERIFY(TextureOnDisk(game, 0, 0) == ExpectedTexture(0, 0));
        QVERIFY(!std::filesystem::exists(BackupPath(game.homeDir, 0, 1)));
        // The restore goes through the types in order and stops at the first failure: type 1 is
        // written back and its backup removed, while types 2 to 4 keep theirs for another try.
        for (int type = 2; type <= 4; ++type)
            QVERIFY2(std::filesystem::exists(BackupPath(game.homeDir, 0, type)), "kept");
        QVERIFY(TextureOnDisk(game, 2, 0) != ExpectedTexture(2, 0));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        const auto& message = loaded.dialogs.Messages[0];
        QCOMPARE(message.Caption, QStringLiteral("错误"));
        // The message names the type that failed and also type 3, which was not reached, but not
        // type 1, which was restored.
        QVERIFY(message.Text.contains(QStringLiteral("微头像（类型编号：2）")));
        QVERIFY(message.Text.contains(QStringLiteral("半身像（类型编号：3）")));
        QVERIFY(!message.Text.contains(QStringLiteral("小头像（类型编号：1）")));
    }

    void restoreLeavesExtendedEntriesAlone() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        // Must come before ReplaceAll, which writes into the selected entry.
        window.selectRow(4); // entry 1201
        ReplaceAll(loaded, PatternPicture(512, 512, 9, 255));
        QVERIFY2(!std::filesystem::exists(BackupPath(game.homeDir, 1201, 1)), "no backup taken");
        // Taken after the replace, so the comparison covers the restore alone.
        const Bytes after = ReadBytes(game.containerPath);
        Act(window, "restoreAction")->trigger();
        QCOMPARE(ReadBytes(game.containerPath), after);
    }

    // A replace that cannot open the container says so in one message, naming the file; nothing
    // is claimed to have worked and the pictures stay for another try.
    void failedWritesAreReported() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        const std::string moved = game.containerPath + ".away";
        // Renaming the container makes it impossible to open, while the window keeps what it has
        // already loaded.
        std::filesystem::rename(game.containerPath, moved);
        ReplaceAll(loaded, PatternPicture(64, 64, 1, 255));
        // ReplaceAll places pictures for every type, yet the failure is reported once, not once
        // per type.
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QCOMPARE(loaded.dialogs.Messages[0].Caption, QStringLiteral("错误"));
        QVERIFY(loaded.dialogs.Messages[0].Text.contains(QStringLiteral("resfiles_01.bin")));
        QVERIFY(window.game().ImagePending && Act(window, "replaceAction")->isEnabled());

        // The delete asks, then the row's pending pictures are given up (a question of its
        // own), and the delete's refusal says why.
        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        Act(window, "deleteAction")->trigger();
        // One message from the failed replace, two questions and the delete's error make 4, so the
        // error is at index 3.
        QCOMPARE(int(loaded.dialogs.Messages.size()), 4);
        QCOMPARE(loaded.dialogs.Messages[3].Caption, QStringLiteral("错误"));
        QVERIFY2(!loaded.dialogs.Messages[3].Text.isEmpty(), "the refusal says why");
        QVERIFY2(RowIcon(window, 0) != 0, "the row keeps its icon");
        std::filesystem::rename(moved, game.containerPath);
    }

    // Without its backup a game portrait is not overwritten.
    void replaceWaitsForTheBackup() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        std::filesystem::remove_all(game.homeDir + "Backup");
        // With a file of that name in the way, the backup folder cannot be created again, so the
        // backup must fail.
        fx::WriteFileBytes(game.homeDir + "Backup", Bytes{1}); // a file where the folder was
        const Bytes before = ReadBytes(game.containerPath);
        ReplaceAll(loaded, PatternPicture(64, 64, 1, 255));
        // The whole container is compared, so no type may have been written before the missing
        // backup was noticed.
        QCOMPARE(ReadBytes(game.containerPath), before);
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QVERIFY(loaded.dialogs.Messages[0].Text.contains(QStringLiteral("替换已取消")));
        QVERIFY2(window.game().ImagePending && Act(window, "replaceAction")->isEnabled(),
                 "the picture stays");
    }
};

VISAGIST_UI_TEST(EditingCommandsTest)
#include "EditingCommands_test.moc"
