// The list's icons, 32 × 32 BGRA each, one after the other in a single block of pixel memory:
// the 1,800 icons of a full list cost one block (mapped populated, and reused by the next load
// once freed) instead of 1,800 small ones, each faulted in by itself. Icon 0 is the black square
// of the rows without a micro head.
#pragma once

#include "imaging/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace visagist {

class IconSheet {
public:
    static constexpr int Edge = 32;
    static constexpr std::size_t IconBytes = std::size_t(Edge) * Edge * 4;

    // The black square, with room for capacity more icons taken at once.
    explicit IconSheet(int capacity = 0);
    // A sheet moved from holds no icons, not even the black square.
    IconSheet(IconSheet&& other) noexcept
        : pixels_(std::move(other.pixels_)), count_(std::exchange(other.count_, 0)) {}
    IconSheet& operator=(IconSheet&& other) noexcept {
        pixels_ = std::move(other.pixels_);
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    int Count() const { return count_; }
    // A copy of the icon; an empty picture when there is none of that index.
    Bitmap Icon(int index) const;
    // Adds the icon, scaled to Edge × Edge when it has another size; returns its index.
    int Add(const Bitmap& icon);
    // Room for a new icon whose pixels the caller writes whole (Edge rows of 4 × Edge bytes);
    // its index is Count() − 1 afterwards. DropLast takes it back when it could not be written.
    std::uint8_t* AddPixels();
    void DropLast();
    // Replaces the icon (scaled like Add); nothing when there is none of that index.
    void Replace(int index, const Bitmap& icon);

private:
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
    int count_ = 0;
};

} // namespace visagist
