/*
 * Drives PortraitMaker through opening, dragging, pasting, importing, zooming, cutting and
 * restoring, and compares the result with pictures built here from the same layers. The maker
 * holds a foreground, a background and an alpha layer, and beside them a kept copy that Restore
 * goes back to. ShowView decides which layer a paste, an import or a zoom then acts on, so the
 * tests set the view before they change a picture. Expected pictures come from CompositeLayers,
 * CropScale and the grey conversions, or are copied out before the change. The status texts are
 * checked alongside, because drags, keys and size changes have to reach them.
 */
#include "maker/PortraitMaker.h"

#include "imaging/PixelOps.h"
#include "maker/Compose.h"
#include "maker/MakerHelpers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace visagist::maker {
namespace {

using testing::PixelOf;
using testing::RandomGrey;
using testing::RandomLayer;
using testing::Solid;
using Pixel = std::array<int, 4>;

// A maker holding a random picture opened at the top-left of the view.
PortraitMaker Opened(int width, int height, unsigned seed = 1) {
    PortraitMaker maker;
    // Callers pass sizes of at least 360 by 512, so opening adds no white border and the layers
    // keep the size that was asked for.
    maker.OpenPicture(RandomLayer(width, height, PixelFormat::Bgra32, seed), "/pics/photo.png",
                      {0, 0});
    return maker;
}

// Stands in for the question put to the user: it gives a fixed reply and, if asked is set, counts
// how often the question came. The lambda keeps the pointer, so the counter must outlive the
// callback.
auto Answer(bool yes, int* asked = nullptr) {
    return [yes, asked] {
        if (asked) ++*asked;
        return yes;
    };
}

// Before a picture is opened the positions already read 0,0 while the size text is empty. A head
// side of 1000 comes out as 360, the width of the half-body frame.
TEST(PortraitMaker, StartsBlank) {
    const PortraitMaker maker(1000);
    EXPECT_FALSE(maker.Loaded());
    EXPECT_EQ(maker.View(), LayerView::None);
    EXPECT_TRUE(maker.WorkingView().Empty());
    EXPECT_EQ(maker.Frames().HeadSide(), 360);
    EXPECT_EQ(maker.Status().pictureSize, "");
    EXPECT_EQ(maker.Status().halfBodyPosition, "0,0");
    EXPECT_EQ(maker.Status().headPosition, "0,0");
}

// Each dimension is raised to its minimum on its own, 360 across and 512 down. So 1000 x 400
// becomes 1000 x 512 with its width untouched, and 360 x 512 stays as it is.
TEST(PortraitMaker, OpeningPadsSmallPicturesWithWhite) {
    struct Case {
        int width, height, openedWidth, openedHeight;
    };
    const Case cases[] = {
        {200, 300, 360, 512}, {1000, 400, 1000, 512}, {360, 512, 360, 512}, {700, 900, 700, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bitmap picture = RandomLayer(c.width, c.height, PixelFormat::Bgra32, 3);
        PortraitMaker maker;
        maker.OpenPicture(picture, "/pics/a.png", {0, 0});
        const Bitmap& view = maker.WorkingView();
        ASSERT_EQ(view.Width(), c.openedWidth);
        ASSERT_EQ(view.Height(), c.openedHeight);
        // The point 5,7 lies inside all four pictures. It shows that the padding goes to the right
        // and the bottom and does not shift the picture.
        EXPECT_EQ(PixelOf(view, 5, 7), PixelOf(picture, 5, 7));
        // Column c.width is the first added one, so this fails if the border starts late. A
        // picture that was wide enough has no such column.
        if (c.openedWidth > c.width) {
            EXPECT_EQ(PixelOf(view, c.width, 0), (Pixel{255, 255, 255, 255}));
        }
        if (c.openedHeight > c.height) {
            EXPECT_EQ(PixelOf(view, 0, c.openedHeight - 1), (Pixel{255, 255, 255, 255}));
        }
        // Kept copy, foreground and background all start as the padded picture, not as the one
        // handed in. The alpha layer is made from its alpha bytes, and those are opaque in the
        // padding.
        EXPECT_TRUE(maker.KeptCopy() == view);
        EXPECT_TRUE(maker.Foreground() == view);
        EXPECT_TRUE(maker.Background() == view);
        EXPECT_TRUE(maker.Alpha() == AlphaToGrey(view));
        EXPECT_EQ(maker.Status().pictureSize,
                  std::to_string(c.openedWidth) + " X " + std::to_string(c.openedHeight));
        EXPECT_EQ(maker.View(), LayerView::Normal);
        EXPECT_FALSE(maker.FromGame());
        EXPECT_EQ(maker.SourceName(), "/pics/a.png");
    }
}

// The half-body frame starts at the visible corner and the head frame 120 to the right of it and
// 40 below. A view scrolled to 40,25 therefore gives a head position of 160,65.
TEST(PortraitMaker, OpeningPlacesTheFramesInTheVisiblePart) {
    struct Case {
        Point visible;
        const char* halfBody;
        const char* head;
    };
    const Case cases[] = {{{0, 0}, "0,0", "120,40"}, {{40, 25}, "40,25", "160,65"}};
    for (const Case& c : cases) {
        PortraitMaker maker;
        maker.OpenPicture(Bitmap(1000, 800), "/pics/a.png", c.visible);
        EXPECT_EQ(maker.Status().halfBodyPosition, c.halfBody);
        EXPECT_EQ(maker.Status().headPosition, c.head);
    }
}

TEST(PortraitMaker, UnreadableFilesChangeNothing) {
    testing::TempFolder folder;
    { std::ofstream(folder / "notes.png") << "not a picture at all"; }
    // The foreground view is chosen so that a failed open that fell back to the normal view would
    // show up in the last check of the loop.
    PortraitMaker maker = Opened(400, 600);
    maker.ShowView(LayerView::Foreground);
    // These are copies, not references. A reference into the maker would follow a change and make
    // the comparisons below pass whatever happened.
    const Bitmap view = maker.WorkingView(), kept = maker.KeptCopy();
    for (const std::string& path : {folder / "missing.png", folder / "notes.png"}) {
        SCOPED_TRACE(path);
        const PictureError error = maker.OpenFile(path, {0, 0}).Error;
        EXPECT_NE(error, PictureError::None);
        // Compares two truth values: NotFound has to come for the missing file, and must not come
        // for the file that exists but holds no picture.
        EXPECT_EQ(error == PictureError::NotFound, path == folder / "missing.png");
        // Import has to report the same error as open. The reply is yes, so nothing but the failed
        // read can be what keeps the alpha layer from changing.
        EXPECT_EQ(maker.ImportFile(path, Answer(true)).Error, error);
        EXPECT_TRUE(maker.WorkingView() == view);
        EXPECT_TRUE(maker.KeptCopy() == kept);
        EXPECT_TRUE(maker.Foreground() == kept);
        EXPECT_EQ(maker.SourceName(), "/pics/photo.png");
        EXPECT_EQ(maker.View(), LayerView::Foreground);
    }
}

// Opening a file places the frames anew, but taking an entry keeps them. The head goes from 120,40
// by -30,500 to 90,540 and stays there, although row 540 lies below the 512 rows of the new
// picture.
TEST(PortraitMaker, TakesAnEntryFromTheGameWithoutMovingTheFrames) {
    PortraitMaker maker;
    maker.OpenPicture(Bitmap(800, 800), "/pics/a.png", {0, 0});
    maker.BeginDrag(FrameKind::Head, {0, 0});
    maker.DragTo({-30, 500});
    maker.EndDrag();
    const Bitmap texture = RandomLayer(512, 512, PixelFormat::Bgra32, 4);
    maker.TakeFromGame(texture, "/games/x/resfiles_01.bin", 123);
    EXPECT_TRUE(maker.FromGame());
    EXPECT_EQ(maker.SourceName(), "/games/x/resfiles_01.bin [ 123 ]");
    EXPECT_EQ(maker.Frames().Position(FrameKind::Head), (Point{90, 540}));
    EXPECT_EQ(maker.View(), LayerView::Normal);
    // The texture serves as both background and foreground, with its own alpha bytes as the mask
    // between them.
    EXPECT_TRUE(maker.WorkingView() == CompositeLayers(texture, texture, AlphaToGrey(texture)));
    EXPECT_EQ(maker.Status().pictureSize, "512 X 512");
}

// The three layers get different sizes so that each view has to show which size it goes by: the
// normal view the larger of each dimension, the others their own layer.
TEST(PortraitMaker, ViewsShowTheLayers) {
    PortraitMaker maker = Opened(400, 520);
    const Bitmap back = RandomLayer(420, 500, PixelFormat::Bgra32, 11);
    const Bitmap fore = RandomLayer(400, 520, PixelFormat::Bgra32, 12);
    const Bitmap alpha = RandomGrey(400, 520, 13);
    maker.ShowView(LayerView::Background);
    // An empty callback will do here, since a paste asks its question in the alpha view alone.
    maker.Paste(back, {});
    maker.ShowView(LayerView::Foreground);
    maker.Paste(fore, {});
    maker.ShowView(LayerView::Alpha);
    maker.Paste(alpha, Answer(true));

    maker.ShowView(LayerView::Normal);
    EXPECT_TRUE(maker.WorkingView() == CompositeLayers(back, fore, alpha));
    // The background gives the 420 columns and the foreground the 520 rows; neither layer has this
    // size by itself.
    EXPECT_EQ(maker.Status().pictureSize, "420 X 520");

    maker.ShowView(LayerView::Foreground);
    EXPECT_TRUE(maker.WorkingView() == CompositeLayers(CheckerCanvas(400, 520), fore, alpha));

    maker.ShowView(LayerView::Background);
    Bitmap inverted = alpha;
    // Inverting comes before the resize. The mask is 400 wide and the background 420, so the 20
    // added columns keep the fill that SetSize gives them; in the other order they would be
    // inverted too and the composite would differ there.
    InvertImage(inverted);
    inverted.SetSize(420, 500);
    EXPECT_TRUE(maker.WorkingView() == CompositeLayers(CheckerCanvas(420, 500), back, inverted));
    // Where the foreground is opaque the checker shows; where it is transparent, the background.
    EXPECT_EQ(maker.Status().pictureSize, "420 X 500");

    maker.ShowView(LayerView::Alpha);
    EXPECT_TRUE(maker.WorkingView() == GreyFromColor(alpha));
}

TEST(PortraitMaker, ArrowKeysMoveWithinTheViewAndRefreshTheStatus) {
    PortraitMaker maker = Opened(400, 600); // half-body (0, 0), head (120, 40) side 120
    // Drag the head frame past the bottom edge: Down is blocked and refreshes both panels.
    maker.BeginDrag(FrameKind::Head, {1000, 1000});
    // Moves the pointer 600 down, so the head goes from 40 to 640, below the 600 rows of the
    // picture. A drag may leave the picture; the arrow keys are what is held back at the edge.
    maker.DragTo({1000, 1600});
    maker.EndDrag();
    EXPECT_EQ(maker.Status().headPosition, "120,640");
    maker.BeginDrag(FrameKind::HalfBody, {0, 0});
    maker.DragTo({5, 6});
    maker.EndDrag();
    EXPECT_EQ(maker.Status().halfBodyPosition, "5,6");

    struct Step {
        // An empty value is a key press without an arrow key. It must move nothing and give an
        // empty repaint area.
        std::optional<ArrowKey> key;
        // With ctrl the step goes to the half-body frame, without it to the head frame, one pixel
        // at a time.
        bool ctrl;
        bool moves;
        Point halfBody, head;
    };
    // After each step: what status panels 2 and 3 show. A move shows where the moved frame is
    // now; a blocked half-body move leaves both panels as they were.
    const struct {
        Step step;
        const char* halfBodyShown;
        const char* headShown;
    } steps[] = {
        {{ArrowKey::Down, false, false, {5, 6}, {120, 640}}, "5,6", "120,640"},
        {{ArrowKey::Up, false, true, {5, 6}, {120, 639}}, "5,6", "120,639"},
        {{ArrowKey::Left, true, true, {4, 6}, {120, 639}}, "4,6", "120,639"},
        {{ArrowKey::Right, true, true, {5, 6}, {120, 639}}, "5,6", "120,639"},
        {{std::nullopt, false, false, {5, 6}, {120, 639}}, "5,6", "120,639"},
        {{ArrowKey::Down, true, true, {5, 7}, {120, 639}}, "5,7", "120,639"},
        {{ArrowKey::Left, false, true, {5, 7}, {119, 639}}, "5,7", "119,639"},
    };
    // The steps build on each other, since one maker runs through the whole table. Ctrl and Left
    // takes the half-body from 5,6 to 4,6 and the next row starts from there, so a row put in or
    // taken out shifts the positions expected after it.
    for (const auto& s : steps) {
        maker.BeginDrag(FrameKind::None, {0, 0}); // no frame: no effect
        const RepaintArea dirty = maker.PressKey(s.step.key, s.step.ctrl);
        // The returned area doubles as the sign of a move: it is empty exactly when the step is
        // blocked or has no key.
        EXPECT_EQ(!dirty.Empty(), s.step.moves);
        EXPECT_EQ(maker.Frames().Position(FrameKind::HalfBody), s.step.halfBody);
        EXPECT_EQ(maker.Frames().Position(FrameKind::Head), s.step.head);
        EXPECT_EQ(maker.Status().halfBodyPosition, s.halfBodyShown);
        EXPECT_EQ(maker.Status().headPosition, s.headShown);
    }
    // The slider grows the head frame about its centre: panel 3 follows.
    static_cast<void>(maker.SetHeadSide(124));
    // The side grows by 4, from 120 to 124, so the corner goes back by half of that: 119,639
    // becomes 117,637.
    EXPECT_EQ(maker.Status().headPosition, "117,637");
}

// The half-body frame stands at column 0, so ctrl and Left has nowhere to go. The head is dragged
// first, to give the two status texts different values that an unwanted refresh or mix-up could
// disturb.
TEST(PortraitMaker, BlockedHalfBodyKeyDoesNothing) {
    PortraitMaker maker = Opened(400, 600);
    maker.BeginDrag(FrameKind::Head, {0, 0});
    maker.DragTo({7, 7}); // panel 3 now 127,47; nothing refreshed panel 2 since the view
    maker.EndDrag();
    const MakerStatus before = maker.Status();
    EXPECT_TRUE(maker.PressKey(ArrowKey::Left, true).Empty());
    EXPECT_EQ(maker.Frames().Position(FrameKind::HalfBody), (Point{0, 0}));
    EXPECT_EQ(maker.Status().halfBodyPosition, before.halfBodyPosition);
    EXPECT_EQ(maker.Status().headPosition, before.headPosition);
}

TEST(PortraitMaker, DraggingRepaintsOnlyTheFrameAndKeepsTheView) {
    PortraitMaker maker = Opened(1000, 800);
    // Holds the address instead of a copy, for the check of identity at the end. The maker must
    // stay in place as long as this pointer is used.
    const Bitmap* view = &maker.WorkingView();
    maker.BeginDrag(FrameKind::HalfBody, {100, 100});
    // The frame moves by the distance from the start of the drag, 3 right and 2 up, wherever in
    // the frame the pointer took hold. The top edge does not stop it, hence row -2.
    const RepaintArea dirty = maker.DragTo({103, 98});
    EXPECT_EQ(dirty.before, (Rect{0, 0, 360, 512}));
    EXPECT_EQ(dirty.after, (Rect{3, -2, 360, 512}));
    // Begins the head drag without ending the other one. The new start replaces the old, and the
    // half-body frame stays at 3,-2.
    maker.BeginDrag(FrameKind::Head, {0, 0});
    const RepaintArea headDirty = maker.DragTo({10, 0});
    EXPECT_EQ(headDirty.before, (Rect{120, 40, 120, 120}));
    EXPECT_EQ(headDirty.after, (Rect{130, 40, 120, 120}));
    EXPECT_EQ(maker.Status().headPosition, "130,40");
    EXPECT_EQ(maker.Status().halfBodyPosition, "3,-2");
    // Two pixels more on the side move the corner back by one, from 130,40 to 129,39, so the
    // centre stays where it was.
    EXPECT_EQ(maker.SetHeadSide(122).after, (Rect{129, 39, 122, 122}));
    EXPECT_EQ(&maker.WorkingView(), view); // the composed view is not rebuilt
}

// The working view by the rule of each view, from the layers as pictures.
Bitmap ViewByTheRules(const PortraitMaker& maker) {
    // Builds the expected view from the maker's public layers, without asking it for a region or
    // its working view. The tests of ViewRegion rely on this second way to the same picture, so it
    // should not be shortened by a call to either.
    switch (maker.View()) {
    case LayerView::Normal:
        return CompositeLayers(maker.Background(), maker.Foreground(), maker.Alpha());
    case LayerView::Foreground:
        return CompositeLayers(
            CheckerCanvas(maker.Foreground().Width(), maker.Foreground().Height()),
            maker.Foreground(), maker.Alpha());
    // The alpha layer says how much foreground shows, so the background gets the inverse. The
    // order matters: invert first, then fit to the background, so that the added area is not
    // inverted.
    case LayerView::Background: {
        Bitmap mask = maker.Alpha();
        InvertImage(mask);
        mask.SetSize(maker.Background().Width(), maker.Background().Height());
        return CompositeLayers(
            CheckerCanvas(maker.Background().Width(), maker.Background().Height()),
            maker.Background(), mask);
    }
    default:
        return maker.Alpha();
    }
}

// A picture whose alpha bytes all hold one value (a photo's 255) is held without them.
Bitmap WithOneAlpha(Bitmap picture, std::uint8_t alpha) {
    // The picture came in by value, so the caller's own picture keeps its alpha bytes.
    SetAlpha(picture, alpha);
    return picture;
}

// The window asks for the part of the view in sight; each part is that part of the whole view,
// in every view, with layers of one size and of different sizes, cut and zoomed, whether the
// pictures have an alpha of their own or one value in every alpha byte.
TEST(PortraitMaker, EveryPartOfTheViewIsThatPartOfTheWholeView) {
    // The parts cover a plain corner, a part cut off at the bottom, one starting left of the
    // picture, one over the far corner, and one larger than the view. The third, -20,5 with 60
    // columns, leaves 40 columns from column 0.
    const Rect parts[] = {{0, 0, 100, 80},
                          {37, 411, 250, 250},
                          {-20, 5, 60, 40},
                          {400, 500, 300, 300},
                          {0, 0, 2000, 2000}};
    for (bool oneAlpha : {false, true}) {
        auto picture = [&](int width, int height, unsigned seed) {
            const Bitmap random = RandomLayer(width, height, PixelFormat::Bgra32, seed);
            // The seed goes into the alpha value, so the pictures with seeds 5, 6 and 7 get 205,
            // 206 and 207. A layer that took its alpha from the wrong picture would then be
            // noticed.
            return oneAlpha ? WithOneAlpha(random, std::uint8_t(200 + seed)) : random;
        };
        PortraitMaker maker;
        maker.OpenPicture(picture(420, 530, 5), "/pics/photo.png", {0, 0});
        // Runs through the four views and leaves the maker in the alpha view. Code after a call
        // has to choose its view again if it needs another one.
        auto check = [&](const char* step) {
            for (LayerView view : {LayerView::Normal, LayerView::Foreground, LayerView::Background,
                                   LayerView::Alpha}) {
                SCOPED_TRACE(std::string(step) + ", view " + std::to_string(int(view)) +
                             (oneAlpha ? ", one alpha" : ""));
                maker.ShowView(view);
                const Bitmap whole = ViewByTheRules(maker);
                EXPECT_EQ(maker.ViewWidth(), whole.Width());
                EXPECT_EQ(maker.ViewHeight(), whole.Height());
                for (const Rect& part : parts) {
                    // The expected size is what remains of the part inside this view. With the
                    // alpha layer zoomed to 301 x 702, the part at column 400 has nothing left.
                    const Rect in = part.Intersected({0, 0, whole.Width(), whole.Height()});
                    const Bitmap shown = maker.ViewRegion(part);
                    ASSERT_EQ(shown.Width(), in.width);
                    ASSERT_EQ(shown.Height(), in.height);
                    for (int y = 0; y < in.height; ++y)
                        for (int x = 0; x < in.width; ++x)
                            ASSERT_EQ(PixelOf(shown, x, y), PixelOf(whole, in.x + x, in.y + y))
                                << x << "," << y << " of part " << part.x << "," << part.y;
                }
                // Comes after the regions on purpose: the whole view is asked for once the parts
                // have been served, and it must still agree with the layers.
                EXPECT_TRUE(maker.WorkingView() == whole);
            }
        };
        check("as opened");
        EXPECT_TRUE(maker.KeptCopy() == picture(420, 530, 5));
        EXPECT_TRUE(maker.Alpha() == AlphaToGrey(picture(420, 530, 5)));
        maker.ShowView(LayerView::Background);
        maker.Paste(picture(390, 560, 6), {});
        maker.ShowView(LayerView::Alpha);
        maker.Paste(picture(400, 520, 7), [] { return true; });
        check("three layers");
        EXPECT_TRUE(maker.Background() == picture(390, 560, 6));
        // The kept copy follows the last paste, even one into the alpha layer, where the layer
        // itself holds the grey form.
        EXPECT_TRUE(maker.KeptCopy() == picture(400, 520, 7));
        maker.ShowView(LayerView::Foreground);
        ASSERT_EQ(maker.Zoom(611, 333), ZoomResult::Done);
        // A zoom scales the layer's full area, here 420 x 530 to 611 x 333, and leaves it in 24
        // bits. The expected picture has to be made in that format too.
        EXPECT_TRUE(maker.Foreground() ==
                    CropScale(picture(420, 530, 5), 0, 0, 420, 530, 611, 333, PixelFormat::Bgr24));
        maker.ShowView(LayerView::Alpha);
        ASSERT_EQ(maker.Zoom(301, 702), ZoomResult::Done);
        check("zoomed apart");
        // From 0,0 the frame moves to 150,300 and so reaches row 812. The tallest layer is the
        // alpha at 702 rows, which leaves rows that no layer covers.
        maker.BeginDrag(FrameKind::HalfBody, {0, 0});
        (void)maker.DragTo({150, 300});
        maker.Crop();
        check("cut beyond the layers");
        maker.Restore();
        check("restored");
        // Restore brings back the picture pasted last, with seed 7, and not the one opened at the
        // start, with seed 5.
        EXPECT_TRUE(maker.Foreground() == picture(400, 520, 7));
    }
}

TEST(PortraitMaker, LockedZoomFieldsRound) {
    const PortraitMaker maker = Opened(360, 512);
    struct Case {
        int typed, height;
    };
    const Case cases[] = {{180, 256}, {100, 142}, {9, 13}, {0, 0}, {360, 512}};
    for (const Case& c : cases)
        EXPECT_EQ(maker.LockedZoomHeight(c.typed), c.height) << c.typed;
    EXPECT_EQ(maker.LockedZoomWidth(256), 180);
    EXPECT_EQ(maker.LockedZoomWidth(13), 9);    // 9.14
    EXPECT_EQ(maker.LockedZoomWidth(142), 100); // 99.84
}

// In a layer's view the zoom changes that layer alone; in the normal view it brings all three to
// one size. The kept copy is untouched by both.
TEST(PortraitMaker, ZoomOfOneLayerThenTheNormalViewAtTheLargerSize) {
    PortraitMaker maker = Opened(400, 600);
    const Bitmap before = maker.KeptCopy();
    maker.ShowView(LayerView::Foreground);
    ASSERT_EQ(maker.Zoom(800, 500), ZoomResult::Done);
    EXPECT_EQ(maker.Foreground().Width(), 800);
    // The zoomed foreground drops its own alpha bytes; how much of it shows is decided by the
    // separate alpha layer.
    EXPECT_EQ(maker.Foreground().Format(), PixelFormat::Bgr24);
    EXPECT_TRUE(maker.Foreground() ==
                CropScale(before, 0, 0, 400, 600, 800, 500, PixelFormat::Bgr24));
    EXPECT_TRUE(maker.Background() == before);
    EXPECT_TRUE(maker.KeptCopy() == before);
    EXPECT_EQ(maker.View(), LayerView::Foreground);
    EXPECT_EQ(maker.Status().pictureSize, "800 X 500");
    maker.ShowView(LayerView::Normal);
    // 800 columns come from the zoomed foreground and 600 rows from the background and alpha,
    // which still have their first size.
    EXPECT_EQ(maker.Status().pictureSize, "800 X 600");
    EXPECT_TRUE(maker.WorkingView() ==
                CompositeLayers(maker.Background(), maker.Foreground(), maker.Alpha()));

    ASSERT_EQ(maker.Zoom(200, 300), ZoomResult::Done);
    for (const Bitmap* layer : {&maker.Foreground(), &maker.Background(), &maker.Alpha()}) {
        EXPECT_EQ(layer->Width(), 200);
        EXPECT_EQ(layer->Height(), 300);
    }
    EXPECT_TRUE(maker.KeptCopy() == before);
}

TEST(PortraitMaker, ZoomRefusesEmptyAndOversizedPictures) {
    PortraitMaker maker = Opened(400, 600);
    // A small budget brings the limit within reach without huge pictures. It counts pixels: 1001 x
    // 1000 is 1,001,000 and refused, while exactly 1,000,000 is accepted at the end.
    maker.SetPixelBudget(1000 * 1000);
    const Bitmap view = maker.WorkingView();
    struct Case {
        int width, height;
        ZoomResult result;
    };
    // 40000 x 1 is far within the budget, so a limit on the length of a side has to refuse it. The
    // last row multiplies to more than 32 bits can hold, and must be refused too and not wrap
    // round to a small number.
    const Case cases[] = {{0, 100, ZoomResult::ZeroSize},
                          {100, 0, ZoomResult::ZeroSize},
                          {1001, 1000, ZoomResult::TooLarge},
                          {40000, 1, ZoomResult::TooLarge},
                          {2147483647, 2147483647, ZoomResult::TooLarge}};
    // The cases share one maker, so a refused zoom that left a trace would also spoil the cases
    // after it.
    for (const Case& c : cases) {
        EXPECT_EQ(maker.Zoom(c.width, c.height), c.result) << c.width << " x " << c.height;
        EXPECT_TRUE(maker.WorkingView() == view);
        EXPECT_EQ(maker.Foreground().Width(), 400);
    }
    EXPECT_EQ(maker.Zoom(1000, 1000), ZoomResult::Done);
}

TEST(PortraitMaker, CropThenRestore) {
    PortraitMaker maker = Opened(1000, 800);
    const Bitmap picture = maker.KeptCopy();
    maker.BeginDrag(FrameKind::HalfBody, {0, 0});
    maker.DragTo({300, 100});
    maker.BeginDrag(FrameKind::Head, {0, 0});
    maker.DragTo({250, 100}); // head (370, 140)
    maker.EndDrag();
    // Taken before the cut for comparison: cutting must not change the portraits that come out.
    const PortraitImages before = maker.Generate();

    maker.Crop();
    EXPECT_EQ(maker.Status().pictureSize, "360 X 512");
    EXPECT_EQ(maker.Status().halfBodyPosition, "0,0");
    // The frames move with the picture. The cut takes 300,100 off both, so the half-body comes to
    // 0,0 and the head from 370,140 to 70,40.
    EXPECT_EQ(maker.Status().headPosition, "70,40");
    // Source and target are both 360 x 512, so this is a plain cut at 300,100 with no scaling.
    EXPECT_TRUE(maker.WorkingView() ==
                CropScale(picture, 300, 100, 360, 512, 360, 512, PixelFormat::Bgra32));
    EXPECT_TRUE(maker.KeptCopy() == picture);
    const PortraitImages after = maker.Generate();
    EXPECT_TRUE(after.halfBody == before.halfBody);
    EXPECT_TRUE(after.smallHead == before.smallHead);

    maker.Restore();
    EXPECT_TRUE(maker.WorkingView() == picture);
    // Restore brings the picture back but not the frames. They stay where the cut put them, now
    // over a different part of the full picture.
    EXPECT_EQ(maker.Frames().Position(FrameKind::HalfBody), (Point{0, 0}));
    EXPECT_EQ(maker.Frames().Position(FrameKind::Head), (Point{70, 40}));
}

TEST(PortraitMaker, CropBeyondThePictureIsTransparent) {
    PortraitMaker maker = Opened(400, 600);
    maker.BeginDrag(FrameKind::HalfBody, {0, 0});
    maker.DragTo({200, 300}); // 160 columns and 212 rows of the frame lie beyond the picture
    const PortraitImages before = maker.Generate();
    maker.Crop();
    const Bitmap& view = maker.WorkingView();
    // The area past the picture is white with alpha 0 in the view, and 0 in all four bytes of the
    // alpha layer.
    EXPECT_EQ(PixelOf(view, 359, 511), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(PixelOf(maker.Alpha(), 359, 511), (Pixel{0, 0, 0, 0}));
    // The last pixel that the picture still covers: 199 + 200 is 399 and 299 + 300 is 599, its
    // bottom right corner.
    EXPECT_EQ(PixelOf(view, 199, 299), PixelOf(maker.KeptCopy(), 399, 599));
    EXPECT_TRUE(maker.Generate().halfBody == before.halfBody);
    EXPECT_TRUE(maker.Generate().mediumHead == before.mediumHead);
}

TEST(PortraitMaker, PasteFollowsTheView) {
    // Its size differs from the opened 400 x 600 in both directions, so the size text tells which
    // picture it was taken from.
    const Bitmap clip = RandomLayer(380, 530, PixelFormat::Bgra32, 21);
    struct Case {
        LayerView view;
        bool answer;
        int expectAsked;
    };
    const Case cases[] = {{LayerView::Foreground, true, 0},
                          {LayerView::Background, true, 0},
                          {LayerView::Alpha, true, 1},
                          {LayerView::Alpha, false, 1},
                          {LayerView::Normal, true, 0}};
    // A new maker for each case, since a paste changes the kept copy as well as the layers.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.view) * 10 + c.answer);
        PortraitMaker maker = Opened(400, 600);
        const Bitmap picture = maker.KeptCopy(), alpha = maker.Alpha();
        maker.ShowView(c.view);
        const Bitmap viewBefore = maker.WorkingView();
        int asked = 0;
        maker.Paste(clip, Answer(c.answer, &asked));
        EXPECT_EQ(asked, c.expectAsked);
        EXPECT_EQ(maker.View(), c.view);
        // The kept copy and the size text take the clip in each of the cases, even where the
        // answer is no and the alpha layer stays as it was.
        EXPECT_TRUE(maker.KeptCopy() == clip);
        EXPECT_EQ(maker.Status().pictureSize, "380 X 530");
        // The normal view stands for all layers at once, so there the clip goes into foreground
        // and background, and its alpha bytes make the alpha layer.
        const bool intoForeground = c.view == LayerView::Foreground || c.view == LayerView::Normal;
        const bool intoBackground = c.view == LayerView::Background || c.view == LayerView::Normal;
        EXPECT_TRUE(maker.Foreground() == (intoForeground ? clip : picture));
        EXPECT_TRUE(maker.Background() == (intoBackground ? clip : picture));
        if (c.view == LayerView::Alpha) {
            // In the alpha view the grey comes from the clip's colours, not from its alpha bytes
            // as in the normal view.
            EXPECT_TRUE(maker.Alpha() == (c.answer ? GreyFromColor(clip) : alpha));
            if (!c.answer) {
                EXPECT_TRUE(maker.WorkingView() == viewBefore);
            }
        } else if (c.view == LayerView::Normal) {
            EXPECT_TRUE(maker.Alpha() == AlphaToGrey(clip));
        } else {
            EXPECT_TRUE(maker.Alpha() == alpha);
        }
    }
}

TEST(PortraitMaker, ImportIntoEachLayer) {
    PortraitMaker maker = Opened(400, 600);
    const Bitmap picture = maker.KeptCopy();
    // Narrower and taller than the layers, so one import has to pad 300 columns and cut 100 rows.
    const Bitmap small = RandomLayer(100, 700, PixelFormat::Bgra32, 31);
    EXPECT_FALSE(maker.ImportAvailable()); // opened in the normal view

    maker.ShowView(LayerView::Foreground);
    EXPECT_TRUE(maker.ImportAvailable());
    // The question comes in the foreground view for a picture with 32 bits. A 24-bit picture has
    // no alpha to take over, and the background view does not ask at all.
    EXPECT_TRUE(maker.ImportAsksAboutAlpha(small));
    EXPECT_FALSE(maker.ImportAsksAboutAlpha(Bitmap(5, 5, PixelFormat::Bgr24)));
    maker.ImportPicture(small, false);
    Bitmap expected = small;
    expected.SetSize(400, 600);
    EXPECT_TRUE(maker.Foreground() == expected);
    EXPECT_TRUE(maker.Alpha() == AlphaToGrey(picture));
    maker.ImportPicture(small, true);
    // The new alpha layer comes from the fitted picture, so it has the foreground's 400 x 600 and
    // not the 100 x 700 of the import.
    EXPECT_TRUE(maker.Alpha() == AlphaToGrey(expected));
    EXPECT_EQ(maker.View(), LayerView::Foreground);

    maker.ShowView(LayerView::Background);
    EXPECT_FALSE(maker.ImportAsksAboutAlpha(small));
    maker.ImportPicture(small, false);
    EXPECT_TRUE(maker.Background() == small); // its own size
    EXPECT_EQ(maker.View(), LayerView::Background);

    maker.ShowView(LayerView::Alpha);
    const Bitmap grey = RandomLayer(500, 300, PixelFormat::Bgr24, 32);
    // The flag is false and the alpha layer is replaced all the same: in this view the picture
    // itself is the new alpha, and the flag has no say.
    maker.ImportPicture(grey, false);
    Bitmap expectedGrey = grey;
    // Fitting to 400 x 600 cuts 100 columns and adds 300 rows. It is done while the picture still
    // has 24 bits, before the conversion and the grey.
    expectedGrey.SetSize(400, 600);
    expectedGrey.ConvertPixelFormat(PixelFormat::Bgra32);
    EXPECT_TRUE(maker.Alpha() == GreyFromColor(expectedGrey));
    // Unlike a paste, an import leaves the kept copy alone, so Restore would still bring back the
    // opened picture.
    EXPECT_TRUE(maker.KeptCopy() == picture);

    EXPECT_TRUE(maker.ImportAvailable());
    maker.ShowView(LayerView::Normal);
    EXPECT_FALSE(maker.ImportAvailable());
    const Bitmap view = maker.WorkingView();
    maker.ImportPicture(small, true); // no current layer in the normal view
    EXPECT_TRUE(maker.WorkingView() == view);
}

// Files written by Pillow, so that the question depends on what the reader gives, not on how
// this program writes files.
TEST(PortraitMaker, ImportAsksTheAlphaQuestionForFilesWithAlpha) {
    testing::TempFolder folder;
    struct Case {
        const char* name;
        const char* mode;
        bool asks;
    };
    // The JPEG has no alpha in its file and still leads to the question, while the 24-bit BMP does
    // not. What counts is the format the reader hands over, not the mode the file was made with.
    const Case cases[] = {{"a.png", "RGBA", true},
                          {"b.jpg", "RGB", true},
                          {"c.tga", "RGBA", true},
                          {"d32.bmp", "RGBA", true},
                          {"e24.bmp", "RGB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        const auto made = testing::RunTool(
            std::string("/usr/bin/python3 -c \"from PIL import Image; Image.new('") + c.mode +
            "', (30, 20), (200, 100, 50" + (std::string(c.mode) == "RGBA" ? ", 128" : "") +
            ")).save('" + path + "')\"");
        // Python with Pillow has to be present at that path. Without the file the checks below
        // would mean nothing, so the test stops here and prints the tool's error text.
        ASSERT_EQ(made.status, 0) << made.err;
        PortraitMaker maker = Opened(400, 600);
        maker.ShowView(LayerView::Foreground);
        const Bitmap alphaBefore = maker.Alpha();
        int asked = 0;
        ASSERT_TRUE(maker.ImportFile(path, Answer(false, &asked)).Ok());
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_TRUE(maker.Alpha() == alphaBefore);
        // Index 2 is red in the blue, green, red order, and 200 is the red value given to Pillow.
        EXPECT_EQ(PixelOf(maker.Foreground(), 0, 0)[2], 200);
        EXPECT_EQ(maker.Foreground().Width(), 400);
        if (c.asks) {
            ASSERT_TRUE(maker.ImportFile(path, Answer(true)).Ok());
            // The value 128 has to come through from the RGBA files; the JPEG gives 255, fully
            // opaque.
            EXPECT_EQ(PixelOf(maker.Alpha(), 0, 0)[0], std::string(c.mode) == "RGBA" ? 128 : 255);
            EXPECT_EQ(PixelOf(maker.Alpha(), 30, 0)[0], 255); // padded white
        }
    }
}

} // namespace
} // namespace visagist::maker
