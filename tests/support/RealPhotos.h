// Photos no one here took, from Debian's packages, with the head of each person as measured by
// eye (hair to chin, ear or hair to ear or hair), in the photo's own pixels.
#pragma once

#include <algorithm>
#include <string>

namespace visagist::testing {

struct HeadBox {
    int x, y, width, height;
};

struct RealPhoto {
    const char* path;
    const char* package; // the Debian package that installs it
    HeadBox head;        // the largest head; unused for a photo without a face
};

// A football player in action before a blurred crowd (548 × 342).
inline const RealPhoto MessiPhoto{
    "/usr/share/doc/opencv-doc/examples/data/messi5.jpg", "opencv-doc", {206, 61, 59, 70}};
// An astronaut's portrait, head and shoulders (512 × 512).
inline const RealPhoto AstronautPhoto{"/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
                                      "python3-skimage",
                                      {153, 15, 149, 158}};
// A palace and birds against the sky: no face (512 × 384).
inline const RealPhoto LandscapePhoto{
    "/usr/share/doc/opencv-doc/examples/data/home.jpg", "opencv-doc", {0, 0, 0, 0}};

// Of the head box, the share inside the rectangle (0 to 1).
inline double ShareInside(const HeadBox& head, double x, double y, double width, double height) {
    const double left = std::max<double>(head.x, x), top = std::max<double>(head.y, y);
    const double right = std::min<double>(head.x + head.width, x + width);
    const double bottom = std::min<double>(head.y + head.height, y + height);
    if (right <= left || bottom <= top) return 0;
    return (right - left) * (bottom - top) / (double(head.width) * head.height);
}

} // namespace visagist::testing
