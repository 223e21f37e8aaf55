// Finding faces on real photos and placing the maker's frames on them.
#include "maker/FaceDetector.h"
#include "maker/PortraitMaker.h"

#include "imaging/ImageFiles.h"
#include "imaging/PixelOps.h"
#include "maker/MakerHelpers.h"
#include "support/RealPhotos.h"

#include <gtest/gtest.h>

namespace visagist::maker {
namespace {

using testing::RealPhoto;
using testing::ShareInside;

Bitmap ReadPhoto(const RealPhoto& photo) {
    PictureResult read = LoadImageFile(photo.path, ReadFormat::Bgra32);
    if (!read.Ok())
        ADD_FAILURE() << photo.path << " is missing: install Debian's " << photo.package;
    return std::move(read.Picture);
}

// The head frame of a maker holding the photo, in the photo's own pixels: the zoom undone.
struct FrameInPhoto {
    double x, y, side;
};
FrameInPhoto HeadFrameInPhoto(const PortraitMaker& maker) {
    const double scale = double(maker.WorkingView().Width()) / maker.KeptCopy().Width();
    const Rect head = maker.Frames().Head();
    return {head.x / scale, head.y / scale, head.width / scale};
}

void ExpectHalfBodyHoldsHead(const MakerFrames& frames) {
    const Rect half = frames.HalfBody(), head = frames.Head();
    EXPECT_EQ(half.Intersected(head), head);
}

TEST(Faces, TheHeadFrameCoversTheHeadOnRealPhotos) {
    for (const RealPhoto* photo : {&testing::MessiPhoto, &testing::AstronautPhoto}) {
        SCOPED_TRACE(photo->path);
        const Bitmap picture = ReadPhoto(*photo);
        ASSERT_FALSE(picture.Empty());
        for (int side : {120, 200}) {
            SCOPED_TRACE(side);
            PortraitMaker maker(side);
            maker.OpenPicture(picture, photo->path, {0, 0});
            const FaceOutcome outcome = maker.PlaceOnFace();
            ASSERT_GE(outcome.found, 1);
            ASSERT_EQ(outcome.placed, 0);
            const FrameInPhoto frame = HeadFrameInPhoto(maker);
            EXPECT_GE(ShareInside(photo->head, frame.x, frame.y, frame.side, frame.side), 0.85);
            EXPECT_LE(frame.side * frame.side, 2.0 * photo->head.width * photo->head.height);
            EXPECT_EQ(maker.Frames().HeadSide(), side);
            ExpectHalfBodyHoldsHead(maker.Frames());
            // The kept copy stays the photo as opened, for restore.
            EXPECT_EQ(maker.KeptCopy().Width(), std::max(picture.Width(), HalfBodyWidth));
        }
    }
}

TEST(Faces, ALandscapeHasNoFaceAndNothingMoves) {
    const Bitmap picture = ReadPhoto(testing::LandscapePhoto);
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(DetectFaces(picture).faces.empty());
    PortraitMaker maker;
    maker.OpenPicture(picture, testing::LandscapePhoto.path, {0, 0});
    const MakerFrames before = maker.Frames();
    const Bitmap* view = &maker.WorkingView();
    const FaceOutcome outcome = maker.PlaceOnFace();
    EXPECT_EQ(outcome.found, 0);
    EXPECT_EQ(outcome.placed, -1);
    EXPECT_EQ(maker.Frames().HalfBody(), before.HalfBody());
    EXPECT_EQ(maker.Frames().Head(), before.Head());
    EXPECT_EQ(&maker.WorkingView(), view);
}

// The astronaut at full size and at half size beside her: two faces, the left one larger.
Bitmap TwoAstronauts() {
    const Bitmap astronaut = ReadPhoto(testing::AstronautPhoto);
    Bitmap both = astronaut;
    if (astronaut.Empty()) return both;
    both.SetSize(768, 512);
    const Bitmap half = CropScale(astronaut, 0, 0, 512, 512, 256, 256, PixelFormat::Bgra32);
    for (int y = 0; y < 256; ++y)
        std::copy(half.Row(y), half.Row(y) + half.Stride(), both.Row(y + 128) + 512 * 4);
    return both;
}

TEST(Faces, PressingAgainGoesFromTheLargestFaceToTheNextAndRound) {
    const Bitmap picture = TwoAstronauts();
    ASSERT_FALSE(picture.Empty());
    const FaceSearch search = DetectFaces(picture);
    ASSERT_EQ(search.faces.size(), 2u);
    EXPECT_LT(search.faces[0].x + search.faces[0].width, 512); // the larger face first
    EXPECT_GE(search.faces[1].x, 512);

    PortraitMaker maker;
    maker.OpenPicture(picture, "two.png", {0, 0});
    const int expectedFace[] = {0, 1, 0};
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        const FaceOutcome outcome = maker.PlaceOnFace();
        EXPECT_EQ(outcome.found, 2);
        EXPECT_EQ(outcome.placed, expectedFace[press]);
        // The head frame's centre lies on the face placed, in the photo's pixels.
        const Rect face = search.faces[std::size_t(expectedFace[press])];
        const FrameInPhoto frame = HeadFrameInPhoto(maker);
        const Rect centre{face.x, face.y, face.width, face.height};
        EXPECT_TRUE(
            centre.Contains({int(frame.x + frame.side / 2), int(frame.y + frame.side / 2)}));
        // Every placing zooms the picture as opened: the size is that face's own zoom.
        const double zoom = 120.0 / (2.0 * face.width);
        EXPECT_NEAR(maker.WorkingView().Width(), 768 * zoom, 1.0);
        ExpectHalfBodyHoldsHead(maker.Frames());
    }
    // A face number beyond those found changes nothing.
    const Rect head = maker.Frames().Head();
    EXPECT_EQ(maker.PlaceOnFace(2).placed, -1);
    EXPECT_EQ(maker.Frames().Head(), head);
    EXPECT_EQ(maker.PlaceOnFace(1).placed, 1);
}

// A finder that reports fixed faces and counts its searches.
struct FixedFaces {
    std::vector<Rect> faces;
    int searches = 0;
    FaceFinder Finder() {
        return [this](const Bitmap&) {
            ++searches;
            return FaceSearch{FaceFailure::None, faces};
        };
    }
};

TEST(Faces, AnEditBetweenPressesStartsOverFromTheLargestFace) {
    FixedFaces fixed{{{100, 100, 60, 60}, {400, 100, 40, 40}}};
    PortraitMaker maker;
    maker.OpenPicture(testing::RandomLayer(600, 600, PixelFormat::Bgra32, 7), "a.png", {0, 0});
    EXPECT_EQ(maker.PlaceOnFace(std::nullopt, fixed.Finder()).placed, 0);
    EXPECT_EQ(maker.PlaceOnFace(std::nullopt, fixed.Finder()).placed, 1);
    EXPECT_EQ(fixed.searches, 1); // the cycle keeps the faces it found
    // Moving a frame by hand keeps the cycle; changing the picture does not.
    maker.PressKey(ArrowKey::Left, false);
    EXPECT_EQ(maker.PlaceOnFace(std::nullopt, fixed.Finder()).placed, 0);
    EXPECT_EQ(fixed.searches, 1);
    maker.ShowView(LayerView::Foreground);
    EXPECT_EQ(maker.PlaceOnFace(std::nullopt, fixed.Finder()).placed, 0);
    EXPECT_EQ(fixed.searches, 2);
    EXPECT_EQ(maker.View(), LayerView::Normal);
    maker.Paste(testing::RandomLayer(600, 600, PixelFormat::Bgra32, 8), {});
    EXPECT_EQ(maker.PlaceOnFace(std::nullopt, fixed.Finder()).placed, 0);
    EXPECT_EQ(fixed.searches, 3);
}

TEST(Faces, AMissingDetectorIsReportedAndNothingMoves) {
    PortraitMaker maker;
    maker.OpenPicture(testing::RandomLayer(400, 600, PixelFormat::Bgra32, 2), "a.png", {0, 0});
    const Rect head = maker.Frames().Head();
    const FaceOutcome outcome = maker.PlaceOnFace(std::nullopt, [](const Bitmap&) {
        return FaceSearch{FaceFailure::DetectorMissing, {}};
    });
    EXPECT_EQ(outcome.failure, FaceFailure::DetectorMissing);
    EXPECT_EQ(outcome.placed, -1);
    EXPECT_EQ(maker.Frames().Head(), head);
}

} // namespace
} // namespace visagist::maker
