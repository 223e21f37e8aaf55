// PNG files. Reading goes through libpng: every colour type and depth is read as 8-bit BGRA:
// palettes, grey and transparency chunks are expanded, 16-bit samples keep their high byte.
// libpng reports errors by longjmp, so every routine that calls it keeps its setjmp in a frame
// without C++ objects that have destructors.
//
// Writing is our own: 8-bit RGB when every pixel is opaque, RGBA otherwise, each row predicted
// from the row above, the image data compressed in one call to libdeflate.
#include "imaging/ImageFiles.h"
#include "imaging/ImageFilesIo.h"

#include "common/FileIo.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <png.h>

namespace visagist {

namespace {

// Deflate never expands data more than 1032 times; a picture needing more raw bytes than that
// bound allows for its picture data cannot be complete, so it is refused before allocating.
constexpr std::uint64_t MaxDeflateRatio = 1032;

// Where the compressed bytes come from: memory (data, size) or an open file.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    std::FILE* file;
    bool ended; // a read went past the end of the bytes
};

struct PngInfo {
    std::uint32_t width;
    std::uint32_t height;
};

void ErrorFn(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (input->file) {
        if (std::fread(out, 1, count, input->file) == count) return;
        if (std::feof(input->file)) input->ended = true;
        png_error(png, "read error");
    }
    if (count > input->size - input->pos) {
        input->ended = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, input->data + input->pos, count);
    input->pos += count;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

// The bytes of picture data (IDAT chunks) actually present, found by walking the chunk headers
// without reading the chunks themselves; a chunk cut short counts with what is there.
std::uint64_t PictureDataBytes(const Input& input) {
    std::uint64_t total = 0;
    std::uint64_t pos = 8;
    const int fd = input.file ? ::fileno(input.file) : -1;
    while (pos + 8 <= input.size) {
        std::uint8_t head[8];
        if (input.file) {
            if (!PreadAll(fd, head, sizeof head, std::int64_t(pos))) break;
        } else {
            std::memcpy(head, input.data + pos, sizeof head);
        }
        const std::uint64_t length = BigEndian32(head);
        const std::uint64_t present = std::min<std::uint64_t>(length, input.size - pos - 8);
        if (std::memcmp(head + 4, "IDAT", 4) == 0) total += present;
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        pos += 12 + length;
    }
    return total;
}

// Reads the header and sets the transformations that turn every file into 8-bit BGRA. The
// stated size is checked against the budget and against the picture data present.
PictureError ReadHeader(png_structp png, png_infop info, std::uint64_t maxPixels,
                        const Input* input, PngInfo* result) {
    if (setjmp(png_jmpbuf(png)))
        return input->ended ? PictureError::Truncated : PictureError::NotAPicture;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    result->width = width;
    result->height = height;
    if (width == 0 || height == 0) return PictureError::NotAPicture;
    if (width > std::uint32_t(Bitmap::MaxEdge) || height > std::uint32_t(Bitmap::MaxEdge) ||
        std::uint64_t(width) * height > maxPixels)
        return PictureError::TooLarge;
    // Each row is stored with a filter byte before it.
    const std::uint64_t rawBytes =
        ((std::uint64_t(width) * png_get_channels(png, info) * bitDepth + 7) / 8 + 1) * height;
    if (rawBytes > MaxDeflateRatio * PictureDataBytes(*input) + 1024)
        return PictureError::Truncated;

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || hasTrns) png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return PictureError::UnsupportedKind;
    return PictureError::None;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    // The chunks after the picture data are not needed; a missing IEND does not spoil it.
    png_read_image(png, rows);
    return true;
}

PictureResult Decode(Input& input, const PixelLimit& limit) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!png) return PictureResult::Failure(PictureError::NotAPicture, "out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PictureResult::Failure(PictureError::NotAPicture, "out of memory");
    }
    png_set_read_fn(png, &input, ReadFn);
    // Sizes are checked against the budget after the header, with the size in the refusal.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // An ancillary chunk (text, profile) may claim up to 2 GiB in a file of a few bytes; none we
    // keep is larger than this, and the pixels are read in pieces whatever their chunks claim.
    png_set_chunk_malloc_max(png, std::size_t(8) << 20);
    png_set_chunk_cache_max(png, 1000);

    PictureResult result;
    PngInfo header{};
    PictureError error = ReadHeader(png, info, limit.MaxPixels, &input, &header);
    if (error == PictureError::None && !limit.Take(header.width, header.height, result))
        error = PictureError::TooLarge;
    if (error == PictureError::None) {
        std::vector<png_bytep> rows;
        try {
            result.Picture =
                Bitmap::Uninitialized(int(header.width), int(header.height), PixelFormat::Bgra32);
            rows.resize(header.height);
            for (std::uint32_t y = 0; y < header.height; ++y)
                rows[y] = result.Picture.Row(int(y));
        } catch (const std::exception&) {
            error = PictureError::TooLarge;
        }
        if (error == PictureError::None && !ReadRows(png, rows.data()))
            error = input.ended ? PictureError::Truncated : PictureError::NotAPicture;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (error == PictureError::TooLarge)
        return PictureResult::TooLargeFailure(header.width, header.height);
    if (error != PictureError::None) return PictureResult::Failure(error);
    return result;
}

// The compressed picture data of one chunk may hold at most 2^31 − 1 bytes; larger data is
// split over several chunks.
constexpr std::size_t MaxChunkData = 0x7FFFFFFF;
constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void StoreBE32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(value >> (24 - 8 * i));
}

// A chunk around the data at out[start + 8, start + 8 + length): its length, type and CRC over
// type and data. out[start, start + 8) and the 4 bytes after the data must exist.
void FrameChunk(std::vector<std::uint8_t>& out, std::size_t start, const char* type,
                std::size_t length) {
    std::uint8_t* chunk = out.data() + start;
    StoreBE32(chunk, std::uint32_t(length));
    std::memcpy(chunk + 4, type, 4);
    StoreBE32(chunk + 8 + length, std::uint32_t(libdeflate_crc32(0, chunk + 4, length + 4)));
}

bool EveryPixelOpaque(const Bitmap& image) {
    if (image.Format() != PixelFormat::Bgra32) return true;
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        std::uint8_t all = 0xFF;
        for (int x = 0; x < image.Width(); ++x)
            all &= p[4 * x + 3];
        if (all != 0xFF) return false;
    }
    return true;
}

// One row in the file's channel order (red, green, blue[, alpha]).
void FileOrderRow(const Bitmap& image, int y, int channels, std::uint8_t* out) {
    const std::uint8_t* p = image.Row(y);
    const int step = image.BytesPerPixel();
    for (int x = 0; x < image.Width(); ++x, p += step, out += channels) {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        if (channels == 4) out[3] = p[3];
    }
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// One compressor per thread, kept: its tables are large and every export writes many files.
libdeflate_compressor* Compressor() {
    // Level 6, as zlib's default: libdeflate's level 6 is both faster and tighter.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(6));
    return compressor.get();
}

// Scratch blocks as large as the picture come from the pixel memory: mapped populated, not
// cleared, and kept for the next picture.
using Scratch = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// The picture's rows, each behind its filter type byte, as the image data holds them: the first
// row as differences from the pixel to its left (filter 1), every later row as differences from
// the row above (filter 2). Trying every filter on every row costs more than it saves: on photos
// and on portraits alike the row above predicts as well as the best of five, often better.
Scratch FilteredRows(const Bitmap& image, int channels) {
    const std::size_t n = std::size_t(image.Width()) * std::size_t(channels);
    const std::size_t bpp = std::size_t(channels);
    Scratch filtered((n + 1) * std::size_t(image.Height()));
    std::vector<std::uint8_t> rows(2 * n);
    std::uint8_t* row = rows.data();
    std::uint8_t* above = rows.data() + n;
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* out = filtered.data() + (n + 1) * std::size_t(y);
        FileOrderRow(image, y, channels, row);
        if (y == 0) {
            out[0] = 1;
            std::memcpy(out + 1, row, bpp);
            for (std::size_t i = bpp; i < n; ++i)
                out[1 + i] = std::uint8_t(row[i] - row[i - bpp]);
        } else {
            out[0] = 2;
            for (std::size_t i = 0; i < n; ++i)
                out[1 + i] = std::uint8_t(row[i] - above[i]);
        }
        std::swap(row, above);
    }
    return filtered;
}

} // namespace

PictureResult DecodePng(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return PictureResult::Failure(size < 8 ? PictureError::Truncated
                                               : PictureError::NotAPicture);
    Input input{data, size, 0, nullptr, false};
    return Decode(input, maxPixels);
}

// Files are read through stdio in blocks rather than loaded whole first.
PictureResult DecodePngFile(std::FILE* file, std::uint64_t size, const PixelLimit& limit) {
    Input input{nullptr, std::size_t(size), 0, file, false};
    return Decode(input, limit);
}

bool EncodePng(const Bitmap& image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.Empty()) return false;
    libdeflate_compressor* compressor = Compressor();
    if (!compressor) return false;
    const bool alpha = !EveryPixelOpaque(image);
    try {
        Scratch compressed;
        {
            const Scratch filtered = FilteredRows(image, alpha ? 4 : 3);
            compressed.resize(libdeflate_zlib_compress_bound(compressor, filtered.size()));
            compressed.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(),
                                                       compressed.data(), compressed.size()));
        }
        if (compressed.empty()) return false;
        const std::size_t chunks = (compressed.size() + MaxChunkData - 1) / MaxChunkData;
        out.resize(sizeof Signature + 25 + 12 * chunks + compressed.size() + 12);
        std::memcpy(out.data(), Signature, sizeof Signature);
        std::uint8_t* header = out.data() + sizeof Signature + 8;
        StoreBE32(header, std::uint32_t(image.Width()));
        StoreBE32(header + 4, std::uint32_t(image.Height()));
        header[8] = 8;             // bits per sample
        header[9] = alpha ? 6 : 2; // true colour with alpha, true colour
        header[10] = 0;            // deflate
        header[11] = 0;            // the five row filters
        header[12] = 0;            // not interlaced
        FrameChunk(out, sizeof Signature, "IHDR", 13);
        std::size_t at = sizeof Signature + 25;
        // The compressed data may be longer than one chunk may hold.
        for (std::size_t done = 0; done < compressed.size(); done += MaxChunkData) {
            const std::size_t length = std::min(MaxChunkData, compressed.size() - done);
            std::memcpy(out.data() + at + 8, compressed.data() + done, length);
            FrameChunk(out, at, "IDAT", length);
            at += 12 + length;
        }
        FrameChunk(out, at, "IEND", 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace visagist
