// The list's icons in one block: adding past the room taken at first, taking the last back,
// replacing, and pictures of another size scaled to the icon's.
#include "game/IconSheet.h"

#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace visagist {
namespace {

Bitmap Solid(int edge, std::uint8_t red) {
    return MakeSolidImage(edge, edge, MakeRgb(red, 0, 0));
}

TEST(IconSheet, KeepsEveryIconAsItGrowsAndScalesOtherSizes) {
    IconSheet sheet(1);
    ASSERT_EQ(sheet.Count(), 1);
    EXPECT_EQ(sheet.Icon(0), Bitmap(32, 32)) << "the black square";
    for (int red = 1; red <= 40; ++red)
        EXPECT_EQ(sheet.Add(Solid(32, std::uint8_t(red))), red);
    for (int red = 1; red <= 40; ++red)
        EXPECT_EQ(sheet.Icon(red), Solid(32, std::uint8_t(red))) << red;

    sheet.Replace(3, Solid(64, 200));
    EXPECT_EQ(sheet.Icon(3), Solid(32, 200));
    EXPECT_EQ(sheet.Icon(sheet.Add(Solid(16, 100))), Solid(32, 100));

    std::uint8_t* pixels = sheet.AddPixels();
    std::fill(pixels, pixels + IconSheet::IconBytes, std::uint8_t(7));
    EXPECT_EQ(sheet.Count(), 43);
    sheet.DropLast();
    EXPECT_EQ(sheet.Count(), 42);
    for (int index : {-1, 42})
        EXPECT_TRUE(sheet.Icon(index).Empty()) << index;
    sheet.Replace(42, Solid(32, 1)); // nothing
    EXPECT_EQ(sheet.Count(), 42);
}

} // namespace
} // namespace visagist
