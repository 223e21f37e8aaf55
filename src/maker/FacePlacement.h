// Where the maker puts its picture size and frames for a face found in the picture: zoomed so
// that the head frame, at its side, holds the whole head from hair to chin as the game's head
// portraits do, and the half-body frame around it with the head where the game's half-body
// portraits have it.
#pragma once

#include "maker/FrameGeometry.h"

#include <cstdint>

namespace visagist::maker {

struct FacePlacement {
    int pictureWidth = 0; // the picture zoomed to this size (unchanged when equal)
    int pictureHeight = 0;
    Point head;     // the head frame, in the zoomed picture
    Point halfBody; // the half-body frame, in the zoomed picture
    bool operator==(const FacePlacement&) const = default;
};

// The head is about twice as wide as the face the detector reports and reaches about 0.65 of a
// face width above it (hair), so the head frame is 2 face widths wide with the face's centre at
// its horizontal middle and 23/40 of its height down.
inline constexpr double HeadFramePerFace = 2.0;
inline constexpr double FaceCentreDown = 23.0 / 40.0;

// face: the detected face in a picture of pictureWidth × pictureHeight; headSide: the head
// frame's side. The zoom scales the picture by headSide / (2 × face width) (rounded sizes, at
// least 1), held to Bitmap::MaxEdge and to maxPixels. In the zoomed picture:
//   head frame: centred on the face as above;
//   half-body frame: the head frame centred across it and Round(headSide / 3) below its top,
//   the place a head frame of 120 has at the start ((120, 40) of the 360 × 512 frame);
// each then kept inside the picture when the picture is at least the frame's size in that
// direction, else covering the picture's whole extent. The half-body frame always holds the
// head frame.
FacePlacement PlaceFramesOnFace(const Rect& face, int pictureWidth, int pictureHeight, int headSide,
                                std::uint64_t maxPixels);

} // namespace visagist::maker
