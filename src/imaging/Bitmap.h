// In-memory picture shared by every layer: rows top first, straight alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace visagist {

enum class PixelFormat {
    Bgra32, // blue, green, red, alpha; alpha 0 transparent, 255 opaque
    Bgr24,  // blue, green, red
};

// Colours handed to operations: red in the lowest byte (0x00BBGGRR).
using RgbColor = std::uint32_t;
constexpr std::uint8_t RedOf(RgbColor c) {
    return c & 0xFF;
}
constexpr std::uint8_t GreenOf(RgbColor c) {
    return (c >> 8) & 0xFF;
}
constexpr std::uint8_t BlueOf(RgbColor c) {
    return (c >> 16) & 0xFF;
}
constexpr RgbColor MakeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return RgbColor(r) | (RgbColor(g) << 8) | (RgbColor(b) << 16);
}

// Pixel memory: blocks of 64 KiB and more are mapped populated and kept for reuse after they
// are freed (a few, up to 128 MiB), so that decoding one picture after another does not pay a
// page fault per 4 KiB each time; huge pages only where they come without waiting
// (PixelMemory.cpp).
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes);

template <typename T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreePixelMemory(p, n * sizeof(T)); }
    // Growing without a value leaves the bytes as they are: decoders write every pixel anyway.
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

class Bitmap {
public:
    // The largest edge any picture may have; larger pictures are refused by every reader.
    static constexpr int MaxEdge = 32768;

    Bitmap() = default;
    // A picture of the given size with every byte zero (black, transparent).
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Bgra32);
    // A picture of the given size whose bytes are left as the memory had them, for a writer
    // that sets every byte (a decoder). Throws std::length_error for a size out of range.
    static Bitmap Uninitialized(int width, int height, PixelFormat format = PixelFormat::Bgra32);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    int BytesPerPixel() const { return format_ == PixelFormat::Bgra32 ? 4 : 3; }
    std::size_t Stride() const { return std::size_t(width_) * BytesPerPixel(); }
    std::size_t ByteSize() const { return pixels_.size(); }

    std::uint8_t* Row(int y) { return pixels_.data() + std::size_t(y) * Stride(); }
    const std::uint8_t* Row(int y) const { return pixels_.data() + std::size_t(y) * Stride(); }
    std::uint8_t* Bits() { return pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.data(); }

    // Keeps the overlapping top-left pixels; added pixels become opaque white (every byte 255).
    void SetSize(int width, int height);
    // Widening gives every alpha byte 0; narrowing drops alpha.
    void ConvertPixelFormat(PixelFormat format);
    // Solid fill: blue, green, red from the colour; on Bgra32 the filled alpha becomes 0.
    // The rectangle is clipped to the picture.
    void FillRect(int x, int y, int w, int h, RgbColor color);

    bool operator==(const Bitmap& other) const = default;

private:
    struct NoFill {};
    Bitmap(int width, int height, PixelFormat format, NoFill);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bgra32;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
};

} // namespace visagist
