#include "game/IconSheet.h"

#include "imaging/PixelOps.h"

#include <algorithm>
#include <cstring>

namespace visagist {

namespace {

// Writes the icon's pixels at Edge × Edge in 32-bit colour; black for an empty picture.
void WriteAtIconSize(const Bitmap& icon, std::uint8_t* into) {
    constexpr int edge = IconSheet::Edge;
    if (icon.Width() == edge && icon.Height() == edge && icon.Format() == PixelFormat::Bgra32) {
        std::memcpy(into, icon.Bits(), IconSheet::IconBytes);
        return;
    }
    const Bitmap scaled =
        CropScale(icon, 0, 0, icon.Width(), icon.Height(), edge, edge, PixelFormat::Bgra32);
    if (scaled.Empty())
        std::memset(into, 0, IconSheet::IconBytes);
    else
        std::memcpy(into, scaled.Bits(), IconSheet::IconBytes);
}

} // namespace

IconSheet::IconSheet(int capacity) {
    pixels_.reserve(IconBytes * std::size_t(1 + std::max(capacity, 0)));
    std::memset(AddPixels(), 0, IconBytes);
}

Bitmap IconSheet::Icon(int index) const {
    if (index < 0 || index >= count_) return {};
    Bitmap icon = Bitmap::Uninitialized(Edge, Edge, PixelFormat::Bgra32);
    std::memcpy(icon.Bits(), pixels_.data() + IconBytes * std::size_t(index), IconBytes);
    return icon;
}

std::uint8_t* IconSheet::AddPixels() {
    // Growing doubles the block, as a vector does; the new bytes are left as they are.
    pixels_.resize(pixels_.size() + IconBytes);
    return pixels_.data() + IconBytes * std::size_t(count_++);
}

void IconSheet::DropLast() {
    if (count_ <= 1) return;
    --count_;
    pixels_.resize(IconBytes * std::size_t(count_));
}

int IconSheet::Add(const Bitmap& icon) {
    WriteAtIconSize(icon, AddPixels());
    return count_ - 1;
}

void IconSheet::Replace(int index, const Bitmap& icon) {
    if (index >= 0 && index < count_)
        WriteAtIconSize(icon, pixels_.data() + IconBytes * std::size_t(index));
}

} // namespace visagist
