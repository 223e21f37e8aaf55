#include "imaging/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace visagist {

// PixelMemory.cpp: gives the whole pages of a block past its first `used` bytes back to the
// system; the block stays allocated (those bytes read as zero when touched again).
void ReleasePixelMemoryTail(void* memory, std::size_t used, std::size_t bytes);

Bitmap::Bitmap(int width, int height, PixelFormat format, NoFill) : format_(format) {
    if (width < 0 || height < 0 || width > MaxEdge || height > MaxEdge)
        throw std::length_error("picture size out of range");
    if (width == 0 || height == 0) width = height = 0;
    width_ = width;
    height_ = height;
    pixels_.resize(std::size_t(width) * height * BytesPerPixel());
}

Bitmap::Bitmap(int width, int height, PixelFormat format)
    : Bitmap(width, height, format, NoFill{}) {
    if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
}

Bitmap Bitmap::Uninitialized(int width, int height, PixelFormat format) {
    return Bitmap(width, height, format, NoFill{});
}

void Bitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Bitmap resized(width, height, format_, NoFill{});
    if (!resized.pixels_.empty()) std::memset(resized.pixels_.data(), 0xFF, resized.pixels_.size());
    const int keepW = std::min(width_, resized.width_);
    const int keepH = std::min(height_, resized.height_);
    for (int y = 0; y < keepH; ++y)
        std::memcpy(resized.Row(y), Row(y), std::size_t(keepW) * BytesPerPixel());
    *this = std::move(resized);
}

void Bitmap::ConvertPixelFormat(PixelFormat format) {
    if (format == format_) return;
    if (format == PixelFormat::Bgr24) {
        // In place: each pixel moves to a place at or before its own, and the quarter left over
        // goes back to the system, so a narrowed picture holds three quarters of its memory.
        const std::size_t count = std::size_t(width_) * height_;
        std::uint8_t* p = pixels_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = p[4 * i], g = p[4 * i + 1], r = p[4 * i + 2];
            p[3 * i] = b;
            p[3 * i + 1] = g;
            p[3 * i + 2] = r;
        }
        pixels_.resize(count * 3);
        format_ = format;
        ReleasePixelMemoryTail(pixels_.data(), pixels_.size(), pixels_.capacity());
        return;
    }
    Bitmap converted(width_, height_, format, NoFill{});
    const std::size_t count = std::size_t(width_) * height_;
    const std::uint8_t* src = pixels_.data();
    std::uint8_t* dst = converted.pixels_.data();
    for (std::size_t i = 0; i < count; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
    *this = std::move(converted);
}

void Bitmap::FillRect(int x, int y, int w, int h, RgbColor color) {
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min<long long>(static_cast<long long>(x) + w, width_);
    const int bottom = std::min<long long>(static_cast<long long>(y) + h, height_);
    const int bpp = BytesPerPixel();
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* p = Row(row) + std::size_t(left) * bpp;
        for (int col = left; col < right; ++col, p += bpp) {
            p[0] = BlueOf(color);
            p[1] = GreenOf(color);
            p[2] = RedOf(color);
            if (bpp == 4) p[3] = 0;
        }
    }
}

} // namespace visagist
