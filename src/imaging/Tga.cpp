// Truevision TGA pictures: true colour of 24 or 32 bits, uncompressed or run-length encoded,
// either vertical origin. Written uncompressed with the bottom row first.
//
// Header, 18 bytes, little-endian: ID length (0), colour map type (1), image type (2), width
// (12), height (14), pixel depth (16), descriptor (17: bit 5 set when the first stored row is
// the top row). The ID field follows the header, then the pixels as blue, green, red (, alpha).
#include "imaging/ImageFiles.h"

#include "common/ByteOrder.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace visagist {

namespace {

constexpr std::size_t HeaderSize = 18;

// Writes count copies of one pixel of bpp bytes.
inline void FillPixels(std::uint8_t* dst, const std::uint8_t* pixel, std::size_t count, int bpp) {
    if (bpp == 4) {
        std::uint32_t value;
        std::memcpy(&value, pixel, 4);
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(dst + 4 * i, &value, 4);
    } else {
        const std::uint8_t b = pixel[0], g = pixel[1], r = pixel[2];
        for (std::size_t i = 0; i < count; ++i, dst += 3) {
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
        }
    }
}

// Decodes the run-length packets into the picture. Packets run on across row ends; a packet
// reaching past the last pixel is cut there. False when the data ends first.
bool DecodeRle(const std::uint8_t* src, const std::uint8_t* end, Bitmap& picture, bool topFirst) {
    const int height = picture.Height();
    const int bpp = picture.BytesPerPixel();
    const std::size_t rowBytes = picture.Stride();
    auto rowOf = [&](int stored) { return picture.Row(topFirst ? stored : height - 1 - stored); };
    int storedRow = 0;
    std::uint8_t* dst = rowOf(0);
    std::size_t rowLeft = rowBytes; // bytes still to fill in the current row
    while (true) {
        if (src == end) return false;
        const std::uint8_t packet = *src++;
        std::size_t bytes = ((packet & 0x7F) + 1u) * bpp;
        const bool run = packet >= 128;
        const std::size_t dataBytes = run ? std::size_t(bpp) : bytes;
        if (std::size_t(end - src) < dataBytes) return false;
        const std::uint8_t* packetData = src;
        src += dataBytes;
        while (true) {
            const std::size_t chunk = bytes < rowLeft ? bytes : rowLeft;
            if (run) {
                FillPixels(dst, packetData, chunk / bpp, bpp);
            } else {
                std::memcpy(dst, packetData, chunk);
                packetData += chunk;
            }
            dst += chunk;
            bytes -= chunk;
            rowLeft -= chunk;
            if (rowLeft == 0) {
                if (++storedRow == height) return true;
                dst = rowOf(storedRow);
                rowLeft = rowBytes;
            }
            if (bytes == 0) break;
        }
    }
}

} // namespace

PictureResult DecodeTga(const std::uint8_t* data, std::size_t size, const PixelLimit& limit) {
    if (size < HeaderSize)
        return PictureResult::Failure(PictureError::Truncated, TgaTruncatedMessage);
    const std::uint8_t idLength = data[0];
    const std::uint8_t colorMapType = data[1];
    const std::uint8_t imageType = data[2];
    const int width = LoadLE16(data + 12);
    const int height = LoadLE16(data + 14);
    const std::uint8_t depth = data[16];
    const bool topFirst = (data[17] & 0x20) != 0;

    if (colorMapType != 0)
        return PictureResult::Failure(PictureError::UnsupportedKind, TgaColorMappedMessage);
    if (depth != 24 && depth != 32)
        return PictureResult::Failure(PictureError::UnsupportedKind, TgaImageTypeMessage);
    const PixelFormat format = depth == 24 ? PixelFormat::Bgr24 : PixelFormat::Bgra32;

    PictureResult result;
    if (imageType == 0) { // no image data
        result.Picture = Bitmap(0, 0, format);
        return result;
    }
    if (imageType != 2 && imageType != 10)
        return PictureResult::Failure(PictureError::UnsupportedKind,
                                      std::string(TgaImageTypeMessage) + " " +
                                          std::to_string(imageType));

    const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
    if (width > Bitmap::MaxEdge || height > Bitmap::MaxEdge || pixelCount > limit.MaxPixels)
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));

    const int bpp = depth / 8;
    const std::size_t start = HeaderSize + idLength;
    if (start > size) return PictureResult::Failure(PictureError::Truncated, TgaTruncatedMessage);
    const std::size_t remaining = size - start;
    // Refuse files too short for their stated picture before allocating it: an uncompressed
    // picture needs every byte, a run-length one at least one run packet per 128 pixels.
    const std::uint64_t needed =
        imageType == 2 ? pixelCount * bpp : (pixelCount + 127) / 128 * (1 + bpp);
    if (needed > remaining)
        return PictureResult::Failure(PictureError::Truncated, TgaTruncatedMessage);

    if (!limit.Take(std::uint64_t(width), std::uint64_t(height), result))
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));
    try {
        result.Picture = Bitmap::Uninitialized(width, height, format);
    } catch (const std::exception&) {
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));
    }
    Bitmap& picture = result.Picture;
    if (picture.Empty()) return result;

    const std::uint8_t* src = data + start;
    if (imageType == 2) {
        const std::size_t rowBytes = picture.Stride();
        for (int k = 0; k < height; ++k, src += rowBytes)
            std::memcpy(picture.Row(topFirst ? k : height - 1 - k), src, rowBytes);
    } else if (!DecodeRle(src, src + remaining, picture, topFirst)) {
        return PictureResult::Failure(PictureError::Truncated, TgaTruncatedMessage);
    }
    return result;
}

bool EncodeTga(const Bitmap& image, std::vector<std::uint8_t>& out) {
    const int depth = image.Format() == PixelFormat::Bgr24 ? 24 : 32;
    const int width = image.Width(), height = image.Height();
    try {
        out.assign(HeaderSize + std::size_t(height) * image.Stride(), 0);
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
    std::uint8_t* header = out.data();
    header[2] = 2;
    StoreLE16(header + 12, std::uint16_t(width));
    StoreLE16(header + 14, std::uint16_t(height));
    header[16] = std::uint8_t(depth);
    std::uint8_t* dst = header + HeaderSize;
    for (int y = height - 1; y >= 0; --y, dst += image.Stride())
        std::memcpy(dst, image.Row(y), image.Stride());
    return true;
}

} // namespace visagist
