// The rebuild through the window: question, progress while the copy runs, size message, reload,
// and the failure path that leaves the old file as it was.
#include "UiFixture.h"
#include "UiTest.h"

#include "ui/PortraitListModel.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Eight entries, entry 0 with all four images, entry 1 with a small head; a block that is not
// an image set after the four sets; and 1000 bytes of abandoned data at the end.
struct RebuildGame {
    // Members are initialized in the order they are declared, so spec has to stay ahead of game
    // and tidy, which are both made from it.
    fx::ContainerSpec spec = [] {
        fx::ContainerSpec spec = SparseSpec(8, {{{0, 1}, {0}, {0}, {0}}});
        spec.extraBlocks.push_back(Bytes(100, 0x5A));
        return spec;
    }();
    UiGame game{spec};
    // What a rebuild must produce, byte for byte: the container as built from spec, with the extra
    // block but without the data the constructor appends.
    Bytes tidy = fx::BuildContainer(spec);

    // Appends the abandoned bytes after game has written its container, so the file on disk is
    // longer than tidy by exactly the 1000 bytes that the size message later reports.
    RebuildGame() {
        Bytes file = ReadBytes(game.containerPath);
        file.resize(file.size() + 1000, 0xEE);
        fx::WriteFileBytes(game.containerPath, file);
    }
};

// Records the first status panel whenever a message is shown.
class PanelDialogs : public ScriptedDialogs {
public:
    // Set by the test once the window exists, because the window needs the dialogs first. While it
    // is null an empty text is recorded.
    MainWindow* Window = nullptr;
    // Runs parallel to Messages: Panels[1] is what the panel showed when Messages[1] came up.
    std::vector<QString> Panels;
    MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons, MsgResult defaultButton) override {
        Panels.push_back(Window ? Window->statusText(0) : QString());
        return ScriptedDialogs::MessageBox(owner, text, caption, icon, buttons, defaultButton);
    }
};

// Notes, when the size message is shown, whether the old file's second link is there.
class LinkAtMessageDialogs : public ScriptedDialogs {
public:
    // Path of the second link; the test sets it before it starts the rebuild.
    std::string Link;
    bool LinkAtMessage = false;
    MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons, MsgResult defaultButton) override {
        // Only the size message has this caption; the question before it has another, so it does
        // not touch the result.
        if (caption == QStringLiteral("提示")) LinkAtMessage = std::filesystem::exists(Link);
        return ScriptedDialogs::MessageBox(owner, text, caption, icon, buttons, defaultButton);
    }
};

const QString Question =
    QStringLiteral("重建资源文件可重新整理资源中的数据，使之符合正常的读写顺序，并去除无效数据。"
                   "但这可能需要花费几分钟的时间。\n\n你确定要执行此项操作吗？");

} // namespace

class RebuildTest : public QObject {
    Q_OBJECT
private slots:
    // Follows one successful rebuild from the question to the reloaded window. The progress signal
    // is the only place to look at the window during the copy, so those checks run in the slot and
    // leave their results in local variables.
    void rebuildShowsProgressAndReloads() {
        RebuildGame fixture;
        PanelDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        dialogs.Window = window.get();
        Act(*window, "loadAction")->trigger();
        // Row 1 is selected so that row 0 at the end proves that the list was loaded anew.
        window->selectRow(1);
        // Taken before the rebuild, because afterwards the same path holds the new file.
        const qint64 oldSize = qint64(std::filesystem::file_size(fixture.game.containerPath));

        QStringList progress;
        // lockedMeanwhile starts true and is and-ed at each step, so a single step with an open
        // menu or list makes it false for good.
        bool lockedMeanwhile = true, closedMeanwhile = false;
        connect(window.get(), &MainWindow::rebuildProgressShown, window.get(),
                [&](const QString& text) {
                    progress << text;
                    lockedMeanwhile &= !MenuOf(*window, "fileMenu")->menuAction()->isEnabled() &&
                                       !MenuOf(*window, "editMenu")->menuAction()->isEnabled() &&
                                       !MenuOf(*window, "viewMenu")->menuAction()->isEnabled() &&
                                       !window->listView()->isEnabled() &&
                                       window->statusText(0) == text;
                    // close() returns whether the window accepted the close. Trying it at the
                    // first step puts the attempt in the middle of the copy.
                    if (progress.size() == 1) closedMeanwhile = window->close();
                });
        // Without this answer the question would get No and nothing would be rebuilt.
        dialogs.Answers.push_back(MsgResult::Yes);
        Act(*window, "rebuildAction")->trigger();

        QCOMPARE(dialogs.Messages.at(0).Text, Question);
        QCOMPARE(dialogs.Messages.at(0).Caption, QStringLiteral("询问"));
        QCOMPARE(dialogs.Messages.at(0).DefaultButton, MsgResult::No);
        // Four image sets of eight entries give 32 steps, and the one extra block gives the 33rd.
        // Both numbers in the text count from 1, so progress[31] is set 4, entry 8.
        QCOMPARE(progress.size(), 4 * 8 + 1);
        QCOMPARE(progress.front(), QStringLiteral("正在处理资源文件 1 [ 1 ] . . ."));
        QCOMPARE(progress[4 * 8 - 1], QStringLiteral("正在处理资源文件 4 [ 8 ] . . ."));
        QCOMPARE(progress.back(), QStringLiteral("正在处理资源文件 6 [ 1 ] . . ."));
        QVERIFY2(lockedMeanwhile, "menus and list disabled while the copy runs");
        QVERIFY2(!closedMeanwhile, "the window stays open during the copy");

        // Equality with tidy shows both that the abandoned bytes are gone and that the block
        // outside the image sets was kept.
        QCOMPARE(ReadBytes(fixture.game.containerPath), fixture.tidy);
        QVERIFY(!std::filesystem::exists(fixture.game.containerPath + ".New"));
        const qint64 newSize = qint64(fixture.tidy.size());
        QCOMPARE(int(dialogs.Messages.size()), 2);
        QCOMPARE(dialogs.Messages[1].Text,
                 QStringLiteral("已重建资源文件。\n\n原文件大小：%1 字节\n新文件大小：%2 字节\n"
                                "共减少 1000 字节。")
                     .arg(oldSize)
                     .arg(newSize));
        QCOMPARE(dialogs.Messages[1].Caption, QStringLiteral("提示"));
        // Recorded while the size message was coming up, so the panel already reports the end
        // before the user closes the message.
        QCOMPARE(dialogs.Panels[1], QStringLiteral("处理完成。"));

        // Reloaded: the list from the top, the hint with the new size, the menus back.
        QCOMPARE(window->selectedRow(), 0);
        QCOMPARE(window->fileHint(), QStringLiteral("文件：%1 ( %2 字节 )")
                                         .arg(QString::fromStdString(fixture.game.containerPath))
                                         .arg(newSize));
        QVERIFY(MenuOf(*window, "fileMenu")->menuAction()->isEnabled() &&
                MenuOf(*window, "editMenu")->menuAction()->isEnabled());
        QVERIFY(window->listView()->isEnabled());
        // The image of the selected entry 0 is read through the reloaded game, which shows that
        // the rows of the new file lead to the right data.
        QVERIFY(window->game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0));
    }

    // The old file's blocks outlive the size message (a second link holds them) and are given
    // up behind the reload, on another thread; the new file stays as written.
    void oldBlocksGivenUpAfterTheSizeMessage() {
        RebuildGame fixture;
        LinkAtMessageDialogs dialogs;
        // Has to be set before the rebuild, since the dialogs look for this path when the size
        // message comes up.
        dialogs.Link = fixture.game.containerPath + ".Old";
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        dialogs.Answers.push_back(MsgResult::Yes);
        Act(*window, "rebuildAction")->trigger();

        QVERIFY2(dialogs.LinkAtMessage, "the old file is still held when the sizes are shown");
        // The link goes away on another thread, so the check is repeated until it holds or times
        // out; a single look could come too early.
        QTRY_VERIFY(!std::filesystem::exists(dialogs.Link));
        QCOMPARE(ReadBytes(fixture.game.containerPath), fixture.tidy);
        QCOMPARE(window->selectedRow(), 0);
    }

    // No answer is queued, so the question falls back to No. The only message is then the question
    // itself, and the file keeps even its 1000 abandoned bytes.
    void answeringNoChangesNothing() {
        RebuildGame fixture;
        ScriptedDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        Act(*window, "loadAction")->trigger();
        const Bytes before = ReadBytes(fixture.game.containerPath);
        Act(*window, "rebuildAction")->trigger();
        QCOMPARE(int(dialogs.Messages.size()), 1);
        QCOMPARE(ReadBytes(fixture.game.containerPath), before);
    }

    // An image row pointing past the end: refused before anything is written.
    void damagedFileStaysAsItWas() {
        RebuildGame fixture;
        PanelDialogs dialogs;
        auto window = fixture.game.Window(dialogs);
        dialogs.Window = window.get();
        Act(*window, "loadAction")->trigger();
        // The damage is done after loading, so that the load succeeds and the rebuild is the one
        // to meet the bad row in the file.
        Bytes file = ReadBytes(fixture.game.containerPath);
        // 0x7FFFFFF0 is 2147483632, far past the end of this small file but still positive as a
        // signed 32-bit number, so it is the range that is wrong and not the sign.
        fx::SetU32(file, std::size_t(fixture.game.layout.itemRowOffsets[2][5]), 0x7FFFFFF0);
        fx::WriteFileBytes(fixture.game.containerPath, file);

        dialogs.Answers.push_back(MsgResult::Yes);
        Act(*window, "rebuildAction")->trigger();
        // Compared with the damaged bytes, not with tidy: a refused rebuild may not repair or
        // shorten the file either.
        QCOMPARE(ReadBytes(fixture.game.containerPath), file);
        QVERIFY(!std::filesystem::exists(fixture.game.containerPath + ".New"));
        QCOMPARE(int(dialogs.Messages.size()), 2);
        QCOMPARE(dialogs.Messages[1].Caption, QStringLiteral("错误"));
        // Only the beginning is compared, which leaves the rest of the message free to give
        // details.
        QVERIFY(dialogs.Messages[1].Text.startsWith(QStringLiteral("处理失败")));
        QCOMPARE(window->statusText(0), QStringLiteral("处理失败"));
        // The lock set for the copy has to be lifted on the failure path too, or the window would
        // stay unusable.
        QVERIFY(MenuOf(*window, "fileMenu")->menuAction()->isEnabled() &&
                window->listView()->isEnabled());
    }
};

VISAGIST_UI_TEST(RebuildTest)
#include "Rebuild_test.moc"
