#include "maker/FacePlacement.h"

#include "imaging/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace visagist::maker {
namespace {

// Inside 0..extent − size when the frame fits, else over the whole extent (extent − size..0).
int KeepInside(int position, int size, int extent) {
    const int low = std::min(0, extent - size);
    const int high = std::max(0, extent - size);
    return std::clamp(position, low, high);
}

int RoundToInt(double value) {
    return int(std::nearbyint(value)); // the default rounding: half to even
}

} // namespace

FacePlacement PlaceFramesOnFace(const Rect& face, int pictureWidth, int pictureHeight, int headSide,
                                std::uint64_t maxPixels) {
    headSide = ClampHeadSide(headSide);
    const double faceSide = std::max(1, std::max(face.width, face.height));
    double zoom = headSide / (HeadFramePerFace * faceSide);
    // Never beyond the largest picture the maker may hold.
    const double width = std::max(1, pictureWidth), height = std::max(1, pictureHeight);
    zoom = std::min({zoom, Bitmap::MaxEdge / width, Bitmap::MaxEdge / height,
                     std::sqrt(double(maxPixels) / (width * height))});

    FacePlacement placed;
    placed.pictureWidth = std::clamp(RoundToInt(width * zoom), 1, Bitmap::MaxEdge);
    placed.pictureHeight = std::clamp(RoundToInt(height * zoom), 1, Bitmap::MaxEdge);
    while (std::uint64_t(placed.pictureWidth) * std::uint64_t(placed.pictureHeight) > maxPixels &&
           (placed.pictureWidth > 1 || placed.pictureHeight > 1)) {
        // Rounding up may pass the budget by a row or a column.
        if (placed.pictureWidth >= placed.pictureHeight)
            --placed.pictureWidth;
        else
            --placed.pictureHeight;
    }
    const double scaleX = placed.pictureWidth / width, scaleY = placed.pictureHeight / height;

    const double centreX = (face.x + face.width / 2.0) * scaleX;
    const double centreY = (face.y + face.height / 2.0) * scaleY;
    placed.head.x = KeepInside(RoundToInt(centreX - headSide / 2.0), headSide, placed.pictureWidth);
    placed.head.y =
        KeepInside(RoundToInt(centreY - FaceCentreDown * headSide), headSide, placed.pictureHeight);
    placed.halfBody.x = KeepInside(placed.head.x - (HalfBodyWidth - headSide) / 2, HalfBodyWidth,
                                   placed.pictureWidth);
    placed.halfBody.y = KeepInside(placed.head.y - int(RoundHalfEven(headSide, 3)), HalfBodyHeight,
                                   placed.pictureHeight);
    // A head frame larger than the picture may pass its edges; the half-body frame still
    // holds it.
    placed.halfBody.x =
        std::clamp(placed.halfBody.x, placed.head.x + headSide - HalfBodyWidth, placed.head.x);
    placed.halfBody.y =
        std::clamp(placed.halfBody.y, placed.head.y + headSide - HalfBodyHeight, placed.head.y);
    return placed;
}

} // namespace visagist::maker
