#include "imaging/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

namespace visagist {

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t HugePageThreshold = std::size_t(8) << 20;
} // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (bytes < HugePageThreshold) return ::operator new(bytes);
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, rounded);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(memory, rounded, MADV_HUGEPAGE); // advice only: failure changes nothing
#endif
    return memory;
}

void FreePixelMemory(void* memory, std::size_t bytes) {
    if (bytes < HugePageThreshold) ::operator delete(memory);
    else std::free(memory);
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) {
    if (width < 0 || height < 0 || width > MaxEdge || height > MaxEdge)
        throw std::length_error("picture size out of range");
    if (width == 0 || height == 0) width = height = 0;
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * height * BytesPerPixel(), 0);
}

void Bitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Bitmap resized(width, height, format_);
    std::fill(resized.pixels_.begin(), resized.pixels_.end(), 0xFF);
    const int keepW = std::min(width_, resized.width_);
    const int keepH = std::min(height_, resized.height_);
    for (int y = 0; y < keepH; ++y)
        std::memcpy(resized.Row(y), Row(y), std::size_t(keepW) * BytesPerPixel());
    *this = std::move(resized);
}

void Bitmap::ConvertPixelFormat(PixelFormat format) {
    if (format == format_) return;
    Bitmap converted(width_, height_, format);
    const std::size_t count = std::size_t(width_) * height_;
    const std::uint8_t* src = pixels_.data();
    std::uint8_t* dst = converted.pixels_.data();
    if (format == PixelFormat::Bgra32) {
        for (std::size_t i = 0; i < count; ++i, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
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
