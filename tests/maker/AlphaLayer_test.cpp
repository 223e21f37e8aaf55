/*
 * Holds AlphaLayer to the bitmap functions it must agree with, byte for byte. Random pictures go
 * in through its two factory functions, come back as pictures, and are compared with what
 * AlphaToGrey, GreyFromColor and CropScale make of the same input. Cuts and regions are compared
 * pixel by pixel, because they treat the outside differently: Cut keeps the size asked for and
 * fills with zeros, while PictureRegion clips to the layer.
 */
#include "maker/AlphaLayer.h"

#include "imaging/PixelOps.h"
#include "maker/MakerHelpers.h"

#include <gtest/gtest.h>

namespace visagist::maker {
namespace {

using testing::PixelOf;
using testing::RandomGrey;
using testing::RandomLayer;

// The one-byte layer gives back, as a picture, the grey picture each rule of the maker makes.
TEST(AlphaLayer, ReadsAsTheGreyPictureOfItsRule) {
    const Bitmap withAlpha = RandomLayer(23, 17, PixelFormat::Bgra32, 1);
    const Bitmap withoutAlpha = RandomLayer(19, 6, PixelFormat::Bgr24, 2);
    EXPECT_TRUE(AlphaLayer::FromAlphaOf(withAlpha).Picture() == AlphaToGrey(withAlpha));
    EXPECT_TRUE(AlphaLayer::FromAlphaOf(withoutAlpha).Picture() == AlphaToGrey(withoutAlpha));
    EXPECT_TRUE(AlphaLayer::FromBrightnessOf(withAlpha).Picture() == GreyFromColor(withAlpha));
    EXPECT_TRUE(AlphaLayer::FromBrightnessOf(withoutAlpha).Picture() ==
                GreyFromColor(withoutAlpha));
    EXPECT_TRUE(AlphaLayer::FromAlphaOf(Bitmap()).Picture() == AlphaToGrey(Bitmap()));
    EXPECT_TRUE(AlphaLayer().Empty());
}

// The zoom resamples the grey picture to Bgr24; the crop cuts it 1:1 to Bgra32 with 0 beyond
// the layer and in the alpha byte of a layer that has none (a zoomed one).
TEST(AlphaLayer, ZoomAndCutGiveTheBytesOfThePictureRules) {
    const Bitmap grey = RandomGrey(41, 29, 3);
    const AlphaLayer layer = AlphaLayer::FromAlphaOf(grey);
    struct Size {
        int width, height;
    };
    for (const Size& size : {Size{80, 61}, Size{13, 7}, Size{41, 29}, Size{1, 90}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        EXPECT_TRUE(layer.Scaled(size.width, size.height).Picture() ==
                    CropScale(grey, 0, 0, 41, 29, size.width, size.height, PixelFormat::Bgr24));
    }
    const AlphaLayer zoomed = layer.Scaled(50, 40);
    // Kept in a local because the loop below stores its address; the temporary from Picture()
    // would be gone by then.
    const Bitmap zoomedPicture = zoomed.Picture();
    // Inside; over the top-left corner, where layer pixel (0, 0) lands at (4, 6) of the cut; past
    // the bottom-right, where 11 × 9 pixels of the 41 × 29 layer remain; and wholly outside both
    // layers, where the cut is all zero.
    const Rect rects[] = {{5, 3, 20, 10}, {-4, -6, 12, 9}, {30, 20, 30, 30}, {60, 60, 5, 5}};
    for (const Rect& rect : rects) {
        SCOPED_TRACE(std::to_string(rect.x) + "," + std::to_string(rect.y));
        for (const auto& [source, picture] :
             {std::pair{&layer, &grey}, std::pair{&zoomed, &zoomedPicture}}) {
            const Bitmap cut = source->Cut(rect).Picture();
            ASSERT_EQ(cut.Width(), rect.width);
            ASSERT_EQ(cut.Height(), rect.height);
            ASSERT_EQ(cut.Format(), PixelFormat::Bgra32);
            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x) {
                    const int sx = rect.x + x, sy = rect.y + y;
                    std::array<int, 4> expected{0, 0, 0, 0};
                    if (sx >= 0 && sy >= 0 && sx < picture->Width() && sy < picture->Height()) {
                        expected = PixelOf(*picture, sx, sy);
                        // PixelOf gives a negative alpha for a picture without an alpha byte,
                        // while the cut holds 0 there.
                        if (expected[3] < 0) expected[3] = 0;
                    }
                    ASSERT_EQ(PixelOf(cut, x, y), expected) << x << "," << y;
                }
        }
    }
}

TEST(AlphaLayer, APartIsThatPartOfThePicture) {
    const AlphaLayer layer = AlphaLayer::FromAlphaOf(RandomLayer(30, 20, PixelFormat::Bgra32, 4));
    const Bitmap whole = layer.Picture();
    // Columns −5 to 14 clip to 0 to 14 and rows 12 to 41 to 12 to 19, hence 15 × 8 pixels starting
    // at (0, 12) of the picture.
    const Bitmap part = layer.PictureRegion({-5, 12, 20, 30});
    ASSERT_EQ(part.Width(), 15);
    ASSERT_EQ(part.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(PixelOf(part, x, y), PixelOf(whole, x, 12 + y));
    EXPECT_TRUE(layer.PictureRegion({30, 0, 5, 5}).Empty());
}

} // namespace
} // namespace visagist::maker
