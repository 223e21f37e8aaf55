// Reading and writing picture files: BMP, PNG, JPEG (with an optional grey alpha side file) and
// TGA (with an optional JPEG preview). Reading decides the kind by the file's first bytes,
// writing by the output path's extension. Nothing here reads the settings: callers hand in the
// choices that come from them as PictureOptions.
#pragma once

#include "common/PixelBudget.h"
#include "imaging/Bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

enum class ImageFileType { Unknown = -1, Bmp = 1, Png = 2, Jpeg = 3, Tga = 4 };

// Index 0 to 3: BMP, PNG, JPEG, TGA.
extern const std::array<const char*, 4> ImageKindCaptions;
extern const std::array<const char*, 4> ImageKindExtensions;

// The largest picture any reader accepts unless its caller says otherwise: 64 megapixels
// (8192 × 8192), checked before any pixel memory is allocated.
inline constexpr std::uint64_t DefaultMaxPixels = std::uint64_t(64) << 20;
inline constexpr const char* DefaultAlphaExtension = ".Alpha.jpg";

// What the callers decide, usually from their settings.
struct PictureOptions {
    std::uint64_t MaxPixels = DefaultMaxPixels;         // width × height beyond this is refused
    std::string AlphaExtension = DefaultAlphaExtension; // names a JPEG's alpha side file
    // Reading a TGA 512 high cuts it to 360 wide and writes a 90 × 128 preview JPEG beside it.
    // Off, reading never writes a file.
    bool TgaPreview = false;
    // Shared by decodes running at once: each takes its picture's pixels from it before
    // allocating them and waits while the others hold too much. Not given: MaxPixels per picture.
    PixelBudget* SharedBudget = nullptr;
};

// Why a file gave no picture.
enum class PictureError {
    None,
    NotFound,        // no such file
    Unreadable,      // exists but cannot be read (permissions, a read error)
    NotAPicture,     // of no known kind, or its data is damaged
    UnsupportedKind, // a kind or a variant of a kind this program does not read
    Truncated,       // ends before its picture is complete
    TooLarge,        // its stated size is beyond the pixel budget (Width, Height say it)
};

struct [[nodiscard]] PictureResult {
    Bitmap Picture;
    PictureError Error = PictureError::None;
    std::string Reason;      // the codec's own words where it has them, else empty
    std::uint64_t Width = 0; // the stated size, set for TooLarge
    std::uint64_t Height = 0;
    // The picture's pixels as taken from PictureOptions::SharedBudget: the holder releases them
    // once the picture is gone (or cut down to a size that no longer counts).
    PixelReservation Pixels;

    bool Ok() const { return Error == PictureError::None; }
    static PictureResult Failure(PictureError error, std::string reason = {}) {
        PictureResult result;
        result.Error = error;
        result.Reason = std::move(reason);
        return result;
    }
    static PictureResult TooLargeFailure(std::uint64_t width, std::uint64_t height) {
        PictureResult result = Failure(PictureError::TooLarge);
        result.Width = width;
        result.Height = height;
        return result;
    }
};

// What a decode may allocate: pictures whose width × height exceeds MaxPixels are refused
// before any pixel memory is allocated; with a shared budget, the pixels are taken from it first.
struct PixelLimit {
    PixelLimit(std::uint64_t maxPixels = DefaultMaxPixels, PixelBudget* shared = nullptr)
        : MaxPixels(maxPixels), Shared(shared) {}
    std::uint64_t MaxPixels;
    PixelBudget* Shared;
    // Takes a picture's pixels from the shared budget into result.Pixels, waiting for them; false
    // when they can never be had. Without a shared budget there is nothing to take.
    bool Take(std::uint64_t width, std::uint64_t height, PictureResult& result) const;
};

// By the first 10 bytes (missing bytes count as 0); Unknown for a missing or unreadable file.
ImageFileType DetectImageType(const std::string& path);
ImageFileType DetectImageType(const std::uint8_t* head, std::size_t size);

// The pixel format a picture is read into: Bgra32 always (opaque where the file has no alpha),
// or as stored, where only BMP files of fewer than 32 bits come back Bgr24.
enum class ReadFormat { AsStored, Bgra32 };
PictureResult LoadImageFile(const std::string& path, ReadFormat format,
                            const PictureOptions& options = {});
// Each gives a Bgra32 picture.
PictureResult LoadPngFile(const std::string& path, const PictureOptions& options = {});
// The alpha comes from the side file (AlphaSideFilePath) when there is one, else 255; a side
// file that does not decode spoils the picture.
PictureResult LoadJpegFile(const std::string& path, const PictureOptions& options = {});
PictureResult LoadTgaFile(const std::string& path, const PictureOptions& options = {});
// Bgra32 for 32-bit files (the fourth byte is the alpha), Bgr24 for every other depth.
PictureResult LoadBmpFile(const std::string& path, const PictureOptions& options = {});

// The writer is chosen by the extension (.BMP, .PNG, .JPG with its alpha side file at quality
// 85, .TGA), in any letter case. False when the extension is none of them or the write failed;
// a failed write leaves every earlier file of the names it writes unchanged.
[[nodiscard]] bool SaveImageFile(const std::string& path, const Bitmap& image,
                                 const PictureOptions& options = {});
// 24 or 32 bits as the picture's own format, uncompressed, bottom row first.
[[nodiscard]] bool SaveBmpFile(const Bitmap& image, const std::string& path);
// 8 bits a sample, true colour with alpha for Bgra32, without for Bgr24, not interlaced.
[[nodiscard]] bool SavePngFile(const Bitmap& image, const std::string& path);
// quality 1..100; withAlphaFile also writes the alpha as a grey JPEG to AlphaSideFilePath. The
// picture and its side file are one unit: both are replaced, or neither is.
[[nodiscard]] bool SaveJpegFile(const Bitmap& image, const std::string& path, bool withAlphaFile,
                                int quality, const PictureOptions& options = {});
[[nodiscard]] bool SaveTgaFile(const Bitmap& image, const std::string& path);

// The JPEG alpha side file: the picture's extension replaced by options.AlphaExtension.
// ".Alpha.jpg" is used instead whenever the extension would name the picture itself or a file
// outside the picture's folder (a path separator or "..").
std::string AlphaSideFilePath(const std::string& path, const PictureOptions& options = {});

// ---- Codecs over bytes in memory, for the file routines above and the fuzz targets. ----
// maxPixels, limit: pictures whose width × height exceeds it are refused before any pixel memory
// is allocated; pictures beyond MaxEdge × MaxEdge are always refused.
PictureResult DecodeBmp(const std::uint8_t* data, std::size_t size, const PixelLimit& limit = {});
PictureResult DecodePng(const std::uint8_t* data, std::size_t size,
                        std::uint64_t maxPixels = DefaultMaxPixels);
// Bgra32 with alpha 255.
PictureResult DecodeJpeg(const std::uint8_t* data, std::size_t size,
                         std::uint64_t maxPixels = DefaultMaxPixels);
// True-colour TGA of 24 (Bgr24) or 32 bits (Bgra32), uncompressed or run-length encoded. A file
// of image type 0 gives an empty picture without error. Refusals carry the texts below.
PictureResult DecodeTga(const std::uint8_t* data, std::size_t size, const PixelLimit& limit = {});
// Sets the alpha of target (Bgra32) to the blue bytes of the JPEG picture in the bytes; pixels
// beyond the side picture's edges become opaque. On failure target may be partly changed.
PictureError ApplyJpegAlpha(Bitmap& target, const std::uint8_t* data, std::size_t size,
                            std::uint64_t maxPixels = DefaultMaxPixels);

inline constexpr const char* TgaColorMappedMessage = "ColorMapped TGA unsupported";
inline constexpr const char* TgaImageTypeMessage = "Unsupported TGA ImageType";
inline constexpr const char* TgaBitmapFormatMessage = "Unsupported Bitmap format";
inline constexpr const char* TgaTruncatedMessage = "Truncated TGA data";

[[nodiscard]] bool EncodeBmp(const Bitmap& image, std::vector<std::uint8_t>& out);
[[nodiscard]] bool EncodePng(const Bitmap& image, std::vector<std::uint8_t>& out);
// alphaAsGrey: encodes the picture's alpha as a grey picture (black for Bgr24) instead of its
// colours. pairTag goes into a comment: a picture and its alpha side file written together carry
// the same tag (NewJpegPairTag), a picture written alone 0, and the reader applies no side file
// that names another tag than its picture: after a save stopped between putting the two files
// in place, an old picture is not read with the new picture's alpha.
[[nodiscard]] bool EncodeJpeg(const Bitmap& image, int quality, bool alphaAsGrey,
                              std::vector<std::uint8_t>& out, std::uint64_t pairTag = 0);
std::uint64_t NewJpegPairTag(); // random, never 0
// An uncompressed TGA, bottom row first, descriptor 0.
[[nodiscard]] bool EncodeTga(const Bitmap& image, std::vector<std::uint8_t>& out);

} // namespace visagist
