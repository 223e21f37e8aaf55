// The maker places its frames on the face of a real photo: on opening while "打开时自动定位" is
// on, and with "自动定位(&F)" (Ctrl+F); the status bar says what it found.
#include "UiFixture.h"
#include "UiTest.h"

#include "common/ProgramSettings.h"
#include "support/RealPhotos.h"
#include "ui/MakerWindow.h"

#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

namespace {

struct MakerOnGame {
    LoadedWindow loaded;
    MakerWindow maker{loaded->game(), loaded.dialogs};

    QAction* act(const char* name) const {
        auto* action = maker.findChild<QAction*>(QString::fromUtf8(name));
        if (!action) qFatal("the maker has no action %s", name);
        return action;
    }
    void open(const RealPhoto& photo) {
        loaded.dialogs.Files.push_back(QString::fromUtf8(photo.path));
        act("openAction")->trigger();
    }
    // The head frame's share of the photo's head, the maker's zoom undone.
    double headCovered(const RealPhoto& photo) const {
        const maker::PortraitMaker& model = maker.model();
        const double scale = double(model.WorkingView().Width()) / model.KeptCopy().Width();
        const maker::Rect head = model.Frames().Head();
        return ShareInside(photo.head, head.x / scale, head.y / scale, head.width / scale,
                           head.width / scale);
    }
};

// The head frame lies inside the part of the picture area in sight.
void CheckHeadInSight(const MakerOnGame& setup, const RealPhoto& photo) {
    const auto* area = setup.maker.findChild<QScrollArea*>(QStringLiteral("pictureArea"));
    QVERIFY(area && area->isVisible());
    const QRect inSight(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                        area->viewport()->width(), area->viewport()->height());
    const maker::Rect head = setup.maker.model().Frames().Head();
    QVERIFY2(inSight.contains(QRect(head.x, head.y, head.width, head.height)), photo.path);
}

} // namespace

class MakerFacesTest : public QObject {
    Q_OBJECT
private slots:
    void openingAPhotoPutsTheFramesOnTheFace() {
        MakerOnGame setup;
        QVERIFY(setup.act("autoFaceAction")->isChecked());
        setup.open(AstronautPhoto);
        QVERIFY(setup.maker.model().Loaded());
        QVERIFY(setup.headCovered(AstronautPhoto) >= 0.85);
        QCOMPARE(setup.maker.statusText(0), QStringLiteral("找到 1 张脸，已定位到最大的一张"));
        const maker::Rect head = setup.maker.model().Frames().Head();
        QCOMPARE(setup.maker.statusText(3), QStringLiteral("%1,%2").arg(head.x).arg(head.y));

        // Ctrl+F again: one face, so the same one.
        QAction* locate = setup.act("locateFaceAction");
        QCOMPARE(locate->text(), QStringLiteral("自动定位(&F)"));
        QCOMPARE(locate->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        locate->trigger();
        QCOMPARE(setup.maker.model().Frames().Head(), head);
        QCOMPARE(setup.maker.statusText(0), QStringLiteral("找到 1 张脸，已定位到最大的一张"));
    }

    // The first picture of a shown maker, whose picture area appears only then: the head frame
    // is scrolled into sight of the area's real size, not of the size it had while hidden.
    void theFramesPlacedOnOpeningAreInSight() {
        for (const RealPhoto* photo : {&AstronautPhoto, &MessiPhoto}) {
            MakerOnGame setup;
            setup.maker.resize(800, 560);
            setup.maker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&setup.maker));
            setup.open(*photo);
            QCoreApplication::processEvents();
            CheckHeadInSight(setup, *photo);
        }
        // A picture handed to the hidden maker, which shows itself with it.
        MakerOnGame setup;
        setup.maker.resize(800, 560);
        setup.maker.openPictureFile(QString::fromUtf8(MessiPhoto.path));
        QVERIFY(QTest::qWaitForWindowExposed(&setup.maker));
        QCoreApplication::processEvents();
        CheckHeadInSight(setup, MessiPhoto);
    }

    void withTheSettingOffOpeningLeavesTheFramesAtTheStart() {
        MakerOnGame setup;
        setup.act("autoFaceAction")->trigger(); // unchecks it and stores the setting
        QVERIFY(!setup.act("autoFaceAction")->isChecked());
        QCOMPARE(ReadSetting(setup.loaded->game().IniPath, settings::AutoFace), false);
        setup.open(AstronautPhoto);
        QCOMPARE(setup.maker.model().Frames().Head(), (maker::Rect{120, 40, 120, 120}));
        QCOMPARE(setup.maker.model().WorkingView().Width(), 512);

        // A photo without a face: Ctrl+F says so and moves nothing.
        setup.open(LandscapePhoto);
        setup.act("locateFaceAction")->trigger();
        QCOMPARE(setup.maker.statusText(0), QStringLiteral("没有找到脸，选框没有移动"));
        QCOMPARE(setup.maker.model().Frames().Head(), (maker::Rect{120, 40, 120, 120}));
    }
};

VISAGIST_UI_TEST(MakerFacesTest)
#include "MakerFaces_test.moc"
