/*
 * Provides the rectangle arithmetic and rounding that place the maker's frames. Rectangles are
 * half-open, so the right and bottom edges lie one past the last pixel. The small-head frame is
 * worked out from the head frame alone, with its width and offset rounded by RoundHalfEven.
 */
#include "maker/FrameGeometry.h"

#include <algorithm>

namespace visagist::maker {

Rect Rect::United(const Rect& other) const {
    // An empty rectangle must not stretch the result: a default one would otherwise pull the
    // corner to (0, 0).
    if (other.Empty()) return *this;
    if (Empty()) return other;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    const int right = std::max(x + width, other.x + other.width);
    const int bottom = std::max(y + height, other.y + other.height);
    return {left, top, right - left, bottom - top};
}

Rect Rect::Intersected(const Rect& other) const {
    const int left = std::max(x, other.x), top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    if (remainder < 0) { // floor division, so that the remainder is in [0, denominator)
        quotient -= 1;
        remainder += denominator;
    }
    const std::int64_t twice = 2 * remainder;
    // Ties go to the even quotient, below zero too: 5/2 gives 2, 7/2 gives 4, and -5/2, floored to
    // -3 with remainder 1, gives -2.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) quotient += 1;
    return quotient;
}

int ClampHeadSide(int side) {
    return std::clamp(side, MinHeadSide, MaxHeadSide);
}

int SmallHeadWidth(int side) {
    return int(RoundHalfEven(4 * std::int64_t(side), 5));
}

int SmallHeadOffset(int side) {
    return int(RoundHalfEven(side - SmallHeadWidth(side), 2));
}

Rect SmallHeadRect(const Rect& headFrame) {
    const int side = headFrame.width;
    return {headFrame.x + SmallHeadOffset(side), headFrame.y + 1, SmallHeadWidth(side),
            headFrame.height - 2};
}

} // namespace visagist::maker
