// PNG through libpng. Every colour type and depth is read as 8-bit BGRA: palettes, grey and
// transparency chunks are expanded, 16-bit samples keep their high byte. libpng reports errors
// by longjmp, so every routine that calls it keeps its setjmp in a frame without C++ objects
// that have destructors.
#include "imaging/ImageFiles.h"
#include "imaging/ImageFilesIo.h"

#include "common/FileIo.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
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

struct MemoryWriter {
    std::vector<std::uint8_t>* out;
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

void WriteFn(png_structp png, png_bytep data, png_size_t count) {
    auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        writer->out->insert(writer->out->end(), data, data + count);
    } catch (...) {
        grown = false; // no exception may cross libpng's C frames
    }
    if (!grown) png_error(png, "out of memory");
}

void FlushFn(png_structp) {}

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

bool WriteRows(png_structp png, png_infop info, const Bitmap* image, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    const bool alpha = image->Format() == PixelFormat::Bgra32;
    png_set_IHDR(png, info, png_uint_32(image->Width()), png_uint_32(image->Height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

PictureResult Decode(Input& input, std::uint64_t maxPixels) {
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

    PictureResult result;
    PngInfo header{};
    PictureError error = ReadHeader(png, info, maxPixels, &input, &header);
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

} // namespace

PictureResult DecodePng(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return PictureResult::Failure(size < 8 ? PictureError::Truncated
                                               : PictureError::NotAPicture);
    Input input{data, size, 0, nullptr, false};
    return Decode(input, maxPixels);
}

// Files are read through stdio in blocks rather than loaded whole first.
PictureResult DecodePngFile(std::FILE* file, std::uint64_t size, std::uint64_t maxPixels) {
    Input input{nullptr, std::size_t(size), 0, file, false};
    return Decode(input, maxPixels);
}

bool EncodePng(const Bitmap& image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.Empty()) return false;
    std::vector<png_bytep> rows;
    try {
        rows.resize(std::size_t(image.Height()));
    } catch (const std::exception&) {
        return false;
    }
    // libpng takes non-const rows but only reads them when writing.
    for (int y = 0; y < image.Height(); ++y)
        rows[y] = const_cast<png_bytep>(image.Row(y));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    MemoryWriter writer{&out};
    png_set_write_fn(png, &writer, WriteFn, FlushFn);
    const bool ok = WriteRows(png, info, &image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return ok;
}

} // namespace visagist
