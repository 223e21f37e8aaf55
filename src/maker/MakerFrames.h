// The maker's three frames: the half-body frame (360 × 512), the square head frame whose side the
// size slider sets, and the small-head frame that always follows the head frame. Positions are
// picture coordinates; the window subtracts its scroll offsets to draw them.
#pragma once

#include "maker/FrameGeometry.h"

#include <cstdint>

namespace visagist::maker {

enum class FrameKind { None, HalfBody, Head };
enum class ArrowKey { Up, Down, Left, Right };

// A drag with the left button: where the pointer and the dragged element were when it began.
// One instance serves every draggable element (the two frames and the window's size panel).
struct FrameDrag {
    bool active = false;
    Point pointerStart; // screen coordinates
    Point elementStart;

    void Begin(Point pointer, Point element) {
        active = true;
        pointerStart = pointer;
        elementStart = element;
    }
    Point PositionFor(Point pointer) const {
        return {elementStart.x + pointer.x - pointerStart.x,
                elementStart.y + pointer.y - pointerStart.y};
    }
    void End() { active = false; }
};

class MakerFrames {
public:
    // The half-body frame at (0, 0); the head frame of the given side (clamped) centred on
    // (132, 120), which puts a 120 side at (72, 60).
    explicit MakerFrames(int headSide = DefaultHeadSide);

    Rect HalfBody() const { return {halfBody_.x, halfBody_.y, HalfBodyWidth, HalfBodyHeight}; }
    Rect Head() const { return head_; }
    Rect SmallHead() const { return SmallHeadRect(head_); }
    int HeadSide() const { return head_.width; }
    // Everything drawn for the frame, the small-head frame included with the head frame.
    Rect Bounds(FrameKind frame) const;

    // Grows or shrinks the head frame about its centre: Left and Top each change by
    // Trunc(old side / 2) − Trunc(side / 2). The side is clamped to the slider's range.
    void SetHeadSide(int side);

    void MoveTo(FrameKind frame, Point position);
    Point Position(FrameKind frame) const;

    // Which frame a press at this picture position belongs to: the head frame's square first,
    // then the half-body frame's rectangle, else none (the picture area).
    FrameKind HitTest(Point position) const;

    // One pixel in the key's direction, only while the frame stays inside a working view of
    // viewWidth × viewHeight. False when the move is blocked.
    bool StepInside(FrameKind frame, ArrowKey key, int viewWidth, int viewHeight);

    // Places the frames for a newly opened picture: the half-body frame at the top-left of the
    // visible part (visibleOrigin, the scroll offsets), the head frame centred across the
    // half-body width ((360 − side) div 2) and 40 below it.
    void PlaceForNewPicture(Point visibleOrigin);

    // After cropping the picture to the half-body frame: the half-body frame at (0, 0) and the
    // head frame over the same picture content as before.
    void CropToHalfBody();

private:
    Point halfBody_;
    Rect head_;
};

// The frames are drawn as outlines 2 pixels wide inside their rectangles, with no fill, each
// inverting the colour of every pixel under it so that it shows on any picture; stacked bottom
// to top: half-body, small-head, head frame.
inline constexpr int OutlineWidth = 2;

// A pixel of a picture as shown (0xAARRGGBB, its alpha ignored) under an outline: the colour
// inverted, opaque.
constexpr std::uint32_t InvertedPixel(std::uint32_t shown) {
    return 0xFF000000u | (~shown & 0x00FFFFFFu);
}

// Draws the three outlines over a part of the picture as shown: pixels holds the area's rows
// (stride pixels apart) as 0xAARRGGBB, area its place in picture coordinates.
void DrawFrameOutlines(const MakerFrames& frames, std::uint32_t* pixels, std::size_t stride,
                       const Rect& area);

} // namespace visagist::maker
