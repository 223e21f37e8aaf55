/*
 * Fixes the geometry of the maker's frames in numbers worked out by hand. The MakerFrames tests
 * place, resize or step the frames and read the positions back, most of them starting from a head
 * frame of side 120 and a half-body frame of 360 × 512. The small head frame has to follow the
 * head frame through such changes, so it is compared with SmallHeadRect of the current head. The
 * last tests cover the outlines drawn into a pixel buffer and the pointer drag.
 */
#include "maker/MakerFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace visagist::maker {
namespace {

TEST(RoundHalfEven, RoundsToNearestWithTiesToEven) {
    struct Case {
        std::int64_t numerator, denominator, expected;
    };
    // Adding a half and taking the floor would give 7 for 13 / 2 and −7 for −15 / 2; these ties
    // must go to 6 and −8.
    const Case cases[] = {{13, 2, 6},        {15, 2, 8},   {292, 5, 58}, {252, 5, 50},
                          {384, 5, 77},      {-13, 2, -6}, {-15, 2, -8}, {4608, 360, 13},
                          {51200, 360, 142}, {1, 3, 0},    {2, 3, 1},    {0, 7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.numerator, c.denominator), c.expected)
            << c.numerator << " / " << c.denominator;
}

// The offset comes from the width already rounded: side 73 gives (73 − 58) / 2 = 7.5 and so 8,
// where the unrounded 58.4 would give 7.3 and so 7.
TEST(SmallHeadFrame, WidthAndOffsetFollowTheHeadSide) {
    struct Case {
        int side, width, offset;
    };
    // 73: 58.4 wide, (73 − 58) / 2 = 7.5 → 8; 63: 50.4, 6.5 → 6; 96: 76.8 → 77, 9.5 → 10.
    const Case cases[] = {{73, 58, 8}, {63, 50, 6}, {96, 77, 10}, {60, 48, 6}, {360, 288, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(SmallHeadWidth(c.side), c.width);
        EXPECT_EQ(SmallHeadOffset(c.side), c.offset);
        const Rect small = SmallHeadRect({10, 20, c.side, c.side});
        EXPECT_EQ(small, (Rect{10 + c.offset, 21, c.width, c.side - 2}));
    }
}

TEST(MakerFrames, StoredSideIsClampedAndCentredOnTheStartPoint) {
    struct Case {
        int stored, side;
        Rect small;
    };
    // Sides are held to the range 60 to 360, and the centre stays at (132, 120) whatever the side.
    // The largest head frame therefore starts at (−48, −60) and is not pushed back to zero.
    const Case cases[] = {
        {10, 60, {102 + 6, 91, 48, 58}},
        {1000, 360, {-48 + 36, -59, 288, 358}},
        {120, 120, {72 + 12, 61, 96, 118}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const MakerFrames frames(c.stored);
        EXPECT_EQ(frames.Head(), (Rect{132 - c.side / 2, 120 - c.side / 2, c.side, c.side}));
        EXPECT_EQ(frames.SmallHead(), c.small);
        EXPECT_EQ(frames.HalfBody(), (Rect{0, 0, 360, 512}));
    }
}

TEST(MakerFrames, SliderStepsResizeAboutTheCentre) {
    MakerFrames frames;
    EXPECT_EQ(frames.Position(FrameKind::Head), (Point{72, 60}));
    const struct {
        int side;
        Point position;
    } steps[] = {{121, {72, 60}}, {122, {71, 59}}, {121, {72, 60}}, {60, {102, 90}}};
    // One object goes through all the steps, so any drift would add up. The corner is the centre
    // (132, 120) less side / 2 in whole numbers: 121 gives (72, 60), 122 gives (71, 59), and going
    // back to 121 returns to (72, 60).
    for (const auto& step : steps) {
        frames.SetHeadSide(step.side);
        EXPECT_EQ(frames.Position(FrameKind::Head), step.position) << step.side;
        EXPECT_EQ(frames.HeadSide(), step.side);
        EXPECT_EQ(frames.SmallHead(), SmallHeadRect(frames.Head()));
    }
}

TEST(MakerFrames, PressesBelongToTheHeadFrameFirst) {
    MakerFrames frames; // half-body (0, 0, 360, 512), head (72, 60, 120, 120)
    struct Case {
        Point at;
        FrameKind owner;
    };
    // The far edges are exclusive: the head frame covers columns 72 to 191, so column 192 falls to
    // the half-body frame around it, and column 360 or row 512 to none.
    const Case cases[] = {{{72, 60}, FrameKind::Head},       {{191, 179}, FrameKind::Head},
                          {{192, 179}, FrameKind::HalfBody}, {{0, 0}, FrameKind::HalfBody},
                          {{359, 511}, FrameKind::HalfBody}, {{360, 100}, FrameKind::None},
                          {{10, 512}, FrameKind::None},      {{-1, 5}, FrameKind::None}};
    for (const Case& c : cases)
        EXPECT_EQ(frames.HitTest(c.at), c.owner) << c.at.x << "," << c.at.y;
}

// A step is refused when it would carry the frame over the edge it heads for: the last places are
// 280 and 480 for the head frame (400 − 120, 600 − 120), 40 and 88 for the half-body frame. A
// frame already outside is not pulled back, yet may step towards the view, as from y 700 to 699.
TEST(MakerFrames, ArrowStepsStayInsideTheView) {
    struct Case {
        FrameKind frame;
        ArrowKey key;
        Point from;
        bool moves;
        Point to;
    };
    // View 400 × 600; head side 120, half-body 360 × 512.
    const Case cases[] = {
        {FrameKind::Head, ArrowKey::Down, {10, 479}, true, {10, 480}},
        {FrameKind::Head, ArrowKey::Down, {10, 480}, false, {10, 480}},
        {FrameKind::Head, ArrowKey::Down, {10, 700}, false, {10, 700}},
        {FrameKind::Head, ArrowKey::Up, {10, 700}, true, {10, 699}},
        {FrameKind::Head, ArrowKey::Up, {10, 0}, false, {10, 0}},
        {FrameKind::Head, ArrowKey::Right, {279, 0}, true, {280, 0}},
        {FrameKind::Head, ArrowKey::Right, {280, 0}, false, {280, 0}},
        {FrameKind::Head, ArrowKey::Left, {0, 5}, false, {0, 5}},
        {FrameKind::Head, ArrowKey::Left, {-5, 5}, false, {-5, 5}},
        {FrameKind::HalfBody, ArrowKey::Left, {0, 0}, false, {0, 0}},
        {FrameKind::HalfBody, ArrowKey::Right, {39, 0}, true, {40, 0}},
        {FrameKind::HalfBody, ArrowKey::Right, {40, 0}, false, {40, 0}},
        {FrameKind::HalfBody, ArrowKey::Down, {0, 87}, true, {0, 88}},
        {FrameKind::HalfBody, ArrowKey::Down, {0, 88}, false, {0, 88}},
        {FrameKind::HalfBody, ArrowKey::Up, {0, 1}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        MakerFrames frames;
        // MoveTo does not hold the place to the view; the cases that start at 700 or −5 rely on
        // that.
        frames.MoveTo(c.frame, c.from);
        EXPECT_EQ(frames.StepInside(c.frame, c.key, 400, 600), c.moves)
            << int(c.frame) << " key " << int(c.key) << " from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(frames.Position(c.frame), c.to);
        if (c.frame == FrameKind::Head) {
            EXPECT_EQ(frames.SmallHead(), SmallHeadRect(frames.Head()));
        }
    }
}

TEST(MakerFrames, NewPictureAndCropPlacement) {
    MakerFrames frames;
    frames.PlaceForNewPicture({0, 0});
    EXPECT_EQ(frames.Position(FrameKind::HalfBody), (Point{0, 0}));
    EXPECT_EQ(frames.Position(FrameKind::Head), (Point{120, 40}));

    frames.SetHeadSide(73); // about its centre (180, 100): (144, 64)
    frames.PlaceForNewPicture({40, 25});
    EXPECT_EQ(frames.Position(FrameKind::HalfBody), (Point{40, 25}));
    // Centred across the half-body frame, (360 − 73) / 2 = 143 in whole numbers, and 40 below its
    // top. The place is worked out afresh, not carried over from (144, 64).
    EXPECT_EQ(frames.Position(FrameKind::Head), (Point{40 + 143, 25 + 40}));

    frames.MoveTo(FrameKind::HalfBody, {300, 200});
    frames.MoveTo(FrameKind::Head, {350, 260});
    frames.CropToHalfBody();
    EXPECT_EQ(frames.Position(FrameKind::HalfBody), (Point{0, 0}));
    // The crop makes the half-body corner the origin and the head frame keeps its place relative
    // to it: 350 − 300 and 260 − 200.
    EXPECT_EQ(frames.Position(FrameKind::Head), (Point{50, 60}));
    EXPECT_EQ(frames.SmallHead(), SmallHeadRect(frames.Head()));
}

// Every pixel under an outline (the 2-pixel band inside each frame) comes out opaque, its colour
// inverted once per outline over it; the others keep their bytes. Checked over areas that hold the
// frames whole, in part, or cut by the area's edges, on transparent white and on opaque grey.
TEST(FrameOutlines, InvertWhatIsShownUnderThem) {
    struct Case {
        Point halfBody, head;
        int side;
        Rect area; // picture coordinates of the drawn pixels
        std::uint32_t shown;
    };
    const Case cases[] = {
        {{0, 0}, {120, 40}, 120, {0, 0, 400, 560}, 0x00FFFFFFu},
        {{0, 0}, {120, 40}, 120, {0, 0, 400, 560}, 0xFF808080u},
        {{-1, -1}, {100, 1}, 60, {0, 0, 370, 520}, 0x00000000u},
        {{30, 20}, {0, 0}, 360, {25, 15, 50, 40}, 0x7F123456u},
        {{30, 20}, {200, 300}, 61, {220, 310, 100, 300}, 0x00FFFFFFu},
    };
    // Gives 1 or 0 rather than a bool's meaning, so that the results for the three frames can be
    // added up.
    auto bandsOver = [](const Rect& r, int x, int y) {
        const bool inside = x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
        const bool inner =
            x >= r.x + 2 && y >= r.y + 2 && x < r.x + r.width - 2 && y < r.y + r.height - 2;
        return inside && !inner ? 1 : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.x * 1000 + c.area.y);
        MakerFrames frames(c.side);
        frames.MoveTo(FrameKind::HalfBody, c.halfBody);
        frames.MoveTo(FrameKind::Head, c.head);
        const std::size_t stride = std::size_t(c.area.width) + 3; // rows need not be packed
        std::vector<std::uint32_t> pixels(stride * std::size_t(c.area.height), c.shown);
        DrawFrameOutlines(frames, pixels.data(), stride, c.area);
        const Rect half{c.halfBody.x, c.halfBody.y, 360, 512};
        const Rect head{c.head.x, c.head.y, c.side, c.side};
        const Rect small = SmallHeadRect(head);
        int wrong = 0;
        for (int y = 0; y < c.area.height; ++y)
            for (int x = 0; x < int(stride); ++x) { // the padding past the width stays
                const int px = c.area.x + x, py = c.area.y + y;
                // Bands can cross: with the half-body frame at (30, 20) and a head frame of side
                // 360 at (0, 0), the small frame's left edge is at x 36, so pixel (36, 20) lies
                // under two outlines.
                const int bands = x >= c.area.width
                                      ? 0
                                      : bandsOver(half, px, py) + bandsOver(small, px, py) +
                                            bandsOver(head, px, py);
                // Two inversions cancel, so only an odd count changes the colour: 0x00FFFFFF
                // becomes 0xFF000000 under one band and 0xFFFFFFFF under two.
                const std::uint32_t colour = 0x00FFFFFFu & (bands % 2 ? ~c.shown : c.shown);
                const std::uint32_t expected = bands ? 0xFF000000u | colour : c.shown;
                wrong += pixels[std::size_t(y) * stride + std::size_t(x)] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FrameDrag, FollowsThePointerWithoutBound) {
    FrameDrag drag;
    drag.Begin({500, 400}, {10, 20});
    EXPECT_TRUE(drag.active);
    // The frame's starting corner plus the pointer's travel: 10 + (510 − 500) = 20 and 20 + (395 −
    // 400) = 15.
    EXPECT_EQ(drag.PositionFor({510, 395}), (Point{20, 15}));
    EXPECT_EQ(drag.PositionFor({-3000, -3000}), (Point{-3490, -3380}));
    drag.End();
    EXPECT_FALSE(drag.active);
}

} // namespace
} // namespace visagist::maker
