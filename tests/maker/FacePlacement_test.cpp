#include "maker/FacePlacement.h"

#include <gtest/gtest.h>

namespace visagist::maker {
namespace {

TEST(FacePlacement, ZoomsAndPlacesBothFramesOnTheFace) {
    struct Case {
        const char* what;
        Rect face;
        int width, height, side;
        std::uint64_t maxPixels;
        FacePlacement expected;
    };
    constexpr std::uint64_t budget = std::uint64_t(64) << 20;
    const Case cases[] = {
        // clang-format off
        // 120 / (2 × 100) = 0.6; face centre (500, 450) → (300, 270); head (300 − 60,
        // 270 − 69); half-body 120 left of it, and 40 above it held to 600 − 512.
        {"centred", {450, 400, 100, 100}, 1000, 1000, 120, budget, {600, 600, {240, 201}, {120, 88}}},
        {"top-left corner", {0, 0, 60, 60}, 800, 600, 120, budget, {800, 600, {0, 0}, {0, 0}}},
        {"bottom-right corner", {740, 540, 60, 60}, 800, 600, 120, budget, {800, 600, {680, 480}, {440, 88}}},
        // 0.075: a 90 × 120 picture, smaller than both frames, which hang over its edges and
        // still hold the head frame; −16.5 rounds to −16.
        {"face larger than the half-body frame", {200, 300, 800, 800}, 1200, 1600, 120, budget, {90, 120, {-15, 0}, {-135, -40}}},
        // 360 / 80 = 4.5; the half-body frame as wide as the head frame, 120 above it.
        {"small face, largest head frame", {300, 200, 40, 40}, 640, 480, 360, budget, {2880, 2160, {1260, 783}, {1260, 663}}},
        // The zoom 6 would pass 250000 pixels: 5 instead.
        {"held to the pixel budget", {45, 45, 10, 10}, 100, 100, 120, 250000, {500, 500, {190, 181}, {70, 0}}},
        // Odd side 121: 0.5; head (230.25 − 60.5, 230.25 − 69.575) rounded; half-body
        // (360 − 121) div 2 = 119 to the left.
        {"odd side", {400, 400, 121, 121}, 1000, 1000, 121, budget, {500, 500, {170, 161}, {51, 0}}},
        // A face taller than wide counts by its taller side.
        {"tall face", {450, 400, 80, 100}, 1000, 1000, 120, budget, {600, 600, {234, 201}, {114, 88}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FacePlacement placed =
            PlaceFramesOnFace(c.face, c.width, c.height, c.side, c.maxPixels);
        EXPECT_EQ(placed.pictureWidth, c.expected.pictureWidth);
        EXPECT_EQ(placed.pictureHeight, c.expected.pictureHeight);
        EXPECT_EQ(placed.head, c.expected.head);
        EXPECT_EQ(placed.halfBody, c.expected.halfBody);
        // The half-body frame holds the head frame.
        EXPECT_LE(placed.halfBody.x, placed.head.x);
        EXPECT_LE(placed.halfBody.y, placed.head.y);
        EXPECT_GE(placed.halfBody.x + HalfBodyWidth, placed.head.x + c.side);
        EXPECT_GE(placed.halfBody.y + HalfBodyHeight, placed.head.y + c.side);
    }
}

} // namespace
} // namespace visagist::maker
