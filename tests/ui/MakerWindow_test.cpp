// The maker window with the main window: an entry sent to the maker and generated back, then
// written by the replace command; frames dragged with the mouse and moved by the keys; the
// zoom panel; copy and paste through the clipboard; a save that cannot be written reported.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "imaging/ImageFiles.h"
#include "text/QtBitmap.h"
#include "ui/MakerCanvas.h"
#include "ui/MakerWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>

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
                 QString::fromStdString(setup.loaded.fixture.game.containerPath) + " [ 0 ]");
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

    // A pasted picture comes in as the clipboard holds it, with its alpha or, from an opaque
    // (RGB32) picture, opaque.
    void pasteKeepsTheClipboardsPixels() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(400, 520, 2, 255));
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
            const QImage pasted =
                PatternPicture(370, 515, int(format), 130).convertToFormat(format);
            QGuiApplication::clipboard()->setImage(pasted);
            MakerAct(setup.maker, "pasteAction")->trigger();
            QVERIFY2(setup.maker.model().KeptCopy() ==
                         FromImage(pasted.convertToFormat(QImage::Format_ARGB32)),
                     qPrintable(QString::number(int(format))));
        }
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

    // The canvas makes only the part of the view in sight and keeps it while nothing changes;
    // what it paints after a scroll, a frame's move and a change of view is what the whole view
    // shows there.
    void paintsThePartInSight() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(1500, 1300, 3, 160));
        setup.maker.resize(700, 600);
        setup.maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup.maker));
        MakerCanvas* canvas = setup.maker.canvas();
        auto paintedEqualsTheView = [&](const char* step) {
            const QRect inSight = canvas->visibleRegion().boundingRect();
            QVERIFY2(!inSight.isEmpty(), step);
            const QImage painted =
                canvas->grab(inSight).toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(painted == canvas->rendered().copy(inSight), step);
        };
        paintedEqualsTheView("opened");
        setup.maker.pictureArea()->horizontalScrollBar()->setValue(500);
        setup.maker.pictureArea()->verticalScrollBar()->setValue(400);
        paintedEqualsTheView("scrolled");
        MakerAct(setup.maker, "alphaViewAction")->trigger();
        paintedEqualsTheView("alpha view");
        SendMouse(canvas, QEvent::MouseButtonPress, {20, 300}, Qt::LeftButton); // half-body
        SendMouse(canvas, QEvent::MouseMove, {580, 750}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseButtonRelease, {580, 750}, Qt::NoButton);
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{560, 450}));
        paintedEqualsTheView("frame moved into sight");
        MakerAct(setup.maker, "backgroundViewAction")->trigger();
        setup.maker.pictureArea()->horizontalScrollBar()->setValue(20);
        paintedEqualsTheView("background view, scrolled back");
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
            QVERIFY(
                WriteSetting(setup.loaded->game().IniPath, settings::MaxPixels, maxPixels).Ok());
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
        QVERIFY(WriteSetting(setup.loaded->game().IniPath, settings::JpegAlphaSuffix, ".Mask.jpg")
                    .Ok());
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

    // "宽度 [w] × 高度 [h] 修改": every part of the zoom panel shows, side by side in that order,
    // and the "×" toggle switches the aspect lock.
    void zoomPanelShowsEveryField() {
        MakerSetup setup;
        OpenInMaker(setup, PatternPicture(548, 512, 1, 255));
        setup.maker.show();
        MakerAct(setup.maker, "zoomAction")->trigger();
        QWidget* panel = setup.maker.zoomPanel();
        QList<QLabel*> labels = panel->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        if (labels[0]->text() != QStringLiteral("宽度")) std::swap(labels[0], labels[1]);
        QCOMPARE(labels[0]->text(), QStringLiteral("宽度"));
        QCOMPARE(labels[1]->text(), QStringLiteral("高度"));
        auto* width = panel->findChild<QLineEdit*>(QStringLiteral("widthField"));
        auto* lock = panel->findChild<QToolButton*>(QStringLiteral("aspectLock"));
        auto* height = panel->findChild<QLineEdit*>(QStringLiteral("heightField"));
        auto* apply = panel->findChild<QToolButton*>(QStringLiteral("applyZoom"));
        const std::vector<QWidget*> inOrder = {labels[0], width, lock, labels[1], height, apply};
        for (std::size_t i = 0; i < inOrder.size(); ++i) {
            QVERIFY(inOrder[i]);
            QVERIFY2(inOrder[i]->isVisible(), qPrintable(QString::number(i)));
            QVERIFY(panel->rect().contains(inOrder[i]->geometry()));
            if (i > 0)
                QVERIFY2(inOrder[i - 1]->geometry().right() < inOrder[i]->geometry().left(),
                         qPrintable(QString::number(i)));
        }
        QCOMPARE(width->text(), QStringLiteral("548"));
        QVERIFY(lock->isChecked());
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(!lock->isChecked());
        width->clear();
        QTest::keyClicks(width, "274");
        QCOMPARE(height->text(), QStringLiteral("512")); // unlocked: the height stays
        QTest::mouseClick(lock, Qt::LeftButton);
        width->clear();
        QTest::keyClicks(width, "274");
        QCOMPARE(height->text(), QStringLiteral("256"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("274 X 256"));
    }

    // The outlines invert the picture as shown, in every view, on a transparent white picture
    // too, grabbed as the canvas paints itself.
    void framesShowOnAnyPicture() {
        MakerSetup setup;
        QImage clear(600, 700, QImage::Format_ARGB32);
        clear.fill(0x00FFFFFFu);
        OpenInMaker(setup, clear);
        setup.maker.show();
        MakerAct(setup.maker, "zoomAction")->trigger();
        auto* width = setup.maker.findChild<QLineEdit*>(QStringLiteral("widthField"));
        width->setText(QStringLiteral("500"));
        QTest::keyClick(width, Qt::Key_Return);
        MakerAct(setup.maker, "cropAction")->trigger();
        for (const char* view : {"normalViewAction", "backgroundViewAction", "alphaViewAction",
                                 "foregroundViewAction"}) {
            MakerAct(setup.maker, view)->trigger();
            const QImage grabbed =
                setup.maker.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage plain = ToOpaqueImage(setup.maker.model().WorkingView());
            // Half-body outline at x 0 and 1; its inside at x 2; the head frame's left edge.
            for (const QPoint at : {QPoint(0, 300), QPoint(1, 300), QPoint(200, 1)})
                QVERIFY2(grabbed.pixel(at) == (plain.pixel(at) ^ 0x00FFFFFFu), view);
            QVERIFY2(grabbed.pixel(2, 300) == plain.pixel(2, 300), view);
        }
    }

    // The outer size is kept from one run to the next, whatever the window frame adds.
    void sizeStaysOverRestarts() {
        LoadedWindow loaded;
        const std::string ini = loaded->game().IniPath;
        QVERIFY(WriteSetting(ini, settings::MakerWidth, 700).Ok());
        QVERIFY(WriteSetting(ini, settings::MakerHeight, 500).Ok());
        for (int run = 0; run < 10; ++run) {
            MakerWindow maker(loaded->game(), loaded.dialogs);
            maker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&maker));
            maker.close();
            QCOMPARE(ReadSetting(ini, settings::MakerWidth), 700);
            QCOMPARE(ReadSetting(ini, settings::MakerHeight), 500);
        }
    }

    // A picture opened while the area is scrolled is shown from its top-left corner with the
    // frames over it there.
    void openingWhileScrolledShowsTheFrames() {
        MakerSetup setup;
        setup.maker.resize(700, 500);
        setup.maker.show();
        OpenInMaker(setup, PatternPicture(2000, 1800, 1, 255));
        QScrollArea* area = setup.maker.pictureArea();
        area->horizontalScrollBar()->setValue(900);
        area->verticalScrollBar()->setValue(700);
        OpenInMaker(setup, PatternPicture(1000, 900, 2, 255));
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::HalfBody),
                 (maker::Point{0, 0}));
        QCOMPARE(setup.maker.model().Frames().Position(maker::FrameKind::Head),
                 (maker::Point{120, 40}));
        QCOMPARE(setup.maker.canvas()->mapTo(area->viewport(), QPoint(0, 0)), QPoint(0, 0));
    }

    // Ctrl+S puts the size panel where it can be seen even when the half-body frame's bottom is
    // out of sight; the slider's moves show in status panel 3.
    void sizePanelStaysInSight() {
        MakerSetup setup;
        setup.maker.resize(700, 400);
        setup.maker.show();
        OpenInMaker(setup, PatternPicture(1500, 1500, 1, 255));
        MakerCanvas* canvas = setup.maker.canvas();
        SendMouse(canvas, QEvent::MouseButtonPress, {10, 300}, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseMove, {10, 900}, Qt::LeftButton); // bottom at 1112
        SendMouse(canvas, QEvent::MouseButtonRelease, {10, 900}, Qt::NoButton);
        MakerAct(setup.maker, "sizeAction")->trigger();
        QWidget* viewport = setup.maker.pictureArea()->viewport();
        const QRect inSight(canvas->mapFrom(viewport, QPoint(0, 0)), viewport->size());
        QVERIFY(setup.maker.sizePanel()->isVisible());
        QVERIFY(inSight.contains(setup.maker.sizePanel()->geometry()));

        auto* slider = setup.maker.findChild<QSlider*>(QStringLiteral("sizeSlider"));
        slider->setValue(124);
        QCOMPARE(setup.maker.statusText(3), QStringLiteral("118,38"));
    }

    // Before any picture the maker says how to start instead of showing an empty grey area.
    void emptyMakerSaysHowToStart() {
        MakerSetup setup;
        setup.maker.show();
        auto* hint = setup.maker.findChild<QLabel*>(QStringLiteral("emptyHint"));
        QVERIFY(hint && hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("打开图像")));
        QVERIFY(!setup.maker.pictureArea()->isVisible());
        OpenInMaker(setup, PatternPicture(400, 600, 1, 255));
        QVERIFY(!hint->isVisible());
        QVERIFY(setup.maker.pictureArea()->isVisible());
    }

    // "Open with": a picture given to the program opens in the maker, which shows itself; one
    // that gives no picture is told.
    void aPictureGivenToTheProgramOpens() {
        MakerSetup setup;
        const std::string path =
            SavePicture(setup.loaded.faces, "given.png", PatternPicture(400, 600, 1, 255));
        setup.maker.openPictureFile(QString::fromStdString(path));
        QVERIFY(setup.maker.isVisible());
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("400 X 600"));
        QCOMPARE(setup.maker.model().SourceName(), path);
        QVERIFY(setup.loaded.dialogs.Messages.empty());
        setup.maker.openPictureFile(QString::fromStdString(setup.loaded.faces + "gone.png"));
        QCOMPARE(setup.loaded.dialogs.Messages.size(), std::size_t(1));
        QCOMPARE(setup.maker.statusText(1), QStringLiteral("400 X 600"));
    }

    // With VISAGIST_SCREENSHOT=PATH: the maker with an entry's half-body, its frames and the
    // size panel, the window alone (no screen around it) saved to PATH. The status bar shows no
    // hint, so no temporary path of the fixture appears.
    void screenshot() {
        const QByteArray path = qgetenv("VISAGIST_SCREENSHOT");
        if (path.isEmpty()) QSKIP("VISAGIST_SCREENSHOT not set");
        MakerSetup setup;
        setup.loaded->selectRow(0);
        Act(*setup.loaded, "listEditAction")->trigger();
        setup.maker.resize(720, 640);
        MakerAct(setup.maker, "sizeAction")->trigger();
        QTest::qWait(500);
        QStatusTipEvent noHint{QString()};
        QApplication::sendEvent(&setup.maker, &noHint);
        QVERIFY(setup.maker.statusText(0).isEmpty());
        QVERIFY(setup.maker.grab().save(QString::fromUtf8(path)));
    }
};

VISAGIST_UI_TEST(MakerWindowTest)
#include "MakerWindow_test.moc"
