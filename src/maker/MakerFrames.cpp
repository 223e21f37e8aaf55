/*
 * Keeps the half-body position and the head square, and draws both, with the small-head frame, as
 * inverted outlines. The small-head rectangle is worked out from the head square at each request,
 * so the two cannot drift apart. MoveTo accepts any position, while StepInside checks the view's
 * edge first and then moves through MoveTo.
 */
#include "maker/MakerFrames.h"

#include <algorithm>

namespace visagist::maker {
namespace {

void InvertSpan(std::uint32_t* row, int from, int to) {
    for (int x = from; x < to; ++x)
        row[x] = InvertedPixel(row[x]);
}

// One outline: the rows within OutlineWidth of the top or bottom edge whole, the others at
// their left and right ends only; no pixel is inverted twice.
void InvertOutline(const Rect& frame, std::uint32_t* pixels, std::size_t stride, const Rect& area) {
    const Rect drawn = frame.Intersected(area);
    if (drawn.Empty()) return;
    const int left = drawn.x - area.x, right = drawn.x + drawn.width - area.x;
    // The bands are measured from the whole frame, not its visible part, so an area edge that cuts
    // through a frame gets no outline of its own.
    const int leftBand = std::min(frame.x + OutlineWidth, frame.x + frame.width) - area.x;
    // The maximum keeps the side bands apart on narrow frames: at width 3 the left band takes
    // columns 0 and 1, the right one column 2.
    const int rightBand =
        std::max(frame.x + frame.width - OutlineWidth, frame.x + OutlineWidth) - area.x;
    for (int y = drawn.y; y < drawn.y + drawn.height; ++y) {
        std::uint32_t* row = pixels + std::size_t(y - area.y) * stride;
        if (y < frame.y + OutlineWidth || y >= frame.y + frame.height - OutlineWidth) {
            InvertSpan(row, left, right);
        } else {
            InvertSpan(row, left, std::min(leftBand, right));
            InvertSpan(row, std::max(rightBand, left), right);
        }
    }
}

} // namespace

void DrawFrameOutlines(const MakerFrames& frames, std::uint32_t* pixels, std::size_t stride,
                       const Rect& area) {
    for (const Rect& frame : {frames.HalfBody(), frames.SmallHead(), frames.Head()})
        InvertOutline(frame, pixels, stride, area);
}

// The starting rectangle only supplies the centre for SetHeadSide: 84 + 96 / 2 = 132 and 60 + 120
// / 2 = 120.
MakerFrames::MakerFrames(int headSide) : head_{84, 60, 96, 120} {
    SetHeadSide(headSide);
}

Rect MakerFrames::Bounds(FrameKind frame) const {
    switch (frame) {
    case FrameKind::HalfBody:
        return HalfBody();
    case FrameKind::Head:
        return head_.United(SmallHead());
    case FrameKind::None:
        break;
    }
    return {};
}

void MakerFrames::SetHeadSide(int side) {
    side = ClampHeadSide(side);
    const int centreX = head_.x + head_.width / 2;
    const int centreY = head_.y + head_.height / 2;
    // Both halvings truncate alike, so repeated resizing does not shift the centre, even with odd
    // sides: side 61 gives x = 132 - 30 = 102, and 102 + 30 is 132 again.
    head_ = {centreX - side / 2, centreY - side / 2, side, side};
}

void MakerFrames::MoveTo(FrameKind frame, Point position) {
    if (frame == FrameKind::HalfBody) halfBody_ = position;
    if (frame == FrameKind::Head) {
        head_.x = position.x;
        head_.y = position.y;
    }
}

Point MakerFrames::Position(FrameKind frame) const {
    if (frame == FrameKind::HalfBody) return halfBody_;
    if (frame == FrameKind::Head) return {head_.x, head_.y};
    return {};
}

FrameKind MakerFrames::HitTest(Point position) const {
    if (head_.Contains(position)) return FrameKind::Head;
    if (HalfBody().Contains(position)) return FrameKind::HalfBody;
    return FrameKind::None;
}

bool MakerFrames::StepInside(FrameKind frame, ArrowKey key, int viewWidth, int viewHeight) {
    if (frame == FrameKind::None) return false;
    const Rect r = frame == FrameKind::HalfBody ? HalfBody() : head_;
    Point p{r.x, r.y};
    // Only the edge in the key's direction is tested, so a frame dragged past the left edge can
    // still step right towards the view.
    switch (key) {
    case ArrowKey::Down:
        if (!(r.y + r.height < viewHeight)) return false;
        ++p.y;
        break;
    case ArrowKey::Up:
        if (!(r.y > 0)) return false;
        --p.y;
        break;
    case ArrowKey::Right:
        if (!(r.x + r.width < viewWidth)) return false;
        ++p.x;
        break;
    case ArrowKey::Left:
        if (!(r.x > 0)) return false;
        --p.x;
        break;
    }
    MoveTo(frame, p);
    return true;
}

void MakerFrames::PlaceForNewPicture(Point visibleOrigin) {
    halfBody_ = visibleOrigin;
    head_.x = visibleOrigin.x + (HalfBodyWidth - head_.width) / 2;
    head_.y = visibleOrigin.y + 40;
}

void MakerFrames::CropToHalfBody() {
    // The head shifts by the old half-body origin, so that origin is cleared last: frames at (30,
    // 10) and (150, 50) end at (0, 0) and (120, 40).
    head_.x -= halfBody_.x;
    head_.y -= halfBody_.y;
    halfBody_ = {};
}

} // namespace visagist::maker
