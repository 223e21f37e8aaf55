// Loading the game into the main window, finding the game folder, and what closing saves.
#include "UiFixture.h"
#include "UiTest.h"

#include "game/OwnerNames.h"
#include "game/PortraitList.h"
#include "game/Rebuild.h"
#include "game/WriteLock.h"
#include "text/QtBitmap.h"
#include "ui/PortraitListModel.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <future>
#include <thread>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Column 1 gives entry numbers, and another value gives the displayed names, so one helper reads
// both text columns as strings. Rows come out in list order, so a test compares a whole column in
// one step and sees a missing, extra or misplaced row at once.
QStringList Column(const MainWindow& window, int column) {
    QStringList values;
    for (int row = 0; row < window.game().RowCount(); ++row)
        values << (column == 1 ? QString::number(window.game().Row(row).Entry)
                               : RowName(window, row));
    return values;
}

// The position in the result is the row and the value is the index into the window's icon store.
// Rows without a micro head share index 0, so the numbers need not follow the row order.
std::vector<int> IconIndexes(const MainWindow& window) {
    std::vector<int> icons;
    for (int row = 0; row < window.game().RowCount(); ++row)
        icons.push_back(RowIcon(window, row));
    return icons;
}

// The restore command is not among them: it follows the selected entry's backup.
bool LoadedMenusEnabled(const MainWindow& window) {
    return MenuOf(window, "editMenu")->menuAction()->isEnabled() &&
           MenuOf(window, "viewMenu")->menuAction()->isEnabled() &&
           MenuOf(window, "optionsMenu")->menuAction()->isEnabled() &&
           Act(window, "exportAllAction")->isEnabled() &&
           Act(window, "importAllAction")->isEnabled() && Act(window, "rebuildAction")->isEnabled();
}

// This is not the opposite of LoadedMenusEnabled: a window with half its commands enabled fails
// both. Before a load the tests ask for this one to be false, which also covers the restore
// command.
bool AnyLoadedMenuEnabled(const MainWindow& window) {
    return MenuOf(window, "editMenu")->menuAction()->isEnabled() ||
           MenuOf(window, "viewMenu")->menuAction()->isEnabled() ||
           MenuOf(window, "optionsMenu")->menuAction()->isEnabled() ||
           Act(window, "exportAllAction")->isEnabled() ||
           Act(window, "importAllAction")->isEnabled() ||
           Act(window, "rebuildAction")->isEnabled() || Act(window, "restoreAction")->isEnabled();
}

// The eight name bytes of an entry in data.bin.
Bytes StoredName(const std::string& homeDir, int entry) {
    // The file is read anew on each call, so the result is what is on disk at that moment and not
    // what the window holds. It must reach at least to byte 8 * entry + 8; for entry 1201 that is
    // bytes 9608 to 9615.
    const Bytes dataBin = ReadBytes(homeDir + "data.bin");
    return Bytes(dataBin.begin() + 8 * entry, dataBin.begin() + 8 * entry + 8);
}

// Builds the stored form of a name: UTF-16, low byte first, at most four units, the rest zero.
// "曹操" is 66F9 64CD and gives F9 66 CD 64 00 00 00 00; an empty name gives eight zeros, which is
// how a cleared name is expected in data.bin.
Bytes NameBytes(const std::u16string& name) {
    Bytes bytes(8, 0);
    for (std::size_t i = 0; i < name.size() && i < 4; ++i) {
        bytes[2 * i] = std::uint8_t(name[i] & 0xFF);
        bytes[2 * i + 1] = std::uint8_t(name[i] >> 8);
    }
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own game folder. Fixture, dialogs and window are
// declared in that order, so the window is destroyed first, while the dialogs it talks to and the
// files still exist. Q_OBJECT in a .cpp file needs the .moc include after the class.
class MainWindowLoadTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the window before and after one load, so that what is enabled afterwards is known to
    // come from the load.
    void loadFillsTheListAndEnablesTheMenus() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        QVERIFY(!AnyLoadedMenuEnabled(*window));
        QVERIFY(!window->listMenuEnabled());

        Act(*window, "loadAction")->trigger();
        QCOMPARE(Column(*window, 1), QStringList({"0", "1", "3", "1200", "1201"}));
        // Entry 1 has no name in data.bin and shows its own number. The entries from 1200 on are
        // named by a count that starts at 1, so 1201 becomes the second one.
        QCOMPARE(Column(*window, 2), QStringList({"曹操", "1", "AB", "新武将1", "新武将2"}));
        // Index 0 is the black icon, used here by entry 1, which has no micro head. The four
        // entries that have one take 1 to 4 in list order, which makes five icons in total.
        QCOMPARE(IconIndexes(*window), std::vector<int>({1, 0, 2, 3, 4}));
        QCOMPARE(window->game().IconCount(), 5);
        QCOMPARE(ListIcon(*window, 0).pixel(5, 5), qRgb(0, 0, 0));
        // Pattern pixels are stored blue, green, red, so the indexes run backwards to form a Qt
        // colour. Row 2 is entry 3, hence the 3 in the call; the 7 and 9 are the same x and y that
        // are read from the icon.
        const auto micro = PatternPixel(1, 3, 7, 9);
        QCOMPARE(ListIcon(*window, 2).pixel(7, 9), qRgb(micro[2], micro[1], micro[0]));

        // The count covers blank entries too, so it is the highest entry number plus one and not
        // the number of rows.
        QCOMPARE(int(window->game().EntryCount), 1202);
        // Rows and entry numbers part ways as soon as a blank entry is left out: entry 3 sits in
        // row 2, and the unlisted entry 2 has no row and gives -1.
        QCOMPARE(window->game().RowOfEntry(3), 2);
        QCOMPARE(window->game().RowOfEntry(2), -1);
        QCOMPARE(window->game().GameLanguage, 2052);
        QCOMPARE(window->game().GameExeName, std::string("San12.exe"));
        const QString hint = QStringLiteral("文件：%1 ( %2 字节 )")
                                 .arg(QString::fromStdString(fixture.game.containerPath))
                                 .arg(fixture.game.layout.fileSize);
        QCOMPARE(window->fileHint(), hint);
        QCOMPARE(window->statusText(0), hint);

        QVERIFY(LoadedMenusEnabled(*window));
        QVERIFY(window->listMenuEnabled());
        // A load selects the first row by itself. The panel counts from one, so row 0 of five
        // reads 1 / 5.
        QCOMPARE(window->selectedRow(), 0);
        QCOMPARE(window->statusText(1), QStringLiteral("1 / 5"));
        // Blank entries are switched off by every load; listed ones keep their flag.
        for (int entry : {2, 4, 1199})
            QVERIFY(!fixture.game.EnableBit(entry));
        for (int entry : {0, 1, 3, 1200, 1201})
            QVERIFY(fixture.game.EnableBit(entry));
        QCOMPARE(dialogs.Unscripted, 0);
        QVERIFY(dialogs.Messages.empty());
    }

    // A game whose folder is known loads as the program starts; an unknown one waits for the
    // user, who is not asked.
    void aKnownGameLoadsAtStart() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        window->loadKnownGame();
        QCOMPARE(window->game().RowCount(), 5);
        // The first window is destroyed before the setting changes, so the second one starts with
        // the new folder and nothing is left over from the first load.
        window.reset();

        QVERIFY(WriteSetting(fixture.game.iniPath, settings::GameFolder, fixture.game.documentsDir)
                    .Ok());
        window = fixture.game.Window(dialogs);
        window->loadKnownGame();
        // The documents folder holds no container, so the list stays empty. The load command would
        // open the folder picker in this situation; the start must not.
        QCOMPARE(window->game().RowCount(), 0);
        QVERIFY(dialogs.GamePickers.empty());
    }

    // On the screen, the window is drawn before a known game's load, and the loaded list before
    // the check of the game's files, which here finds a rebuild's left-over file.
    void aShownWindowIsDrawnBeforeTheLoadAndTheListBeforeTheCheck() {
        StandardUiGame fixture;
        fx::WriteFileBytes(fixture.game.containerPath + RebuildOldSuffix, Bytes(16, 0));
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        window->show();
        bool loaded = false, drawnFirst = false;
        QString statusAfterLoad;
        // The callback captures the test's local variables by reference and sets loaded last. Once
        // loaded is seen to be true, the other two results have been written as well.
        window->runAfterFirstFrame([&] {
            drawnFirst = window->windowHandle()->isExposed() && window->game().RowCount() == 0;
            window->loadKnownGame();
            // Read before control goes back to the event loop, so the panel still shows the file
            // hint and not yet the result of the check.
            statusAfterLoad = window->statusText(0);
            loaded = true;
        });
        // The callback must not run inside the call that registers it. QTRY_VERIFY then processes
        // events until the first frame has been drawn and the callback has run.
        QVERIFY(!loaded);
        QTRY_VERIFY(loaded);
        QVERIFY(drawnFirst);
        QCOMPARE(window->game().RowCount(), 5);
        QCOMPARE(statusAfterLoad, window->fileHint());
        // The result of the check replaces the hint in the same panel some time later, so this too
        // has to wait with events running.
        QTRY_VERIFY2(window->statusText(0).startsWith(QStringLiteral("资源文件检查发现 1 个问题")),
                     qPrintable(window->statusText(0)));
    }

    // Loads twice from a table with every bit off. The first load, without the option, leaves the
    // bits off, so the change after the second one is due to the option.
    void autoEnableSwitchesOnEntriesWithAMicroHead() {
        StandardUiGame fixture;
        fixture.game.SetEnableTable([](int) { return false; });
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        for (int entry : {0, 3, 1200, 1201})
            QVERIFY(!fixture.game.EnableBit(entry));

        Act(*window, "autoEnableAction")->setChecked(true);
        Act(*window, "loadAction")->trigger();
        for (int entry : {0, 3, 1200, 1201})
            QVERIFY(fixture.game.EnableBit(entry));
        // Entry 1 has a small head and is in the list, but the option goes by the micro head
        // alone. Entry 2 is blank and stays off for that reason.
        QVERIFY2(!fixture.game.EnableBit(1), "listed, but without a micro head");
        QVERIFY(!fixture.game.EnableBit(2));
    }

    // A load has to switch off the bit of blank entry 2, which needs the write lock. With the lock
    // held elsewhere, the list must still fill, the table must stay as it was, and the user must
    // be told once.
    void enableBitsThatCannotBeSwitchedAreReported() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        const Bytes table = ReadBytes(fixture.game.tablePath); // entry 2 is on: to be switched off
        {
            // Another Visagist is changing the game's files all the while.
            std::promise<void> held, done;
            // The two promises fix the order: the thread reports once it has the lock and then
            // keeps it until told to stop. The lock is a local of the thread's function, so it is
            // released when that function ends.
            std::thread other([&] {
                const WriteLock lock = WriteLock::Acquire(fixture.game.gameDir);
                held.set_value();
                done.get_future().wait();
            });
            // Without this wait the load could reach the table before the other thread has the
            // lock, and the test would pass or fail by chance.
            held.get_future().wait();
            Act(*window, "loadAction")->trigger();
            done.set_value();
            // The thread must be joined before the block ends, since destroying a running
            // std::thread terminates the program and the thread uses the promises by reference. No
            // QVERIFY stands between start and join, because a failing one returns from the
            // function at once.
            other.join();
        }
        QCOMPARE(window->game().RowCount(), 5);
        QVERIFY(ReadBytes(fixture.game.tablePath) == table);
        QCOMPARE(dialogs.Messages.size(), std::size_t(1));
        QVERIFY2(dialogs.Messages[0].Text.startsWith(QStringLiteral("头像的启用开关未能写入：")),
                 qPrintable(dialogs.Messages[0].Text));
        QVERIFY(dialogs.Messages[0].Text.contains(QStringLiteral("另一个 Visagist")));
    }

    void showAllListsBlankEntriesAndLeavesThemOn() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        // The load has just switched the blank entries off. Setting every bit again lets the check
        // below tell "left alone" from "was off already".
        fixture.game.SetEnableTable([](int) { return true; });

        Act(*window, "showAllAction")->trigger();
        QVERIFY(Act(*window, "showAllAction")->isChecked());
        // With blank entries shown, each entry has a row, so row and entry number are equal; row 2
        // is entry 2 with the black icon 0.
        QCOMPARE(window->game().RowCount(), 1202);
        QCOMPARE(RowIcon(*window, 2), 0);
        QCOMPARE(window->game().RowOfEntry(2), 2);
        QVERIFY(fixture.game.EnableBit(2));

        Act(*window, "showAllAction")->trigger();
        QVERIFY(!Act(*window, "showAllAction")->isChecked());
        // Turning the option off hides the blank entries again and also switches their bits off,
        // as a plain load does.
        QCOMPARE(window->game().RowCount(), 5);
        QVERIFY(!fixture.game.EnableBit(2));
    }

    // The rows follow the order of the search: the program's own folder, the stored path, then the
    // picker. The container beside the program has three entries and the game's has five, so the
    // row count tells which of them was loaded.
    void gameFolderSearchOrder_data() {
        QTest::addColumn<QString>("storedGamePath"); // "game", "none" (a folder without the file)
        QTest::addColumn<bool>("containerBesideProgram");
        QTest::addColumn<QString>("pickerAnswer"); // "game", "" (cancel)
        QTest::addColumn<int>("pickerCalls");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("loadedFrom"); // "game", "home", ""

        QTest::newRow("the program's own folder wins") << "game" << true << "" << 0 << 3 << "home";
        QTest::newRow("the stored game path") << "game" << false << "" << 0 << 5 << "game";
        QTest::newRow("a separator alone is empty") << "\\" << false << "game" << 1 << 5 << "game";
        QTest::newRow("no file there, picker") << "none" << false << "game" << 1 << 5 << "game";
        QTest::newRow("picker cancelled") << "none" << false << "" << 1 << 0 << "";
    }
    void gameFolderSearchOrder() {
        QFETCH(QString, storedGamePath);
        QFETCH(bool, containerBesideProgram);
        QFETCH(QString, pickerAnswer);
        QFETCH(int, pickerCalls);
        QFETCH(int, rows);
        QFETCH(QString, loadedFrom);

        StandardUiGame fixture;
        UiGame& game = fixture.game;
        // For "game" the fixture's own setting is kept. For "none" the stored path is a real
        // folder without a container, and another value, such as the lone separator, is written as
        // it stands.
        if (storedGamePath == "none")
            QVERIFY(WriteSetting(game.iniPath, settings::GameFolder, game.documentsDir).Ok());
        else if (storedGamePath != "game")
            QVERIFY(WriteSetting(game.iniPath, settings::GameFolder, storedGamePath.toStdString())
                        .Ok());
        if (containerBesideProgram)
            fx::WriteFileBytes(game.homeDir + "RESFILES_01.BIN",
                               fx::BuildContainer(fx::StandardContainer(3)));
        ScriptedDialogs dialogs;
        // An empty answer scripts no folder, which the picker returns as a cancel.
        if (!pickerAnswer.isEmpty()) {
            std::string folder = game.gameDir;
            folder.pop_back(); // the picker gives folders without a trailing separator
            dialogs.Folders.push_back(QString::fromStdString(folder));
        }
        auto window = game.Window(dialogs);
        Act(*window, "loadAction")->trigger();

        QCOMPARE(int(dialogs.GamePickers.size()), pickerCalls);
        if (pickerCalls > 0) {
            QCOMPARE(dialogs.GamePickers[0].Title, QStringLiteral("请选择游戏所在目录:"));
            // The picker starts without a folder even in the rows where a stored path exists but
            // has no container.
            QCOMPARE(dialogs.GamePickers[0].InitialFolder, QString());
        }
        QCOMPARE(window->game().RowCount(), rows);
        const std::string expected = loadedFrom == "home"   ? game.homeDir
                                     : loadedFrom == "game" ? game.gameDir
                                                            : "";
        QCOMPARE(window->game().GameDir, expected);
        // The picked folder came without a trailing separator, while gameDir has one, so this also
        // checks that the separator is added before the path is stored.
        if (pickerCalls > 0 && !pickerAnswer.isEmpty())
            QCOMPARE(IniReadString(game.iniPath, "Option", "GamePath", ""), game.gameDir);
        // After a cancelled picker nothing is loaded, so the menus must not be in their loaded
        // state.
        QCOMPARE(LoadedMenusEnabled(*window), rows > 0);
    }

    void changeGameLocation() {
        StandardUiGame fixture;
        // The second game has four entries, the first five and the container added later two. The
        // row count thus shows which one is loaded at each step.
        UiGame other(fx::StandardContainer(4));
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();

        dialogs.Folders.push_back(QString::fromStdString(other.gameDir));
        Act(*window, "changeGameFolderAction")->trigger();
        // With a game loaded, the picker opens in that game's folder, unlike the first search,
        // which gives no starting folder.
        QCOMPARE(dialogs.GamePickers.back().InitialFolder,
                 QString::fromStdString(fixture.game.gameDir));
        QCOMPARE(window->game().GameDir, other.gameDir);
        QCOMPARE(window->game().RowCount(), 4);
        QCOMPARE(IniReadString(fixture.game.iniPath, "Option", "GamePath", ""), other.gameDir);

        dialogs.Folders.push_back(QString()); // cancelled: nothing changes
        Act(*window, "changeGameFolderAction")->trigger();
        QCOMPARE(window->game().GameDir, other.gameDir);

        // A container beside the program is still what loads.
        fx::WriteFileBytes(fixture.game.homeDir + "resfiles_01.bin",
                           fx::BuildContainer(fx::StandardContainer(2)));
        dialogs.Folders.push_back(QString::fromStdString(fixture.game.gameDir));
        Act(*window, "changeGameFolderAction")->trigger();
        // The folder picked is the first game's, yet the program's own folder comes first in the
        // search, so GameDir ends up as homeDir.
        QCOMPARE(window->game().GameDir, fixture.game.homeDir);
        QCOMPARE(window->game().RowCount(), 2);
    }

    // Goes through the three outcomes in turn: refused, confirmed with an unsaved name, and no
    // file to reset.
    void resetProgramData() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        QCOMPARE(RowName(*window, 0), QStringLiteral("曹操"));

        // Asked first; No keeps everything.
        const Bytes before = ReadBytes(fixture.game.homeDir + "data.bin");
        dialogs.Answers.push_back(MsgResult::No);
        Act(*window, "resetDataAction")->trigger();
        QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("询问"));
        QCOMPARE(ReadBytes(fixture.game.homeDir + "data.bin"), before);

        // An edited name is dropped, not saved into the fresh file by the reload's question.
        window->selectRow(0);
        dialogs.Texts.push_back(QStringLiteral("孙权"));
        Act(*window, "renameAction")->trigger();
        dialogs.Answers.push_back(MsgResult::Yes);
        // Counted after the rename and before the reset. If the reload asked about the edited
        // name, the count would rise by two, and a Yes there could write the old names into the
        // fresh file.
        const std::size_t asked = dialogs.Messages.size();
        Act(*window, "resetDataAction")->trigger();
        QCOMPARE(dialogs.Messages.size(), asked + 1); // only the reset's own question
        const Bytes shipped = ReadBytes(VISAGIST_SOURCE_DIR "/data/data.bin");
        QCOMPARE(ReadBytes(fixture.game.homeDir + "data.bin"), shipped);
        // The reset also reloads, so row 0 shows the default name of entry 0 and not the edited
        // one.
        QCOMPARE(RowName(*window, 0).toStdString(), DefaultOwnerName(fixture.game.homeDir, 0, 0));

        // Without data.bin nothing happens, not even a reload.
        std::filesystem::remove(fixture.game.homeDir + "data.bin");
        // The name is set straight in the loaded game and nowhere on disk. A reload would replace
        // it, so finding it again at the end proves that none took place.
        window->game().SetName(0, QStringLiteral("edited").toStdString());
        Act(*window, "resetDataAction")->trigger();
        QVERIFY(!std::filesystem::exists(fixture.game.homeDir + "data.bin"));
        QCOMPARE(RowName(*window, 0), QStringLiteral("edited"));
    }

    // The file is removed and the settings are written before the window is built, because
    // building it is what creates the files and reads the options. No game is loaded here.
    void startCreatesTheProgramsFiles() {
        StandardUiGame fixture;
        std::filesystem::remove(fixture.game.homeDir + "data.bin");
        QVERIFY(WriteSetting(fixture.game.iniPath, settings::ShowOwnerName, false).Ok());
        QVERIFY(WriteSetting(fixture.game.iniPath, settings::MaskHalfBody, true).Ok());
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        QCOMPARE(ReadBytes(fixture.game.homeDir + "data.bin"),
                 ReadBytes(VISAGIST_SOURCE_DIR "/data/data.bin"));
        QVERIFY(std::filesystem::is_directory(fixture.game.homeDir + "Faces"));
        QVERIFY(std::filesystem::is_directory(fixture.game.homeDir + "Backup"));
        QCOMPARE(window->game().DocumentsDir, fixture.game.documentsDir);
        QVERIFY(!Act(*window, "showNameAction")->isChecked());
        QVERIFY(Act(*window, "applyMaskAction")->isChecked());
        QCOMPARE(window->game().IniPath, fixture.game.homeDir + "visagist.Ini");
    }

    // The row is where the name is edited, the entry is where it is looked up in data.bin: row 2
    // is entry 3 and row 4 is entry 1201. An empty stored value stands for eight zero bytes.
    void closeSavesEditedNames_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("stored");

        QTest::newRow("a new name") << 1 << "赵云" << true << 1 << "赵云";
        QTest::newRow("four characters") << 1 << "诸葛孔明" << true << 1 << "诸葛孔明";
        QTest::newRow("null clears") << 0 << "null" << true << 0 << "";
        QTest::newRow("NULL clears") << 0 << "NULL" << true << 0 << "";
        QTest::newRow("spaces clear") << 0 << "    " << true << 0 << "";
        // A name equal to the entry's number is what the list shows for an unnamed entry, so it is
        // not saved. 关羽, which the test puts into the file for entry 3, has to survive.
        QTest::newRow("the entry's own number is skipped") << 2 << "3" << true << 3 << "关羽";
        QTest::newRow("new officers are never stored") << 4 << "王五" << true << 1201 << "";
        QTest::newRow("answered No") << 0 << "赵云" << false << 0 << "曹操";
    }
    void closeSavesEditedNames() {
        QFETCH(int, row);
        QFETCH(QString, newName);
        QFETCH(bool, answerYes);
        QFETCH(int, entry);
        QFETCH(QString, stored);

        StandardUiGame fixture;
        // Gives entries 0 and 3 known names before the load, so a skipped, cleared or refused save
        // can be told from a written one.
        fx::WriteFileBytes(
            fixture.game.homeDir + "data.bin",
            fx::DataBinBytes({{0, u"曹操"}, {3, u"关羽"}}, [](int) { return true; }));
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        window->selectRow(row);
        dialogs.Texts.push_back(newName);
        Act(*window, "renameAction")->trigger();
        QCOMPARE(dialogs.Queries.back().Caption, QStringLiteral("更改姓名"));
        QCOMPARE(dialogs.Queries.back().Prompt,
                 QStringLiteral("请输入图像所有者姓名（最多 4 个字）："));
        // The list shows the text exactly as typed, even "null" or spaces; these turn into a
        // cleared name only when data.bin is written.
        QCOMPARE(RowName(*window, row), newName);
        QVERIFY(window->game().NamesChanged());

        dialogs.Answers.push_back(answerYes ? MsgResult::Yes : MsgResult::No);
        window->show();
        // The close is accepted after No as well: the answer decides about saving, not about
        // closing.
        QVERIFY(window->close());
        QCOMPARE(dialogs.Messages.back().Text,
                 QStringLiteral("你已经修改了图像所有者名称，是否需要保存？"));
        QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("询问"));
        QCOMPARE(StoredName(fixture.game.homeDir, entry), NameBytes(stored.toStdU16String()));
        QCOMPARE(dialogs.Unscripted, 0);
    }

    void renamingToNothingNewChangesNothing_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("same name") << "曹操";
        QTest::newRow("empty") << "";
    }
    // An empty answer is no way to clear a name; that takes "null" or spaces. Neither answer marks
    // the names as changed, so closing has nothing to ask.
    void renamingToNothingNewChangesNothing() {
        QFETCH(QString, answer);
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        dialogs.Texts.push_back(answer);
        Act(*window, "renameAction")->trigger();
        QCOMPARE(RowName(*window, 0), QStringLiteral("曹操"));
        QVERIFY(!window->game().NamesChanged());
        window->show();
        window->close();
        QVERIFY2(dialogs.Messages.empty(), "no question without edited names");
    }

    // A name longer than data.bin keeps is refused, not cut without a word.
    void renamingRefusesANameTooLong() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        // Row 1 shows its entry number as its name. The six characters offered would need 12 bytes
        // where data.bin has eight, so the old text must stay and one warning must appear.
        window->selectRow(1);
        const QString before = RowName(*window, 1);
        dialogs.Texts.push_back(QStringLiteral("诸葛孔明先生"));
        Act(*window, "renameAction")->trigger();
        QCOMPARE(RowName(*window, 1), before);
        QVERIFY(!window->game().NamesChanged());
        QCOMPARE(dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("警告"));
        QVERIFY(dialogs.Messages.back().Text.contains(QStringLiteral("最多 4 个字")));
    }

    void closeStoresTheNameDisplayOption() {
        StandardUiGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        QVERIFY(Act(*window, "showNameAction")->isChecked());
        Act(*window, "showNameAction")->setChecked(false);
        window->show();
        window->close();
        // The default passed here is true, so a key that was never written would fail the test;
        // false can only come from the file.
        QVERIFY(!IniReadBool(fixture.game.iniPath, "Option", "ShowWord", true));
    }
};

VISAGIST_UI_TEST(MainWindowLoadTest)
#include "MainWindowLoad_test.moc"
