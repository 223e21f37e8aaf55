// The maker window with the main window: an entry sent to the maker and generated back, then
// written by the replace command; frames dragged with the mouse and moved by the keys; the
// zoom panel; copy and paste through the clipboard; a save that cannot be written reported.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "imaging/ImageFiles.h"
#include "text/QtBitmap.h"
#include "ui/MakerWindow.h"
#include "ui/MakerWindowCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;

namespace {

QAction* MakerAct(const MakerWindow& maker, const char* name) {
    auto* action = maker.findChild<QAction*>(QString::fromUtf8(name));
    if (!action) qFatal("the maker has no action %s", name);
    return action;
}

// The main window loaded on the usual game, and the maker wired to it as the program does.
struct MakerSetup {
    LoadedWindow loaded;
    MakerWindow maker{loaded->game(), loaded.dialogs};
    MakerSetup() { ConnectMaker(*loaded, maker); }
};

// A mouse event on the canvas at a picture position, the left button held during moves.
void SendMouse(MakerCanvas* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    const QPointF global(canvas->mapToGlobal(at));
    QMouseEvent event(type, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// Opens a picture file in the maker through its File menu.
void OpenInMaker(MakerSetup& setup, const QImage& picture) {
    const std::string path = SavePicture(setup.loaded.faces, "photo.png", picture);
    setup.loaded.dialogs.Files.push_back(QString::fromStdString(path));
    MakerAct(setup.maker, "openAction")->trigger();
}

} // namespace

class MakerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsBlankAndHidden() {
        MakerSetup setup;
        QVERIFY(!setup.maker.isVisible());
        QCOMPARE(setup.maker.windowTitle(), QStringLiteral("图像编辑器"));
        for (const char* name : {"generateAction", "restoreAction"})
            QVERIFY2(!MakerAct(setup.maker, name)->isEnabled(), name);
        QVERIFY(MakerAct(setup.maker, "openAction")->isEnabled());
        QCOMPARE(setup.maker.statusText(2), QStringLiteral("0,0"));
        QCOMPARE(setup.maker.statusText(3), QStringLiteral("0,0"));
    }

    // "修改图像(&E)..." sends the entry's half-body; "生成并返回(&M)" hands four images back;
    // the replace command writes them.
    void sendEntryGenerateAndReplace() {
        MakerSetup setup;
        MainWindow& window = *setup.loaded;
        window.selectRow(0); // entry 0: four images
        const Bitmap halfBody = window.game().WorkingImage(PortraitType::HalfBody);
        Act(window, "listEditAction")->trigger();
        QVERIFY(setup.maker.isVisible());
        QVERIFY(setup.maker.model().FromGame());
        QCOMPARE(QString::fromStdString(setup.maker.model().SourceName()),
                 QString::fromStdString(setup.loaded.fixture.game.resPath) + " [ 0 ]");
        QVERIFY(setup.maker.model().KeptCopy() == halfBody);
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("512 X 512"));

        MakerAct(setup.maker, "generateAction")->trigger();
        QVERIFY(!setup.maker.isVisible());
        QVERIFY(window.game().ImagePending);
        QVERIFY(Act(window, "replaceAction")->isEnabled());
        const maker::PortraitImages made = setup.maker.model().Generate();
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == made.halfBody);
        QVERIFY(window.game().WorkingImage(PortraitType::SmallHead) == made.smallHead);

        // While the picture is pending the maker is only shown again.
        setup.maker.hide();
        Act(window, "listEditAction")->trigger();
        QVERIFY(setup.maker.isVisible());
        QVERIFY(setup.maker.model().KeptCopy() == halfBody);

        Act(window, "replaceAction")->trigger();
        QVERIFY(!window.game().ImagePending);
        const Bitmap written = TextureOnDisk(setup.loaded.fixture.game, 2, 0);
        Bitmap expected = made.halfBody;
        expected.SetSize(512, 512);
        QVERIFY(written == expected);
    }

    // "复制(&C)" puts the picture on show on the clipboard; "粘贴(&V)" is offered only while the
    // clipboard holds a picture and puts it into every layer; in the alpha view the user is asked
    // first, and No keeps the alpha layer.
    void clipboardCopyAndPaste() {
        MakerSetup setup;
        QImage photo(120, 90, QImage::Format_ARGB32);
        photo.fill(qRgb(200, 40, 10));
        OpenInMaker(setup, photo);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        MakerAct(setup.maker, "copyAction")->trigger();
        const Bitmap& shown = setup.maker.model().WorkingView();
        QCOMPARE(clipboard->image().size(), QSize(shown.Width(), shown.Height()));
        QCOMPARE(clipboard->image().pixel(60, 45), qRgb(200, 40, 10));

        QMenu* edit = setup.maker.findChild<QMenu*>(QStringLiteral("editMenu"));
        QVERIFY(edit);
        QAction* paste = MakerAct(setup.maker, "pasteAction");
        clipboard->clear();
        emit edit->aboutToShow();
        QVERIFY(!paste->isEnabled());

        QImage pasted(60, 40, QImage::Format_ARGB32);
        pasted.fill(qRgb(10, 200, 30));
        clipboard->setImage(pasted);
        emit edit->aboutToShow();
        QVERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("60 X 40"));
        QCOMPARE(setup.maker.model().KeptCopy().Width(), 60);
        QCOMPARE(ToArgbImage(setup.maker.model().WorkingView()).pixel(30, 20), qRgb(10, 200, 30));
        QVERIFY(setup.loaded.dialogs.Messages.empty());

        MakerAct(setup.maker, "alphaViewAction")->trigger();
        const Bitmap alpha = setup.maker.model().Alpha();
        QImage grey(60, 40, QImage::Format_ARGB32);
        grey.fill(qRgb(90, 90, 90));
        clipboard->setImage(grey);
        setup.loaded.dialogs.Answers.push_back(MsgResult::No);
        paste->trigger();
        QCOMPARE(setup.loaded.dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(setup.loaded.dialogs.Messages[0].Caption, QStringLiteral("警告"));
        QVERIFY(setup.maker.model().Alpha() == alpha);
    }

    void dragFramesWithTheMouse() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(800, 700, 1, 255));
        MakerCanvas* canvas = setup.maker.canvas();
        // The half-body frame at (0, 0), the head frame at (120, 40) side 120.
        SendMouse(canvas, QEvent::MouseButtonPress, {10, 300}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseMove, {60, 330}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseButtonRelease, {60, 330}, Qt::NoButton);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{50, 30}));
        QCOMPARE(setup.maker.statusText(2), QStringLiteral("50,30"));

        SendMouse(canvas, QEvent::MouseButtonPress, {150, 60}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseMove, {140, 50}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseMove, {100, 900}, Qt::LeftButton); // no bound
        SendMouse(canvas, QEvent::MouseButtonRelease, {100, 900}, Qt::NoButton);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::Head),
                 (maker::Point{70, 880}));
        QCOMPARE(setup.maker.statusText(3), QStringLiteral("70,880"));
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{50, 30}));

        // The outline inverts the picture under it: drawn over white, it is black.
        const QImage shown = canvas->rendered();
        const QImage plain = ToOpaqueImage(setup.maker.model().WorkingView());
        QCOMPARE(shown.pixel(50, 100), plain.pixel(50, 100) ^ 0x00FFFFFFu);
        QCOMPARE(shown.pixel(53, 100), plain.pixel(53, 100));
    }

    void arrowKeysMoveTheFrames() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(800, 700, 1, 255));
        setup.maker.show();
        setup.maker.canvas()->setFocus();
        QTest::keyClick(setup.maker.canvas(), Qt::Key_Right);
        QTest::keyClick(setup.maker.canvas(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::Head),
                 (maker::Point{121, 40}));
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{0, 1}));
        // Ctrl+Left at x 0 does nothing; Up of the head frame still moves it.
        QTest::keyClick(setup.maker.canvas(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{0, 1}));

        // Typing in the zoom fields moves nothing.
        MakerAct(setup.maker, "zoomAction")->trigger();
        auto* width = setup.maker.findChild<QLineEdit*>(QStringLiteral("widthField"));
        auto* height = setup.maker.findChild<QLineEdit*>(QStringLiteral("heightField"));
        QVERIFY(setup.maker.zoomPanel()->isVisible());
        QCOMPARE(width->text(), QStringLiteral("800"));
        QTest::keyClick(width, Qt::Key_Left);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::Head),
                 (maker::Point{121, 40}));
        width->clear();
        QTest::keyClicks(width, "400");
        QCOMPARE(height->text(), QStringLiteral("350"));
        QTest::keyClick(width, Qt::Key_Return);
        QVERIFY(!setup.maker.zoomPanel()->isVisible());
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("400 X 350"));
    }

    void zoomToNothingIsRefused() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(400, 600, 1, 255));
        MakerAct(setup.maker, "zoomAction")->trigger();
        auto* width = setup.maker.findChild<QLineEdit*>(QStringLiteral("widthField"));
        width->setText(QStringLiteral("0"));
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(setup.loaded.dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(setup.loaded.dialogs.Messages[0].Caption, QStringLiteral("警告"));
        QVERIFY(!setup.maker.zoomPanel()->isHidden());
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("400 X 600"));
    }

    // The error names the file and why it gave no picture; the budget is the settings'.
    void unreadablePictureIsReported_data() {
        QTest::addColumn<bool>("damaged");  // else a 40 × 40 picture
        QTest::addColumn<int>("maxPixels"); // the MaxPixels setting, 0 for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a picture")
            << true << 0 << QStringLiteral("（不是图像文件，或图像数据已损坏）");
        QTest::newRow("beyond the budget")
            << false << 1000
            << QStringLiteral("（图像太大（40 × 40 像素，超过 1000 像素的上限））");
    }
    void unreadablePictureIsReported() {
        QFETCH(bool, damaged);
        QFETCH(int, maxPixels);
        QFETCH(QString, reason);
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(400, 600, 1, 255));
        if (maxPixels > 0)
            QVERIFY(WriteSetting(setup.loaded->game().IniPath, settings::MaxPixels, maxPixels));
        std::string path = setup.loaded.faces + "broken.png";
        if (damaged)
            std::ofstream(path) << "not a picture";
        else
            path = SavePicture(setup.loaded.faces, "small.png", PatternPicture(40, 40, 2, 255));
        setup.loaded.dialogs.Files.push_back(QString::fromStdString(path));
        MakerAct(setup.maker, "openAction")->trigger();
        QCOMPARE(setup.loaded.dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(setup.loaded.dialogs.Messages[0].Caption, QStringLiteral("错误"));
        QCOMPARE(setup.loaded.dialogs.Messages[0].Text,
                 QStringLiteral("无法读取图像文件：\n") + QString::fromStdString(path) + reason);
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("400 X 600"));
    }

    // A JPEG's alpha side file is named as the settings say, for both save commands.
    void savedJpegTakesTheSettingsSideFileName() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(400, 600, 1, 255));
        QVERIFY(WriteSetting(setup.loaded->game().IniPath, settings::JpgAlphaExtName, ".Mask.jpg"));
        const std::string folder = setup.loaded.faces;
        setup.loaded.dialogs.SaveFiles.push_back({QString::fromStdString(folder + "half.png"), 3});
        MakerAct(setup.maker, "saveHalfBodyAction")->trigger();
        setup.loaded.dialogs.SaveFiles.push_back({QString::fromStdString(folder + "all.png"), 3});
        MakerAct(setup.maker, "saveAllAction")->trigger();
        QVERIFY(setup.loaded.dialogs.Messages.empty());
        for (const char* name : {"half", "all_3", "all_4", "all_2", "all_1"}) {
            QVERIFY2(std::filesystem::exists(folder + name + ".JPG"), name);
            QVERIFY2(std::filesystem::exists(folder + name + ".Mask.jpg"), name);
            QVERIFY2(!std::filesystem::exists(folder + name + ".Alpha.jpg"), name);
        }
    }

    void saveThatCannotBeWrittenIsReported() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(400, 600, 1, 255));
        // A folder nobody may write into: read-only for a user, /proc for the superuser.
        std::string folder = setup.loaded.faces + "locked/";
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
        if (::geteuid() == 0) folder = "/proc/";
        setup.loaded.dialogs.SaveFiles.push_back({QString::fromStdString(folder + "hero.png"), 2});
        MakerAct(setup.maker, "saveAllAction")->trigger();
        QCOMPARE(setup.loaded.dialogs.Messages.size(), std::size_t(1));
        const auto& message = setup.loaded.dialogs.Messages[0];
        QCOMPARE(message.Caption, QStringLiteral("错误"));
        for (const char* suffix : {"_3.PNG", "_4.PNG", "_2.PNG", "_1.PNG"})
            QVERIFY2(message.Text.contains(QString::fromStdString(folder + "hero" + suffix)),
                     suffix);
        std::filesystem::permissions(setup.loaded.faces + "locked/",
                                     std::filesystem::perms::owner_all);
    }

    // With VISAGIST_SCREENSHOT=PATH (run under a real display, e.g. xvfb-run with the xcb
    // platform): the maker with a picture and its frames, the whole screen saved to PATH.
    void screenshot() {
        const QByteArray path = qgetenv("VISAGIST_SCREENSHOT");
        if (path.isEmpty()) QSKIP("VISAGIST_SCREENSHOT not set");
        MakerSetup setup;
        setup.loaded->selectRow(0);
        Act(*setup.loaded, "listEditAction")->trigger();
        setup.maker.resize(800, 600);
        setup.maker.move(0, 0);
        MakerAct(setup.maker, "sizeAction")->trigger();
        QTest::qWait(1500);
        QVERIFY(setup.maker.screen()->grabWindow(0).save(QString::fromUtf8(path)));
    }
};

VISAGIST_UI_TEST(MakerWindowTest)
#include "MakerWindow_test.moc"
