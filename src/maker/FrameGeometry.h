// The maker's frame sizes and rounding. Every position here is in picture coordinates: the
// frame's place on the working view, whatever part of it the window has scrolled into sight.
#pragma once

#include "common/PortraitTypes.h"

#include <cstdint>

namespace visagist::maker {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect&) const = default;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(Point p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    // The smallest rectangle holding both (an empty one holds nothing).
    Rect United(const Rect& other) const;
    // The common part, empty when they do not overlap.
    Rect Intersected(const Rect& other) const;
};

// The half-body frame is always the visible part of the half-body texture, 360 × 512.
inline constexpr int HalfBodyWidth = VisibleSizeOf(PortraitType::HalfBody).Width;
inline constexpr int HalfBodyHeight = VisibleSizeOf(PortraitType::HalfBody).Height;
// The head frame is a square whose side the size slider sets.
inline constexpr int MinHeadSide = 60;
inline constexpr int MaxHeadSide = 360;
inline constexpr int DefaultHeadSide = 120;

// numerator / denominator (denominator > 0) rounded to the nearest integer, ties to even.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

// A stored head-frame side brought into MinHeadSide..MaxHeadSide.
int ClampHeadSide(int side);
// The small-head frame inside a head frame of the given side: Round(4 × side / 5) wide, placed
// Round((side − width) / 2) from the head frame's left edge, one pixel below its top, side − 2
// high. Its aspect is about 4 : 5, that of the 48 × 60 small head.
int SmallHeadWidth(int side);
int SmallHeadOffset(int side);
Rect SmallHeadRect(const Rect& headFrame);

} // namespace visagist::maker
