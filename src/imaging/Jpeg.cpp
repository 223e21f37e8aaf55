// JPEG through libjpeg-turbo at full size: grey, colour and CMYK/YCCK files read as BGRA; written
// at a given quality with the library's defaults otherwise, and a comment naming the picture's
// pair tag. libjpeg reports errors through an
// error manager that longjmps; every routine with a setjmp keeps only plain C data in its frame.
#include "imaging/ImageFiles.h"
#include "imaging/ImageFilesIo.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace visagist {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool ended;        // the data ran out before the picture was complete
    bool tooManyScans; // a progressive file beyond MaxScans: refused as damaged
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are not printed. Running out of data before the picture is complete makes the
// library invent the rest; such a file is refused like any other damaged one.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
            reinterpret_cast<ErrorManager*>(cinfo->err)->ended = true;
            ErrorExit(cinfo);
        }
        ++cinfo->err->num_warnings;
    }
}

void OutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.emit_message = EmitMessage;
    manager.pub.output_message = OutputMessage;
}

// Where the compressed bytes come from: memory, or an open file of the given size.
struct JpegInput {
    const std::uint8_t* data;
    std::size_t size;
    std::FILE* file;
};

// A progressive file may hold any number of scans, each a pass over every block of the picture;
// real files have a few dozen at most, a hostile one thousands of empty ones.
constexpr int MaxScans = 100;

void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->tooManyScans = true;
        ErrorExit(cinfo);
    }
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    bool cmyk;
    bool adobeInverted; // CMYK stored the Adobe way: 255 means no ink
    bool tagged;        // the file names its pair tag in a comment
    std::uint64_t pairTag;
};

// The comment that names a picture's pair tag: the prefix and 16 hexadecimal digits.
constexpr char PairTagPrefix[] = "Visagist pair ";
constexpr std::size_t PairTagLength = sizeof PairTagPrefix - 1 + 16;

void FindPairTag(Decoder* d) {
    for (jpeg_saved_marker_ptr marker = d->cinfo.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_COM || marker->original_length != PairTagLength ||
            marker->data_length != PairTagLength ||
            std::memcmp(marker->data, PairTagPrefix, sizeof PairTagPrefix - 1) != 0)
            continue;
        std::uint64_t tag = 0;
        bool digits = true;
        for (std::size_t i = sizeof PairTagPrefix - 1; i < PairTagLength; ++i) {
            const char c = char(marker->data[i]);
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) digits = false;
            tag = tag << 4 | std::uint64_t(digit & 15);
        }
        if (!digits) continue;
        d->tagged = true;
        d->pairTag = tag;
        return;
    }
}

// The reason of a failure the error manager reported.
PictureError FailureOf(const Decoder* d) {
    if (d->errors.ended) return PictureError::Truncated;
    if (d->errors.tooManyScans) return PictureError::NotAPicture;
    switch (d->errors.pub.msg_code) {
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_PRECISION:
        return PictureError::UnsupportedKind;
    case JERR_INPUT_EOF:
    case JERR_INPUT_EMPTY:
    case JERR_NO_IMAGE:
        return PictureError::Truncated;
    default:
        return PictureError::NotAPicture;
    }
}

// Reads the header and chooses the output colours; refuses pictures beyond the limits and
// Huffman-coded files too short to hold their blocks: a sequential file needs 2 bits a block,
// a progressive one at least 1 bit a block of each component in its first scan.
PictureError ReadHeader(Decoder* d, const JpegInput* input, std::uint64_t maxPixels) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    if (setjmp(d->errors.jump)) return FailureOf(d);
    jpeg_create_decompress(cinfo);
    d->progress.progress_monitor = LimitScans;
    cinfo->progress = &d->progress;
    if (input->file)
        jpeg_stdio_src(cinfo, input->file);
    else
        jpeg_mem_src(cinfo, input->data, static_cast<unsigned long>(input->size));
    jpeg_save_markers(cinfo, JPEG_COM, PairTagLength);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return PictureError::NotAPicture;
    FindPairTag(d);
    const std::uint64_t width = cinfo->image_width, height = cinfo->image_height;
    if (width == 0 || height == 0) return PictureError::NotAPicture;
    if (width > std::uint64_t(Bitmap::MaxEdge) || height > std::uint64_t(Bitmap::MaxEdge) ||
        width * height > maxPixels)
        return PictureError::TooLarge;
    if (!cinfo->arith_code) {
        std::uint64_t blocks = 0, largest = 0;
        for (int i = 0; i < cinfo->num_components; ++i) {
            const std::uint64_t count = std::uint64_t(cinfo->comp_info[i].width_in_blocks) *
                                        cinfo->comp_info[i].height_in_blocks;
            blocks += count;
            largest = std::max(largest, count);
        }
        if (cinfo->progressive_mode ? largest > std::uint64_t(input->size) * 8
                                    : blocks > std::uint64_t(input->size) * 4)
            return PictureError::Truncated;
    }
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_EXT_BGRA;
        d->cmyk = false;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        d->cmyk = true;
        d->adobeInverted = cinfo->saw_Adobe_marker;
        break;
    default:
        return PictureError::UnsupportedKind;
    }
    return PictureError::None;
}

// CMYK to BGRA by multiplying the ink-free parts: red = (255 − C)(255 − K) / 255, rounded.
void CmykRowToBgra(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, bool inverted) {
    for (std::size_t x = 0; x < width; ++x, src += 4, dst += 4) {
        unsigned c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        dst[0] = std::uint8_t((y * k + 127) / 255);
        dst[1] = std::uint8_t((m * k + 127) / 255);
        dst[2] = std::uint8_t((c * k + 127) / 255);
        dst[3] = 255;
    }
}

// Decodes every row. With a picture, rows go straight into it (through rowBuffer for CMYK);
// with an alpha target instead, each decoded row's blue bytes become the target's alpha.
PictureError ReadRows(Decoder* d, Bitmap* picture, std::uint8_t* rowBuffer, Bitmap* alphaTarget) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    if (setjmp(d->errors.jump)) return FailureOf(d);
    jpeg_start_decompress(cinfo);
    const std::size_t width = cinfo->output_width;
    const unsigned height = cinfo->output_height;
    if (cinfo->output_components != 4) return PictureError::UnsupportedKind;
    if (picture && (width != std::size_t(picture->Width()) || int(height) != picture->Height()))
        return PictureError::NotAPicture;

    while (cinfo->output_scanline < height) {
        const unsigned y = cinfo->output_scanline;
        if (picture && !d->cmyk) {
            JSAMPROW rows[16];
            const unsigned count = std::min<unsigned>(16, height - y);
            for (unsigned i = 0; i < count; ++i)
                rows[i] = picture->Row(int(y + i));
            if (jpeg_read_scanlines(cinfo, rows, count) == 0) return PictureError::Truncated;
            continue;
        }
        JSAMPROW row = rowBuffer;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return PictureError::Truncated;
        if (picture) {
            CmykRowToBgra(rowBuffer, picture->Row(int(y)), width, d->adobeInverted);
            continue;
        }
        if (d->cmyk) CmykRowToBgra(rowBuffer, rowBuffer, width, d->adobeInverted);
        if (int(y) >= alphaTarget->Height()) continue;
        std::uint8_t* dst = alphaTarget->Row(int(y));
        const std::size_t overlap = std::min<std::size_t>(width, alphaTarget->Width());
        for (std::size_t x = 0; x < overlap; ++x)
            dst[4 * x + 3] = rowBuffer[4 * x];
    }
    return PictureError::None;
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    unsigned char* buffer; // malloc'ed by libjpeg's memory destination
    unsigned long size;
};

bool WriteRows(Encoder* e, const Bitmap* image, int quality, bool alphaAsGrey,
               std::uint64_t pairTag, std::uint8_t* rowBuffer) {
    jpeg_compress_struct* cinfo = &e->cinfo;
    if (setjmp(e->errors.jump)) return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &e->buffer, &e->size);
    cinfo->image_width = JDIMENSION(image->Width());
    cinfo->image_height = JDIMENSION(image->Height());
    const bool bgra = image->Format() == PixelFormat::Bgra32;
    if (alphaAsGrey) {
        cinfo->input_components = 3;
        cinfo->in_color_space = JCS_RGB;
    } else {
        cinfo->input_components = bgra ? 4 : 3;
        cinfo->in_color_space = bgra ? JCS_EXT_BGRX : JCS_EXT_BGR;
    }
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    char comment[PairTagLength + 1];
    std::snprintf(comment, sizeof comment, "%s%016llx", PairTagPrefix,
                  static_cast<unsigned long long>(pairTag));
    jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), PairTagLength);
    const int width = image->Width();
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = int(cinfo->next_scanline);
        JSAMPROW row;
        if (alphaAsGrey) {
            const std::uint8_t* src = image->Row(y);
            std::uint8_t* dst = rowBuffer;
            for (int x = 0; x < width; ++x, dst += 3) {
                // A Bgr24 picture has no alpha, which reads as 0: black.
                const std::uint8_t alpha = bgra ? src[4 * x + 3] : 0;
                dst[0] = dst[1] = dst[2] = alpha;
            }
            row = rowBuffer;
        } else {
            row = const_cast<JSAMPROW>(image->Row(y)); // only read by the library
        }
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

PictureResult Decode(const JpegInput& input, const PixelLimit& limit,
                     std::optional<std::uint64_t>* pairTag = nullptr) {
    Decoder decoder{};
    InstallErrorManager(decoder.errors);
    decoder.cinfo.err = &decoder.errors.pub;
    PictureResult result;
    std::vector<std::uint8_t> rowBuffer;
    PictureError error = ReadHeader(&decoder, &input, limit.MaxPixels);
    const std::uint64_t width = decoder.cinfo.image_width, height = decoder.cinfo.image_height;
    if (error == PictureError::None && !limit.Take(width, height, result))
        error = PictureError::TooLarge;
    if (error == PictureError::None) {
        try {
            result.Picture = Bitmap::Uninitialized(int(width), int(height), PixelFormat::Bgra32);
            if (decoder.cmyk) rowBuffer.resize(std::size_t(width) * 4);
        } catch (const std::exception&) {
            error = PictureError::TooLarge;
        }
        if (error == PictureError::None)
            error = ReadRows(&decoder, &result.Picture, rowBuffer.data(), nullptr);
    }
    if (pairTag && decoder.tagged) *pairTag = decoder.pairTag;
    jpeg_destroy_decompress(&decoder.cinfo);
    if (error == PictureError::TooLarge) return PictureResult::TooLargeFailure(width, height);
    if (error != PictureError::None) return PictureResult::Failure(error);
    return result;
}

PictureError ApplyAlpha(Bitmap& target, const JpegInput& input, std::uint64_t maxPixels,
                        std::optional<std::uint64_t> pictureTag = std::nullopt) {
    if (target.Format() != PixelFormat::Bgra32) return PictureError::UnsupportedKind;
    Decoder decoder{};
    InstallErrorManager(decoder.errors);
    decoder.cinfo.err = &decoder.errors.pub;
    std::vector<std::uint8_t> rowBuffer;
    PictureError error = ReadHeader(&decoder, &input, maxPixels);
    // A side file written with another picture is not this one's: the picture keeps the alpha
    // it was read with.
    const bool another = pictureTag && decoder.tagged && decoder.pairTag != *pictureTag;
    bool apply = error == PictureError::None && !another;
    if (apply) {
        try {
            rowBuffer.resize(std::size_t(decoder.cinfo.image_width) * 4);
        } catch (const std::exception&) {
            error = PictureError::TooLarge;
            apply = false;
        }
    }
    if (apply) {
        // Pixels the side picture does not reach stay opaque.
        for (int y = 0; y < target.Height(); ++y) {
            std::uint8_t* p = target.Row(y);
            for (int x = 0; x < target.Width(); ++x)
                p[4 * x + 3] = 255;
        }
        error = ReadRows(&decoder, nullptr, rowBuffer.data(), &target);
    }
    jpeg_destroy_decompress(&decoder.cinfo);
    return error;
}

} // namespace

PictureResult DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
    return Decode(JpegInput{data, size, nullptr}, maxPixels);
}

PictureError ApplyJpegAlpha(Bitmap& target, const std::uint8_t* data, std::size_t size,
                            std::uint64_t maxPixels) {
    return ApplyAlpha(target, JpegInput{data, size, nullptr}, maxPixels);
}

// Files are read through libjpeg's own buffered reader rather than loaded whole first.
PictureResult DecodeJpegFile(std::FILE* file, std::uint64_t size, const PixelLimit& limit,
                             std::optional<std::uint64_t>* pairTag) {
    return Decode(JpegInput{nullptr, std::size_t(size), file}, limit, pairTag);
}

PictureError ApplyJpegAlphaFile(Bitmap& target, std::FILE* file, std::uint64_t size,
                                std::uint64_t maxPixels, std::optional<std::uint64_t> pictureTag) {
    return ApplyAlpha(target, JpegInput{nullptr, std::size_t(size), file}, maxPixels, pictureTag);
}

std::uint64_t NewJpegPairTag() {
    std::random_device random;
    std::uint64_t tag = 0;
    while (tag == 0)
        tag = std::uint64_t(random()) << 32 | random();
    return tag;
}

bool EncodeJpeg(const Bitmap& image, int quality, bool alphaAsGrey, std::vector<std::uint8_t>& out,
                std::uint64_t pairTag) {
    out.clear();
    if (image.Empty()) return false;
    quality = std::clamp(quality, 1, 100);
    std::vector<std::uint8_t> rowBuffer;
    try {
        if (alphaAsGrey) rowBuffer.resize(std::size_t(image.Width()) * 3);
    } catch (const std::exception&) {
        return false;
    }
    Encoder encoder{};
    InstallErrorManager(encoder.errors);
    encoder.cinfo.err = &encoder.errors.pub;
    bool ok = WriteRows(&encoder, &image, quality, alphaAsGrey, pairTag, rowBuffer.data());
    if (ok) {
        try {
            out.assign(encoder.buffer, encoder.buffer + encoder.size);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    jpeg_destroy_compress(&encoder.cinfo);
    std::free(encoder.buffer);
    return ok;
}

} // namespace visagist
