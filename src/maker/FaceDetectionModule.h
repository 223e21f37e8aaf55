// The face search as a module loaded on first use: the programs start without OpenCV and the
// many libraries its object detection links, and load them only when a face is looked for. Plain
// C entry points; DetectFaces (FaceDetector.h) is the only caller.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VisagistFaceDetector;

// Reads the cascade file; null when it cannot be read.
using VisagistFacesOpen = VisagistFaceDetector* (*)(const char* cascadePath);
// Looks for faces of at least smallest × smallest pixels on 8-bit grey rows (stride bytes apart)
// after evening out their histogram (the rows are changed), and calls found once per face with
// its square in those pixels. One search at a time per detector.
using VisagistFaceFound = void (*)(void* context, int x, int y, int width, int height);
using VisagistFacesFind = void (*)(VisagistFaceDetector* detector, std::uint8_t* grey, int width,
                                   int height, std::ptrdiff_t stride, int smallest,
                                   VisagistFaceFound found, void* context);
using VisagistFacesClose = void (*)(VisagistFaceDetector* detector);
}

namespace visagist::maker {

// The names of the module's entry points.
constexpr const char* FacesOpenSymbol = "visagist_faces_open";
constexpr const char* FacesFindSymbol = "visagist_faces_find";
constexpr const char* FacesCloseSymbol = "visagist_faces_close";

} // namespace visagist::maker
