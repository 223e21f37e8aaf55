// Finding faces in a picture with OpenCV's frontal-face cascade (Debian's opencv-data), through
// the face detection module loaded on the first search. The search runs on a small grey copy, so
// a photo of 4000 × 3000 costs about what a small one does.
#pragma once

#include "common/ProgramModule.h"
#include "imaging/Bitmap.h"
#include "maker/FrameGeometry.h"

#include <vector>

namespace visagist::maker {

enum class FaceFailure {
    None,
    DetectorMissing, // the cascade file could not be read
    ModuleMissing,   // the face detection module could not be loaded (FaceModule says why)
};

struct FaceSearch {
    FaceFailure failure = FaceFailure::None;
    std::vector<Rect> faces; // picture coordinates, largest first
    bool Ok() const { return failure == FaceFailure::None; }
};

// About the longer side of the copy the search runs on: the picture is shrunk by the whole
// factor that comes nearest to it.
inline constexpr int FaceSearchEdge = 640;

// The frontal faces in the picture, each the square the cascade reports (brows to mouth, cheek
// to cheek), largest first; among equal sizes, top-left first.
[[nodiscard]] FaceSearch DetectFaces(const Bitmap& picture);

// The cascade file the search reads.
const char* FaceCascadePath();

// The face detection module as the first search loaded it: its file, and the loader's words when
// it could not be loaded.
const ModuleLoad& FaceModule();

} // namespace visagist::maker
