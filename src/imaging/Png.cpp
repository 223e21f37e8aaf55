// PNG through libpng. Every colour type and depth is read as 8-bit BGRA: palettes, grey and
// transparency chunks are expanded, 16-bit samples keep their high byte. libpng reports errors
// by longjmp, so every routine that calls it keeps its setjmp in a frame without C++ objects
// that have destructors.
#include "imaging/ImageFiles.h"
#include "imaging/ImageFilesIo.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace visagist {

namespace {

// Deflate never expands data more than 1032 times; a picture needing more raw bytes than that
// bound allows for the whole file cannot be complete, so it is refused before allocating.
constexpr std::uint64_t MaxDeflateRatio = 1032;

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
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
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, reader->data + reader->pos, count);
    reader->pos += count;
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

// Reads the header and sets the transformations that turn every file into 8-bit BGRA.
bool ReadHeader(png_structp png, png_infop info, std::uint64_t maxPixels, std::size_t fileSize,
                PngInfo* result) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > std::uint32_t(Bitmap::MaxEdge) ||
        height > std::uint32_t(Bitmap::MaxEdge) || std::uint64_t(width) * height > maxPixels)
        return false;
    const std::uint64_t rawRowBytes =
        (std::uint64_t(width) * png_get_channels(png, info) * bitDepth + 7) / 8;
    if (rawRowBytes * height > MaxDeflateRatio * fileSize + 1024) return false;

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
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;
    result->width = width;
    result->height = height;
    return true;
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

// Decodes from memory (data, size) or from an open file of the given size.
Bitmap Decode(const std::uint8_t* data, std::size_t size, std::FILE* file,
              std::uint64_t maxPixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    MemoryReader reader{data, size, 0};
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, &reader, ReadFn);
    png_set_user_limits(png, Bitmap::MaxEdge, Bitmap::MaxEdge);

    Bitmap picture;
    PngInfo header{};
    bool ok = ReadHeader(png, info, maxPixels, size, &header);
    if (ok) {
        std::vector<png_bytep> rows;
        try {
            picture = Bitmap(int(header.width), int(header.height), PixelFormat::Bgra32);
            rows.resize(header.height);
            for (std::uint32_t y = 0; y < header.height; ++y)
                rows[y] = picture.Row(int(y));
        } catch (const std::exception&) {
            ok = false;
        }
        ok = ok && ReadRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return {};
    return picture;
}

} // namespace

Bitmap DecodePng(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return {};
    return Decode(data, size, nullptr, maxPixels);
}

// Files are read through stdio in blocks rather than loaded whole first.
Bitmap DecodePngFile(const std::string& path) {
    std::uint64_t size = 0;
    std::FILE* file = OpenFileForReading(path, size);
    if (!file) return {};
    Bitmap picture = Decode(nullptr, std::size_t(size), file, DefaultMaxPixels);
    std::fclose(file);
    return picture;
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
