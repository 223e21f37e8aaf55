#include "imaging/Tga.h"

#include "imaging/ImageFilesIo.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>
#include <vector>

namespace visagist {

namespace {

constexpr std::size_t HeaderSize = 18;

std::uint16_t ReadU16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Copies one run of count equal pixels of bpp bytes.
inline void FillPixels(std::uint8_t* dst, const std::uint8_t* pixel, std::size_t count, int bpp) {
    if (bpp == 4) {
        std::uint32_t value;
        std::memcpy(&value, pixel, 4);
        for (std::size_t i = 0; i < count; ++i, dst += 4)
            std::memcpy(dst, &value, 4);
    } else {
        const std::uint8_t b = pixel[0], g = pixel[1], r = pixel[2];
        for (std::size_t i = 0; i < count; ++i, dst += 3) {
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
        }
    }
}

} // namespace

void TTGAImage::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                               std::uint64_t maxPixels) {
    if (size < HeaderSize) throw ETGAException(TgaTruncatedMessage);
    const std::uint8_t idLength = data[0];
    const std::uint8_t colorMapType = data[1];
    const std::uint8_t imageType = data[2];
    const int width = ReadU16(data + 12);
    const int height = ReadU16(data + 14);
    const std::uint8_t depth = data[16];
    const bool topFirst = (data[17] & 0x20) != 0;

    if (colorMapType != 0) throw ETGAException(TgaColorMappedMessage);
    PixelFormat format;
    if (depth == 24)
        format = PixelFormat::Bgr24;
    else if (depth == 32)
        format = PixelFormat::Bgra32;
    else
        throw ETGAException(TgaImageTypeMessage);

    if (imageType == 0) {
        static_cast<Bitmap&>(*this) = Bitmap(0, 0, format);
        return;
    }
    if (imageType != 2 && imageType != 10)
        throw ETGAException(std::string(TgaImageTypeMessage) + " " + std::to_string(imageType));

    const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
    if (width > MaxEdge || height > MaxEdge || pixelCount > maxPixels)
        throw ETGAException(TgaTooLargeMessage);

    const int bpp = depth / 8;
    const std::size_t rowBytes = std::size_t(width) * bpp;
    std::size_t pos = HeaderSize + idLength;
    if (pos > size) throw ETGAException(TgaTruncatedMessage);
    std::size_t remaining = size - pos;

    // Refuse files too short for their stated picture before allocating it: an uncompressed
    // picture needs every byte, a run-length one at least one run packet per 128 pixels.
    const std::uint64_t needed =
        imageType == 2 ? pixelCount * bpp : (pixelCount + 127) / 128 * (1 + bpp);
    if (needed > remaining) throw ETGAException(TgaTruncatedMessage);

    Bitmap picture;
    try {
        picture = Bitmap(width, height, format);
    } catch (const std::bad_alloc&) {
        throw ETGAException(TgaTooLargeMessage);
    }
    if (picture.Empty()) {
        static_cast<Bitmap&>(*this) = std::move(picture);
        return;
    }
    auto rowOf = [&](int stored) { return picture.Row(topFirst ? stored : height - 1 - stored); };

    const std::uint8_t* src = data + pos;
    if (imageType == 2) {
        for (int k = 0; k < height; ++k, src += rowBytes)
            std::memcpy(rowOf(k), src, rowBytes);
    } else {
        // Packets run on across row ends; a packet reaching past the last pixel is cut there.
        int storedRow = 0;
        std::uint8_t* dst = rowOf(0);
        std::size_t rowLeft = std::size_t(width);
        const std::uint8_t* const end = src + remaining;
        while (storedRow < height) {
            if (src == end) throw ETGAException(TgaTruncatedMessage);
            const std::uint8_t packet = *src++;
            std::size_t count = (packet & 0x7F) + 1u;
            const bool run = packet >= 128;
            const std::size_t dataBytes = run ? std::size_t(bpp) : count * bpp;
            if (std::size_t(end - src) < dataBytes) throw ETGAException(TgaTruncatedMessage);
            const std::uint8_t* packetData = src;
            src += dataBytes;
            while (count > 0 && storedRow < height) {
                const std::size_t chunk = count < rowLeft ? count : rowLeft;
                if (run) {
                    FillPixels(dst, packetData, chunk, bpp);
                } else {
                    std::memcpy(dst, packetData, chunk * bpp);
                    packetData += chunk * bpp;
                }
                dst += chunk * bpp;
                count -= chunk;
                rowLeft -= chunk;
                if (rowLeft == 0) {
                    if (++storedRow < height) dst = rowOf(storedRow);
                    rowLeft = std::size_t(width);
                }
            }
        }
    }
    static_cast<Bitmap&>(*this) = std::move(picture);
}

void TTGAImage::LoadFromStream(std::istream& stream) {
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
    LoadFromMemory(bytes.data(), bytes.size());
}

void TTGAImage::LoadFromFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) throw ETGAException("Cannot read " + path);
    LoadFromMemory(bytes.data(), bytes.size());
}

void TTGAImage::SaveToMemory(std::vector<std::uint8_t>& out) const {
    int depth;
    if (Format() == PixelFormat::Bgr24)
        depth = 24;
    else if (Format() == PixelFormat::Bgra32)
        depth = 32;
    else
        throw ETGAException(TgaBitmapFormatMessage);

    const int width = Width(), height = Height();
    out.assign(HeaderSize + std::size_t(height) * Stride(), 0);
    std::uint8_t* header = out.data();
    header[2] = 2;
    header[12] = std::uint8_t(width);
    header[13] = std::uint8_t(width >> 8);
    header[14] = std::uint8_t(height);
    header[15] = std::uint8_t(height >> 8);
    header[16] = std::uint8_t(depth);
    std::uint8_t* dst = header + HeaderSize;
    for (int y = height - 1; y >= 0; --y, dst += Stride())
        std::memcpy(dst, Row(y), Stride());
}

void TTGAImage::SaveToStream(std::ostream& stream) const {
    std::vector<std::uint8_t> bytes;
    SaveToMemory(bytes);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TTGAImage::SaveToFile(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    SaveToMemory(bytes);
    if (!WriteFileBytes(path, bytes.data(), bytes.size()))
        throw ETGAException("Cannot write " + path);
}

} // namespace visagist
