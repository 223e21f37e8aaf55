// The selection change, the four display images (plain, blended, framed, named), row colours
// and the menus whose state follows the selected entry.
#include "UiFixture.h"
#include "UiTest.h"

#include <QTreeView>

#include "imaging/PixelOps.h"
#include "text/NameOverlay.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

using namespace visagist;
using namespace visagist::testing;

namespace {

// Compares every stored byte, alpha included, so opaque black does not pass. The size is checked
// first: a picture of another edge length is no valid placeholder, however black it is.
bool IsBlack(const Bitmap& picture, int edge) {
    if (picture.Width() != edge || picture.Height() != edge) return false;
    for (std::size_t i = 0; i < picture.ByteSize(); ++i)
        if (picture.Bits()[i] != 0) return false;
    return true;
}

// Leaves out the fourth byte, alpha, because the views show colours and their alpha need not match
// the stored texture.
bool SameColours(const Bitmap& a, const Bitmap& b, int x, int y) {
    const auto p = PixelAt(a, x, y), q = PixelAt(b, x, y);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// Turns the stored order blue, green, red into red, green, blue, so that expected values can be
// written the usual way round.
std::array<int, 3> Rgb(const Bitmap& picture, int x, int y) {
    const auto p = PixelAt(picture, x, y);
    return {p[2], p[1], p[0]};
}

// Weighted by alpha against the background, rounded to nearest: what the blended view shows.
int Blend(int background, int channel, int alpha) {
    // Adding 127 before the division rounds to nearest. Background 240, channel 100 and alpha 128
    // give (127 * 240 + 128 * 100 + 127) / 255 = 43407 / 255 = 170, where plain truncation would
    // give 169. Alpha 0 returns the background and alpha 255 the channel.
    return ((255 - alpha) * background + alpha * channel + 127) / 255;
}

// Counts exact matches in rows top to bottom - 1, across the 360 visible columns of a half-body.
// Pixels of a mixed shade do not count, so callers ask for a minimum number or for none at all.
int CountColour(const Bitmap& picture, std::array<int, 3> rgb, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 360; ++x)
            if (Rgb(picture, x, y) == rgb) ++count;
    return count;
}

} // namespace

// LoadedWindow supplies the fixture, the scripted dialogs and a window that has loaded the game
// and selected entry 0. Images are addressed by slot: 0 small head, 1 micro head, 2 half-body, 3
// medium head. The type numbers shown to the user differ, so TypeOfSlot has to translate between
// them.
class MainWindowPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void selectionReadsTheFourImages() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        // Nothing has been selected by hand yet; these are the images that the load itself read
        // for row 0.
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY2(window.game().WorkingImage(TypeOfSlot(slot)) == ExpectedTexture(slot, 0),
                     "entry 0 as stored");
        QVERIFY(!window.game().ImagePending);

        window.selectRow(1); // entry 1: a small head only
        QCOMPARE(window.statusText(1), QStringLiteral("2 / 5"));
        QVERIFY(window.game().WorkingImage(PortraitType::SmallHead) == ExpectedTexture(0, 1));
        // Each missing image is replaced by a black square of its own texture size, so nothing of
        // entry 0 may remain in these three.
        QVERIFY2(IsBlack(window.game().WorkingImage(PortraitType::MicroHead), 32),
                 "blank images show black");
        QVERIFY(IsBlack(window.game().WorkingImage(PortraitType::HalfBody), 512));
        QVERIFY(IsBlack(window.game().WorkingImage(PortraitType::MediumHead), 128));
        // The number in the tip is the type number and not the slot: the half-body is type 3 but
        // slot 2.
        QCOMPARE(window.displayImage(PortraitType::HalfBody)->statusTip(),
                 QStringLiteral("半身像（类型编号：3）  双击直接导入"));
        QCOMPARE(window.displayImage(PortraitType::SmallHead)->statusTip(),
                 QStringLiteral("小头像（类型编号：1）  双击直接导入"));
    }

    // The selected row's icon is its micro head as it is, not tinted by the selection.
    void theSelectedRowsIconIsNotTinted() {
        LoadedWindow loaded;
        loaded->selectRow(0);
        const QModelIndex first = loaded->listView()->model()->index(0, 0);
        const QIcon icon = first.data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
        // Left to itself, QIcon makes the selected version from the normal one, and the style may
        // tint it. Equal pixmaps show that the model supplies the plain picture for both modes.
        QCOMPARE(icon.pixmap(QSize(32, 32), QIcon::Selected).toImage(), normal);
        // The conversion brings both images to one format, since QImage treats images of different
        // formats as unequal.
        QCOMPARE(normal.convertToFormat(QImage::Format_RGB32),
                 ToOpaqueImage(loaded->game().Icon(loaded->game().Row(0).IconIndex)));
    }

    void statusPanelShowsKindAndState_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("withDataBin");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QString>("panel");
        QTest::newRow("own, on") << 0 << true << true << "原有图像 (已开启)";
        QTest::newRow("extended, off") << 4 << true << true << "扩展图像 (未开启)";
        QTest::newRow("files missing") << 0 << false << false << "未知 (未知)";
    }
    // The panel joins the kind of the entry and the state of its enable bit. Without data.bin and
    // the table it has to say unknown twice and not repeat what was known before.
    void statusPanelShowsKindAndState() {
        QFETCH(int, row);
        QFETCH(bool, withDataBin);
        QFETCH(bool, withTable);
        QFETCH(QString, panel);
        LoadedWindow loaded;
        loaded.fixture.game.SetEnableTable([](int entry) { return entry != 1201; });
        // The files are taken away after the load, so the text expected below can only come from a
        // look at them during the selection.
        if (!withDataBin) std::filesystem::remove(loaded.fixture.game.homeDir + "data.bin");
        if (!withTable) std::filesystem::remove(loaded.fixture.game.tablePath);
        // Row 0 is already selected, and selecting it again would be no change. The detour over
        // another row makes the next call a real selection in each case.
        loaded.window->selectRow(row == 0 ? 1 : 0);
        loaded.window->selectRow(row);
        QCOMPARE(loaded.window->statusText(2), panel);
    }

    // ImagePending is set by hand here, in place of a command that produces a picture. It guards
    // the working images against being overwritten by the next selection without a question.
    void pendingPictureIsKeptWhenTheUserSaysNo() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        const Bitmap picture = MakeSolidImage(360, 512, MakeRgb(9, 8, 7));
        window.game().WorkingImage(PortraitType::HalfBody) = picture;
        window.game().ImagePending = true;
        const QString panel = window.statusText(2);

        loaded.dialogs.Answers.push_back(MsgResult::No);
        window.selectRow(1);
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        const auto& question = loaded.dialogs.Messages[0];
        QCOMPARE(question.Text,
                 QStringLiteral("您有新生成的图像尚未使用，确定不再使用这个图像吗？"));
        QCOMPARE(question.Caption, QStringLiteral("询问"));
        QCOMPARE(question.Buttons, MsgButtons::YesNo);
        QCOMPARE(question.DefaultButton, MsgResult::No);
        // No keeps the pictures, the flag and the status text, yet the row still moves to 1. From
        // here on the selected row and the images shown belong to different entries.
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == picture);
        QVERIFY(window.game().ImagePending);
        QCOMPARE(window.selectedRow(), 1);
        QCOMPARE(window.statusText(2), panel);

        loaded.dialogs.Answers.push_back(MsgResult::Yes);
        window.selectRow(2);
        // Yes gives up the picture. Row 2 is entry 3, which has no half-body, so the black
        // placeholder takes its place and the flag is cleared.
        QVERIFY(IsBlack(window.game().WorkingImage(PortraitType::HalfBody), 512));
        QVERIFY(!window.game().ImagePending);
    }

    void keepRightImagesOnlyMovesTheName() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        Act(window, "keepImagesAction")->trigger();
        QVERIFY(Act(window, "keepImagesAction")->isChecked());
        // Held as a value and not as a reference, since the view draws a new picture on the next
        // selection and there would be nothing left to compare.
        const Bitmap before = window.displayImage(PortraitType::HalfBody)->picture();
        window.selectRow(2); // entry 3, named AB, without a half-body
        // The working images must still be those of entry 0, although entry 3 is now selected.
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY(window.game().WorkingImage(TypeOfSlot(slot)) == ExpectedTexture(slot, 0));
        const Bitmap after = window.displayImage(PortraitType::HalfBody)->picture();
        QCOMPARE(window.statusText(1), QStringLiteral("3 / 5"));
        bool nameChanged = false, restSame = true;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                // Splits the picture into the name band, rows 440 and below within the 360 visible
                // columns, and the rest. In the band one changed pixel is enough; outside it a
                // single difference fails the test.
                const bool same = SameColours(before, after, x, y);
                if (y >= 440 && x < 360)
                    nameChanged |= !same;
                else
                    restSame &= same;
            }
        QVERIFY(nameChanged);
        QVERIFY(restSame);
    }

    void unreadableContainerKeepsThePreview() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        Bytes container = ReadBytes(loaded.fixture.game.containerPath);
        // One changed byte at the very start is enough to make the container unreadable, while
        // data.bin and the enable table stay intact.
        container[0] = 'X';
        fx::WriteFileBytes(loaded.fixture.game.containerPath, container);
        window.selectRow(1);
        // The kind and state of the newly selected entry 1 are still shown, as they do not need
        // the container. The pictures remain those of entry 0.
        QCOMPARE(window.statusText(2), QStringLiteral("扩展图像 (已开启)"));
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0));
    }

    void normalViewShowsColoursWithAFrame() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        // The name is on after a load, and this turns it off so that no lettering mixes with the
        // frame and image pixels compared below.
        Act(window, "showNameAction")->trigger(); // off
        const Bitmap& shown = window.displayImage(PortraitType::HalfBody)->picture();
        const Bitmap stored = ExpectedTexture(2, 0);
        QVERIFY(SameColours(shown, stored, 100, 100));
        // The texture is 512 wide but only columns 0 to 359 are the visible part. Column 360 is
        // the first one outside and must be untouched.
        QVERIFY2(SameColours(shown, stored, 360, 5), "right of the visible part: no frame");
        // The four corners, one point on the top edge and one on the right edge. The frame colour
        // is the window colour exclusive-or 0x8F: 240 is 0xF0, and 0xF0 ^ 0x8F = 0x7F = 127.
        for (auto [x, y] : {std::pair{0, 0}, {359, 0}, {0, 511}, {359, 511}, {180, 0}, {359, 300}})
            QCOMPARE(Rgb(shown, x, y), (std::array<int, 3>{127, 127, 127}));
        // The frame goes around the visible part, here 90 by 128, so its last corner is (89, 127).
        // The small head shows 48 by 60, which puts its corner at (47, 59) and the first free
        // column at 48.
        QCOMPARE(Rgb(window.displayImage(PortraitType::MediumHead)->picture(), 89, 127),
                 (std::array<int, 3>{127, 127, 127}));
        QCOMPARE(Rgb(window.displayImage(PortraitType::SmallHead)->picture(), 47, 59),
                 (std::array<int, 3>{127, 127, 127}));
        QVERIFY(SameColours(window.displayImage(PortraitType::SmallHead)->picture(),
                            ExpectedTexture(0, 0), 48, 10));
        QCOMPARE(Rgb(window.displayImage(PortraitType::MicroHead)->picture(), 31, 0),
                 (std::array<int, 3>{127, 127, 127}));
        // The frame belongs to the display copy. If it were drawn into the working image, it would
        // end up in whatever is later made from that image.
        QVERIFY2(window.game().WorkingImage(PortraitType::HalfBody) == stored,
                 "the working image is not drawn on");
    }

    // Follows one pixel through two window colours, then a transparent placeholder, then back to
    // the normal view.
    void blendedViewWeighsByAlpha() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        Act(window, "showNameAction")->setChecked(false);
        Act(window, "blendedViewAction")->trigger();
        QVERIFY(Act(window, "blendedViewAction")->isChecked() &&
                !Act(window, "normalViewAction")->isChecked());
        // The pixel holds blue, green, red, alpha at indexes 0 to 3, so the expected colour takes
        // 2, 1 and 0 as channels and 3 as the weight.
        const auto stored = PixelAt(ExpectedTexture(2, 0), 100, 100);
        QCOMPARE(
            Rgb(window.displayImage(PortraitType::HalfBody)->picture(), 100, 100),
            (std::array<int, 3>{Blend(240, stored[2], stored[3]), Blend(240, stored[1], stored[3]),
                                Blend(240, stored[0], stored[3])}));

        // A new window colour: the background of the blend and, exclusive-or 0x8F, the frame.
        loaded.dialogs.Colors.push_back(QColor(0x10, 0x20, 0x30));
        // The double click asks for a new window colour, and the dialog must be offered the
        // present one, 240 in each channel.
        QTest::mouseDClick(window.centralWidget(), Qt::LeftButton, {}, QPoint(580, 450));
        QCOMPARE(loaded.dialogs.ColorRequests.back(), QColor(240, 240, 240));
        QCOMPARE(window.backgroundColour(), QColor(0x10, 0x20, 0x30));
        // Each channel is changed on its own: 0x10 ^ 0x8F = 0x9F, 0x20 ^ 0x8F = 0xAF, 0x30 ^ 0x8F
        // = 0xBF. The view has to redraw without a new selection.
        QCOMPARE(Rgb(window.displayImage(PortraitType::HalfBody)->picture(), 0, 0),
                 (std::array<int, 3>{0x9F, 0xAF, 0xBF}));
        QCOMPARE(Rgb(window.displayImage(PortraitType::HalfBody)->picture(), 100, 100),
                 (std::array<int, 3>{Blend(0x10, stored[2], stored[3]),
                                     Blend(0x20, stored[1], stored[3]),
                                     Blend(0x30, stored[0], stored[3])}));

        // Black placeholders are transparent: a flat field of the window colour.
        window.selectRow(1);
        // Alpha is 0 throughout the placeholder, so the blend gives back the window colour
        // exactly. The point (40, 60) lies well inside the frame.
        QCOMPARE(Rgb(window.displayImage(PortraitType::MediumHead)->picture(), 40, 60),
                 (std::array<int, 3>{0x10, 0x20, 0x30}));

        Act(window, "normalViewAction")->trigger();
        // The normal view ignores alpha, so the same placeholder is plain black again.
        QCOMPARE(Rgb(window.displayImage(PortraitType::MediumHead)->picture(), 40, 60),
                 (std::array<int, 3>{0, 0, 0}));
    }

    // The settings keep blue in the high byte and red in the low one: 0x0000FF is red and 0xFF0000
    // is blue. Where no outline is set, the expected one is the name colour inverted with red and
    // blue exchanged: (255, 255, 225) becomes (0, 0, 30), then (30, 0, 0), and red becomes (0,
    // 255, 255), then (255, 255, 0).
    void nameIsWrittenInItsColours_data() {
        QTest::addColumn<qint64>("fontColor1"); // -1: not set
        QTest::addColumn<qint64>("fontColor2");
        QTest::addColumn<QColor>("main");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("defaults") << qint64(-1) << qint64(-1) << QColor(255, 255, 225)
                                  << QColor(30, 0, 0);
        QTest::newRow("red name, yellow outline")
            << qint64(0x0000FF) << qint64(-1) << QColor(255, 0, 0) << QColor(255, 255, 0);
        QTest::newRow("outline of its own")
            << qint64(0xFF0000) << qint64(0x00FF00) << QColor(0, 0, 255) << QColor(0, 255, 0);
    }
    void nameIsWrittenInItsColours() {
        QFETCH(qint64, fontColor1);
        QFETCH(qint64, fontColor2);
        QFETCH(QColor, main);
        QFETCH(QColor, outline);
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        // An unset colour is not written at all, so the default has to come from the program. The
        // columns are 64 bits wide so that -1 cannot be mistaken for a colour.
        if (fontColor1 >= 0)
            QVERIFY(
                WriteSetting(window.game().IniPath, settings::NameColor, std::int32_t(fontColor1))
                    .Ok());
        if (fontColor2 >= 0)
            QVERIFY(WriteSetting(window.game().IniPath, settings::NameOutlineColor,
                                 std::int32_t(fontColor2))
                        .Ok());
        // On black ground the colours counted below can come from the lettering alone. The colours
        // are already in the settings file when the rename draws the name.
        window.selectRow(1); // a black half-body
        loaded.dialogs.Texts.push_back(QStringLiteral("曹操孟德"));
        Act(window, "renameAction")->trigger();
        const Bitmap& shown = window.displayImage(PortraitType::HalfBody)->picture();
        const std::array<int, 3> mainRgb{main.red(), main.green(), main.blue()};
        const std::array<int, 3> outlineRgb{outline.red(), outline.green(), outline.blue()};
        // The bound 511 is exclusive and leaves out the last row, where the frame runs. The exact
        // number of pixels depends on the font, so a modest minimum is asked for in the band and
        // none above it.
        QVERIFY(CountColour(shown, mainRgb, 440, 511) > 20);
        QVERIFY(CountColour(shown, outlineRgb, 440, 511) > 20);
        QCOMPARE(CountColour(shown, mainRgb, 1, 440), 0);

        Act(window, "showNameAction")->trigger(); // off
        QCOMPARE(
            CountColour(window.displayImage(PortraitType::HalfBody)->picture(), mainRgb, 1, 511),
            0);
    }

    // The name is centred in the 360 visible columns as (360 - width) / 2 in whole numbers: 101
    // gives 259 / 2 = 129. The division rounds toward zero, so 361 gives -1 / 2 = 0, and only from
    // 362 on does the left edge become negative; 364 gives -2.
    void namePlacement_data() {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("left");
        QTest::newRow("narrow") << 100 << 130;
        QTest::newRow("odd") << 101 << 129;
        QTest::newRow("just too wide") << 361 << 0;
        QTest::newRow("too wide") << 364 << -2;
    }
    void namePlacement() {
        QFETCH(int, textWidth);
        QFETCH(int, left);
        QCOMPARE(NameLeft(textWidth), left);
        // 24 is 18 * 96 / 72, the usual step from points to pixels at 96 dots per inch.
        QCOMPARE(FontPixelHeight(18), 24);
        QCOMPARE(NameTop(NameStyle{}), 458);
    }

    void rowColours() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        // Entry 3's medium head and entry 1201's half-body moved beyond 2 GiB by their item rows.
        Bytes container = ReadBytes(loaded.fixture.game.containerPath);
        const auto& layout = loaded.fixture.game.layout;
        // The item row holds an offset from the start of its block, so the block's own offset is
        // subtracted. The sum then lands exactly on 2^31, the first position that a signed 32-bit
        // number cannot hold.
        for (auto [slot, entry] : {std::pair{3, 3}, {2, 1201}})
            fx::SetU32(container, layout.itemRowOffsets[std::size_t(slot)][std::size_t(entry)],
                       std::uint32_t((1ull << 31) - layout.blockOffsets[std::size_t(slot)]));
        fx::WriteFileBytes(loaded.fixture.game.containerPath, container);

        // A default QColor is invalid and stands for "no colour of its own"; rows whose model data
        // has no brush are turned into the same value before comparing.
        const QColor normal, blue(0, 0, 255), red(255, 0, 0);
        const QColor expected[] = {normal, blue, red, normal, red}; // 0, 1, 3, 1200, 1201
        // The container was changed after the load and there is no second one, so the model has to
        // notice the moved images by itself. Both text columns of a row must have the same colour.
        for (int row = 0; row < window.game().RowCount(); ++row) {
            const QAbstractItemModel* list = window.listView()->model();
            for (int column : {1, 2}) {
                const QVariant brush = list->data(list->index(row, column), Qt::ForegroundRole);
                QCOMPARE(brush.isValid() ? brush.value<QBrush>().color() : QColor(), expected[row]);
            }
        }
    }

    // The tag is the state the command will set, so it is the opposite of the present one: an
    // entry that is on offers "不开启" with 0. With no table there is nothing to switch and the
    // command is hidden, which leaves the tag unchecked.
    void popupMenuFollowsTheEntry_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("table"); // 1 entry on, 0 off, -1 no table
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QString>("u2Caption"); // "" hidden
        QTest::addColumn<int>("u2Tag");
        QTest::newRow("images, on") << 0 << 1 << true << "不开启(&U)" << 0;
        QTest::newRow("images, off") << 0 << 0 << true << "开启(&U)" << 1;
        // Entry 1 does have a small head, but its list icon is the blank one, and export, swap and
        // delete are expected to be off for it.
        QTest::newRow("blank icon") << 1 << 1 << false << "不开启(&U)" << 0;
        QTest::newRow("no table") << 0 << -1 << true << "" << 0;
    }
    void popupMenuFollowsTheEntry() {
        QFETCH(int, row);
        QFETCH(int, table);
        QFETCH(bool, withImages);
        QFETCH(QString, u2Caption);
        QFETCH(int, u2Tag);
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        window.selectRow(row);
        if (table < 0)
            std::filesystem::remove(loaded.fixture.game.tablePath);
        else
            loaded.fixture.game.SetEnableTable([table](int) { return table == 1; });
        // The table was changed after the selection, so the commands can be right only if their
        // state is worked out as the menu opens.
        OpenMenu(MenuOf(window, "listMenu"));
        QCOMPARE(MenuOf(window, "exportMenu")->menuAction()->isEnabled(), withImages);
        QCOMPARE(Act(window, "swapToAction")->isEnabled(), withImages);
        QCOMPARE(Act(window, "deleteAction")->isEnabled(), withImages);
        QVERIFY(Act(window, "listEditAction")->isEnabled() &&
                Act(window, "renameAction")->isEnabled());
        QCOMPARE(Act(window, "switchOnOffAction")->isVisible(), !u2Caption.isEmpty());
        if (!u2Caption.isEmpty()) {
            QCOMPARE(Act(window, "switchOnOffAction")->text(), u2Caption);
            QCOMPARE(Act(window, "switchOnOffAction")->data().toInt(), u2Tag);
        }
    }

    // Each switch is preceded by opening the menu, because that is when the command gets its
    // caption and the state it will set. Without the second opening it would still carry the
    // values for switching off.
    void switchingOnAndOff() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        OpenMenu(MenuOf(window, "listMenu"));
        Act(window, "switchOnOffAction")->trigger();
        QVERIFY(!loaded.fixture.game.EnableBit(0));
        QCOMPARE(window.statusText(2), QStringLiteral("原有图像 (未开启)"));
        OpenMenu(MenuOf(window, "listMenu"));
        QCOMPARE(Act(window, "switchOnOffAction")->text(), QStringLiteral("开启(&U)"));
        Act(window, "switchOnOffAction")->trigger();
        QVERIFY(loaded.fixture.game.EnableBit(0));
        // Switching the bit must leave the pictures of the entry as they are.
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0));
    }

    // The font and colour commands depend on the name being shown, the mask commands on the mask
    // being applied. The two options are set to opposite values and then swapped, so a command
    // tied to the wrong one is caught.
    void optionsMenuEnabling() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        Act(window, "showNameAction")->setChecked(false);
        Act(window, "applyMaskAction")->setChecked(true);
        QVERIFY(WriteSetting(window.game().IniPath, settings::BuiltInMask, false).Ok());
        OpenMenu(MenuOf(window, "optionsMenu"));
        QVERIFY(!Act(window, "nameFontAction")->isEnabled() &&
                !Act(window, "nameColourAction")->isEnabled());
        QVERIFY(Act(window, "defaultMaskAction")->isEnabled() &&
                Act(window, "chooseMaskAction")->isEnabled());
        // The tick comes from the setting written just before the menu opened, and not from a
        // value kept since the window was built.
        QVERIFY(!Act(window, "defaultMaskAction")->isChecked());

        // The menu has to be opened again after the options change, as its commands are brought up
        // to date on opening.
        Act(window, "showNameAction")->setChecked(true);
        Act(window, "applyMaskAction")->setChecked(false);
        OpenMenu(MenuOf(window, "optionsMenu"));
        QVERIFY(Act(window, "nameFontAction")->isEnabled() &&
                Act(window, "nameColourAction")->isEnabled());
        QVERIFY(!Act(window, "defaultMaskAction")->isEnabled() &&
                !Act(window, "chooseMaskAction")->isEnabled());
    }

    void restoreFollowsTheBackups() {
        LoadedWindow loaded;
        MainWindow& window = *loaded.window;
        OpenMenu(MenuOf(window, "editMenu"));
        QVERIFY(!Act(window, "restoreAction")->isEnabled());
        // The file name starts with the entry number in four digits, so this backup belongs to
        // entry 0. A single byte of content will do for the menu, which must not offer the command
        // for entry 1 afterwards.
        fx::WriteFileBytes(loaded.fixture.game.homeDir + "Backup/0000_4.Bak", Bytes{1});
        OpenMenu(MenuOf(window, "editMenu"));
        QVERIFY(Act(window, "restoreAction")->isEnabled());
        window.selectRow(1);
        OpenMenu(MenuOf(window, "editMenu"));
        QVERIFY(!Act(window, "restoreAction")->isEnabled());
    }
};

VISAGIST_UI_TEST(MainWindowPreviewTest)
#include "MainWindowPreview_test.moc"
