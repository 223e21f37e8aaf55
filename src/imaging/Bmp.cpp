// Windows BMP files: 1, 2, 4 and 8-bit palettes (RLE4 and RLE8 too), 16-bit (555 or bit
// fields), 24 and 32-bit; the OS/2 core header and the Windows headers up to V5. Written as 24
// or 32 bits with the 40-byte header.
#include "imaging/ImageFiles.h"

#include "common/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace visagist {

namespace {

// The second header starts at this offset, and the mask and palette positions are worked out from
// it. Field offsets in ParseHeader count from there, but paletteOffset counts from the start of
// the file.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t CoreHeaderSize = 12;

// These are the values stored in the header's compression field, so they must not be renumbered.
// The enum is unscoped so that a raw 32-bit field, which may hold other numbers, compares with
// them directly.
enum Compression : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiAlphaBitfields = 6,
};

// ParseHeader fills this with what the file states, not yet checked for sense; DecodeBmp does the
// checking. Width and height are 64-bit so that negating a stored height of -2147483648 cannot
// overflow.
struct BmpHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: the first stored row is the top row
    int bits = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t colorsUsed = 0;
    // These stay zero unless haveMasks is set, in which case they come from the file; DecodeBmp
    // supplies the usual layout otherwise.
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
    bool haveMasks = false;
    std::size_t paletteOffset = 0;
    int paletteEntrySize = 4;
};

// One colour channel described by a bit mask, widened to 8 bits by repeating its bits.
struct Channel {
    // Channels of up to 8 bits are looked up in the table, wider ones are shifted down in Get, and
    // the table then stays unused.
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    std::uint8_t table[256] = {};

    explicit Channel(std::uint32_t m) : mask(m) {
        // A channel without a mask keeps width 0 and a zeroed table, so Get gives 0 for any pixel.
        // Going on would also give a shift of 32, which is undefined for a 32-bit value.
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        // The width spans from the lowest to the highest set bit, so a mask with gaps still counts
        // the gaps. For 0x07E0 the shift is 5 and the width 6.
        width = std::bit_width(mask >> shift);
        if (width > 8) return;
        const unsigned levels = 1u << width;
        // With 5 bits, the value 16 is repeated twice to 528, ten bits long, and shifted right by
        // 2 to give 132. The value 31 becomes 1023 and then 255, so full intensity stays full.
        for (unsigned v = 0; v < levels; ++v) {
            unsigned widened = 0;
            for (int filled = 0; filled < 8; filled += width)
                widened = (widened << width) | v;
            // More bits than needed were produced; keep the top eight.
            const int produced = ((8 + width - 1) / width) * width;
            table[v] = std::uint8_t(widened >> (produced - 8));
        }
    }
    std::uint8_t Get(std::uint32_t pixel) const {
        // After masking and shifting, v is below 2 to the power of width, which keeps the table
        // index in range. A 10-bit 1023 is shifted by 2 to 255.
        const std::uint32_t v = (pixel & mask) >> shift;
        return width > 8 ? std::uint8_t(v >> (width - 8)) : table[v];
    }
};

enum class HeaderCheck { Good, Short, Unsupported, Bad };

HeaderCheck ParseHeader(const std::uint8_t* data, std::size_t size, BmpHeader& h) {
    // Four bytes past the file header are enough to read the header's own size, which decides the
    // layout of the rest.
    if (size < FileHeaderSize + 4) return HeaderCheck::Short;
    h.headerSize = LoadLE32(data + FileHeaderSize);
    const std::uint8_t* info = data + FileHeaderSize;
    // The core header has unsigned 16-bit sizes, so its rows are bottom first, and palette entries
    // of three bytes. It has no compression or colour count: those keep their defaults,
    // uncompressed and a full palette.
    if (h.headerSize == CoreHeaderSize) {
        if (size < FileHeaderSize + CoreHeaderSize) return HeaderCheck::Short;
        h.width = LoadLE16(info + 4);
        h.height = LoadLE16(info + 6);
        h.bits = LoadLE16(info + 10);
        h.paletteEntrySize = 3;
        h.paletteOffset = FileHeaderSize + CoreHeaderSize;
        return HeaderCheck::Good;
    }
    if (h.headerSize < InfoHeaderSize) return HeaderCheck::Bad;
    // The subtraction cannot wrap because size was found to be at least 18. Once this passes, the
    // fixed fields of the 40-byte header can be read without further checks.
    if (h.headerSize > size - FileHeaderSize) return HeaderCheck::Short;
    // The cast to a signed type before widening keeps the sign; without it a top-down height of
    // -100 would become 4294967196.
    h.width = std::int32_t(LoadLE32(info + 4));
    h.height = std::int32_t(LoadLE32(info + 8));
    h.bits = LoadLE16(info + 14);
    h.compression = LoadLE32(info + 16);
    h.colorsUsed = LoadLE32(info + 32);
    h.paletteOffset = FileHeaderSize + h.headerSize;
    // OS/2 2.x headers reuse the numbers 3 and 4 for Huffman and RLE24 compression.
    if (h.headerSize == 64 && h.compression != BiRgb && h.compression != BiRle8 &&
        h.compression != BiRle4)
        return HeaderCheck::Unsupported;
    if (h.compression == BiBitfields || h.compression == BiAlphaBitfields) {
        h.haveMasks = true;
        const int count = h.compression == BiAlphaBitfields ? 4 : 3;
        // Three masks fit inside a header of 52 bytes or more, four inside one of 56. Both cases
        // start at offset 40.
        if (h.headerSize >= InfoHeaderSize + 4 * std::size_t(count)) {
            for (int i = 0; i < count; ++i)
                h.masks[i] = LoadLE32(info + 40 + 4 * i);
        } else {
            // The masks follow the 40-byte header.
            if (size - h.paletteOffset < 4 * std::size_t(count)) return HeaderCheck::Short;
            for (int i = 0; i < count; ++i)
                h.masks[i] = LoadLE32(data + h.paletteOffset + 4 * i);
            // The palette position moves past the masks, so the pixel offset is also held to start
            // after them. A 40-byte header with three masks gives 54 + 12 = 66.
            h.paletteOffset += 4 * std::size_t(count);
        }
        // Plain bit fields count three masks, yet headers from 56 bytes on store an alpha mask
        // right after them. The four-mask kind has already loaded its own.
        if (h.compression == BiBitfields && h.headerSize >= 56) h.masks[3] = LoadLE32(info + 52);
    }
    return HeaderCheck::Good;
}

// Palette of up to 256 entries as blue, green, red; indices beyond the stored entries are black.
bool ReadPalette(const std::uint8_t* data, std::size_t size, const BmpHeader& h,
                 std::uint8_t palette[256][3]) {
    // Clearing first makes every index valid, so the pixel loops need no check against the number
    // of stored entries.
    std::memset(palette, 0, 256 * 3);
    // A count of 0 means a full palette, 16 entries at 4 bits. The shift relies on DecodeBmp
    // having admitted only depths of 1, 2, 4 and 8 here.
    std::uint64_t count = h.colorsUsed ? h.colorsUsed : (1u << h.bits);
    // A stated count of 1000 at 4 bits is cut to 16, which also keeps the copy below inside the
    // 256-entry array.
    count = std::min<std::uint64_t>(count, 1u << h.bits);
    const std::uint64_t end = h.paletteOffset + count * h.paletteEntrySize;
    if (end > size) return false;
    // Three bytes are copied whatever the entry size; the fourth byte of a 4-byte entry is skipped
    // by the step.
    for (std::uint64_t i = 0; i < count; ++i)
        std::memcpy(palette[i], data + h.paletteOffset + i * h.paletteEntrySize, 3);
    return true;
}

// Run-length coded 4 or 8-bit pictures: rows bottom first unless top-down, pixels that the
// codes skip keep palette entry 0. The data may end without its end-of-picture code.
bool DecodeRle(const std::uint8_t* src, const std::uint8_t* end, bool rle4, bool topDown,
               const std::uint8_t palette[256][3], Bitmap& picture) {
    const int width = picture.Width(), height = picture.Height();
    // The bitmap arrives with its pixels unset, so it is filled before any code is read. Skipped
    // pixels and an early end then leave defined colours.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x, row += 3)
            std::memcpy(row, palette[0], 3);
    }
    int x = 0, y = 0; // y counts stored rows
    // Writes one pixel at the current position and steps right. Positions outside the picture are
    // dropped, and stored row 0 lands on the bottom row unless the picture is top-down.
    auto put = [&](unsigned index) {
        if (x < width && y < height) {
            std::uint8_t* p = picture.Row(topDown ? y : height - 1 - y) + std::size_t(x) * 3;
            std::memcpy(p, palette[index], 3);
        }
        ++x;
    };
    // Codes come in pairs: a nonzero first byte repeats the second, a zero first byte makes the
    // second an escape. Every pass consumes at least two bytes, so the loop ends even on nonsense.
    while (y < height) {
        if (end - src < 2) return true;
        const unsigned count = src[0], value = src[1];
        src += 2;
        if (count > 0) {
            // In RLE4 the value byte holds two colours used in turn, high half first: the pair 05
            // 12 gives 1, 2, 1, 2, 1. A run stops at the right edge and does not wrap into the
            // next row.
            if (rle4) {
                const unsigned first = value >> 4, second = value & 0x0F;
                for (unsigned i = 0; i < count && x < width; ++i)
                    put(i % 2 ? second : first);
            } else {
                for (unsigned i = 0; i < count && x < width; ++i)
                    put(value);
            }
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // delta: move right and up
            if (end - src < 2) return false;
            // Clamping to the width keeps repeated moves from growing x without bound. The row may
            // pass the height, which simply ends the loop.
            x = std::min(x + int(src[0]), width);
            y += src[1];
            src += 2;
        } else { // absolute run of `value` pixels, padded to an even number of bytes
            // Five RLE4 pixels take 3 bytes and are padded to 4; five RLE8 pixels take 5 and are
            // padded to 6.
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::size_t padded = bytes + (bytes & 1);
            // Only the pixel bytes are required, so a file whose last run lacks its padding byte
            // still decodes.
            if (std::size_t(end - src) < bytes) return false;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned index =
                    rle4 ? (i % 2 ? src[i / 2] & 0x0F : src[i / 2] >> 4) : src[i];
                // Leaving early at the right edge is harmless to the reading position, since src
                // moves past the whole run afterwards.
                if (x >= width) break;
                put(index);
            }
            // The step is limited to what is left, because a missing padding byte would otherwise
            // carry src beyond end.
            src += std::min<std::size_t>(padded, std::size_t(end - src));
        }
    }
    return true;
}

} // namespace

// All sizes are checked against the file and the limit before pixel memory is allocated; from then
// on the row loop reads without bounds checks. A new depth or compression must pass through the
// same checks.
PictureResult DecodeBmp(const std::uint8_t* data, std::size_t size, const PixelLimit& limit) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return PictureResult::Failure(PictureError::NotAPicture);
    BmpHeader h;
    switch (ParseHeader(data, size, h)) {
    case HeaderCheck::Good:
        break;
    case HeaderCheck::Short:
        return PictureResult::Failure(PictureError::Truncated);
    case HeaderCheck::Unsupported:
        return PictureResult::Failure(PictureError::UnsupportedKind);
    case HeaderCheck::Bad:
        return PictureResult::Failure(PictureError::NotAPicture);
    }
    const bool topDown = h.height < 0;
    const std::int64_t width = h.width, height = topDown ? -h.height : h.height;
    if (width <= 0 || height <= 0) return PictureResult::Failure(PictureError::NotAPicture);
    // The real size is handed back in the failure, with the height already made positive.
    if (width > Bitmap::MaxEdge || height > Bitmap::MaxEdge ||
        std::uint64_t(width) * std::uint64_t(height) > limit.MaxPixels)
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));

    const int bits = h.bits;
    const bool rle = h.compression == BiRle8 || h.compression == BiRle4;
    // RLE8 goes with 8 bits and RLE4 with 4. DecodeRle depends on this, as its indices are read
    // through a palette loaded only for depths up to 8.
    if (rle && bits != (h.compression == BiRle8 ? 8 : 4))
        return PictureResult::Failure(PictureError::NotAPicture);
    if (h.haveMasks && bits != 16 && bits != 32)
        return PictureResult::Failure(PictureError::NotAPicture);
    if (!rle && !h.haveMasks && h.compression != BiRgb)
        return PictureResult::Failure(PictureError::UnsupportedKind);
    // This must come before the palette is read, where the depth is used as a shift count.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return PictureResult::Failure(PictureError::UnsupportedKind);

    std::uint8_t palette[256][3];
    if (bits <= 8 && !ReadPalette(data, size, h, palette))
        return PictureResult::Failure(PictureError::Truncated);

    std::size_t offset = LoadLE32(data + 10);
    // A zero or impossible offset: the pixels follow the headers and palette.
    if (offset < h.paletteOffset || offset > size) {
        offset = h.paletteOffset;
        // The same count rule as in ReadPalette: 8 bits after a 40-byte header with no stated
        // count gives 54 + 256 * 4 = 1078.
        if (bits <= 8) {
            std::uint64_t count = h.colorsUsed ? h.colorsUsed : (1u << bits);
            offset += std::min<std::uint64_t>(count, 1u << bits) * h.paletteEntrySize;
        }
    }
    if (offset > size) return PictureResult::Failure(PictureError::Truncated);
    // Stored rows are padded to four bytes. Five pixels of 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 words, so 16 bytes of which 15 are used.
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    // A small file that claims a big picture is turned away here, before anything is allocated.
    // Run-length data has no fixed length, so DecodeRle checks its own reading.
    if (!rle && stride * std::uint64_t(height) > size - offset)
        return PictureResult::Failure(PictureError::Truncated);

    const PixelFormat format = bits == 32 ? PixelFormat::Bgra32 : PixelFormat::Bgr24;
    PictureResult result;
    // The pixels are taken from the budget before the allocation, and the reservation travels in
    // the result with the picture.
    if (!limit.Take(std::uint64_t(width), std::uint64_t(height), result))
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));
    try {
        result.Picture = Bitmap::Uninitialized(int(width), int(height), format);
    } catch (const std::exception&) {
        return PictureResult::TooLargeFailure(std::uint64_t(width), std::uint64_t(height));
    }
    Bitmap& picture = result.Picture;
    const std::uint8_t* pixels = data + offset;
    if (rle) {
        if (!DecodeRle(pixels, data + size, h.compression == BiRle4, topDown, palette, picture))
            return PictureResult::Failure(PictureError::Truncated);
        return result;
    }

    const int w = int(width);
    std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!h.haveMasks) {
        if (bits == 16) {
            // The default for 16 bits is five bits each for red, green and blue, the top bit
            // unused.
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
        }
    }
    // Without a stated alpha mask, alpha gets the bits of the top byte that no colour uses. If red
    // is 0x3FF00000, that leaves 0xC0000000, two bits, whose value 1 widens to 85 and 3 to 255.
    if (bits == 32 && masks[3] == 0) masks[3] = 0xFF000000u & ~(masks[0] | masks[1] | masks[2]);
    // With these masks the file's bytes are already in blue, green, red, alpha order, so whole
    // rows can be copied.
    const bool plain32 = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                         masks[2] == 0xFF && masks[3] == 0xFF000000u;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    for (int k = 0; k < int(height); ++k) {
        const std::uint8_t* src = pixels + std::size_t(k) * stride;
        // k counts rows as stored; for a bottom-up picture of height 10, stored row 0 goes to
        // picture row 9.
        std::uint8_t* dst = picture.Row(topDown ? k : int(height) - 1 - k);
        switch (bits) {
        case 1:
        case 2:
        case 4: {
            const int perByte = 8 / bits;
            const unsigned indexMask = (1u << bits) - 1;
            for (int x = 0; x < w; ++x, dst += 3) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - bits * (x % perByte + 1);
                std::memcpy(dst, palette[(src[x / perByte] >> shift) & indexMask], 3);
            }
            break;
        }
        case 8:
            for (int x = 0; x < w; ++x, dst += 3)
                std::memcpy(dst, palette[src[x]], 3);
            break;
        case 16:
            for (int x = 0; x < w; ++x, dst += 3, src += 2) {
                const std::uint32_t v = LoadLE16(src);
                dst[0] = blue.Get(v);
                dst[1] = green.Get(v);
                dst[2] = red.Get(v);
            }
            break;
        case 24:
            std::memcpy(dst, src, std::size_t(w) * 3);
            break;
        case 32:
            if (plain32) {
                std::memcpy(dst, src, std::size_t(w) * 4);
                break;
            }
            for (int x = 0; x < w; ++x, dst += 4, src += 4) {
                const std::uint32_t v = LoadLE32(src);
                dst[0] = blue.Get(v);
                dst[1] = green.Get(v);
                dst[2] = red.Get(v);
                // The mask can still be zero when the colours use up the whole top byte. Get would
                // then give 0, a fully transparent picture.
                dst[3] = masks[3] ? alpha.Get(v) : 255;
            }
            break;
        }
    }
    return result;
}

bool EncodeBmp(const Bitmap& image, std::vector<std::uint8_t>& out) {
    if (image.Empty()) return false;
    const int bpp = image.BytesPerPixel();
    const std::size_t rowBytes = image.Stride();
    // Rounds up to a multiple of four: 15 bytes become 16, while 1080 stays 1080.
    const std::size_t stride = (rowBytes + 3) & ~std::size_t(3);
    const std::uint64_t imageBytes = std::uint64_t(stride) * image.Height();
    const std::uint64_t fileBytes = FileHeaderSize + InfoHeaderSize + imageBytes;
    if (fileBytes > 0xFFFFFFFFu) return false; // sizes in the headers are 32-bit
    try {
        // Zero filling supplies the row padding and the header fields that are not stored below.
        out.assign(std::size_t(fileBytes), 0);
    } catch (const std::exception&) {
        return false;
    }
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    StoreLE32(p + 2, std::uint32_t(fileBytes));
    StoreLE32(p + 10, FileHeaderSize + InfoHeaderSize);
    std::uint8_t* info = p + FileHeaderSize;
    StoreLE32(info, InfoHeaderSize);
    StoreLE32(info + 4, std::uint32_t(image.Width()));
    StoreLE32(info + 8, std::uint32_t(image.Height()));
    StoreLE16(info + 12, 1);
    StoreLE16(info + 14, std::uint16_t(bpp * 8));
    StoreLE32(info + 16, BiRgb);
    StoreLE32(info + 20, std::uint32_t(imageBytes));
    std::uint8_t* dst = info + InfoHeaderSize;
    // The height was stored as positive, which means bottom row first, so the rows are walked from
    // the last to the first.
    for (int y = image.Height() - 1; y >= 0; --y, dst += stride)
        std::memcpy(dst, image.Row(y), rowBytes);
    return true;
}

} // namespace visagist
