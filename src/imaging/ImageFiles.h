// Reading and writing picture files: BMP, PNG, JPEG (with an optional grey alpha side file) and
// TGA (with an optional JPEG preview). Reading decides the kind by the file's first bytes,
// writing by the output path's extension. Routines that consult the settings (TGAView,
// JpgAlphaExtName) take the settings file's path; "" means every setting at its default.
#pragma once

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

// By the first 10 bytes (missing bytes count as 0); Unknown for a missing or unreadable file.
ImageFileType DetectImageType(const std::string& path);
ImageFileType DetectImageType(const std::uint8_t* head, std::size_t size);

// Empty Bitmap when the file gives no picture. want32: the result is Bgra32 (opaque where the
// file has no alpha); only BMP files of fewer than 32 bits come back Bgr24 otherwise.
Bitmap LoadImageFile(const std::string& path, bool want32, const std::string& iniPath = "");
// Each gives a Bgra32 picture, or an empty Bitmap when the file cannot be read or decoded.
Bitmap LoadPngFile(const std::string& path);
// The alpha comes from the side file (AlphaSideFilePath) when there is one, else 255.
Bitmap LoadJpegFile(const std::string& path, const std::string& iniPath = "");
// With TGAView = 1, a picture 512 high is cut to 360 wide and a 90 × 128 preview JPEG is written
// beside the file (its extension replaced by ".TGA.JPG").
Bitmap LoadTgaFile(const std::string& path, const std::string& iniPath = "");
// Bgra32 for 32-bit files (the fourth byte is the alpha), Bgr24 for every other depth.
Bitmap LoadBmpFile(const std::string& path);

// The writer is chosen by the extension (.BMP, .PNG, .JPG with its alpha side file at quality
// 85, .TGA), in any letter case. False when the extension is none of them or the write failed.
bool SaveImageFile(const std::string& path, const Bitmap& image, const std::string& iniPath = "");
// 24 or 32 bits as the picture's own format, uncompressed, bottom row first.
bool SaveBmpFile(const Bitmap& image, const std::string& path);
// 8 bits a sample, true colour with alpha for Bgra32, without for Bgr24, not interlaced.
bool SavePngFile(const Bitmap& image, const std::string& path);
// quality 1..100; withAlphaFile also writes the alpha as a grey JPEG to AlphaSideFilePath.
bool SaveJpegFile(const Bitmap& image, const std::string& path, bool withAlphaFile, int quality,
                  const std::string& iniPath = "");
bool SaveTgaFile(const Bitmap& image, const std::string& path);

// The file dialogs' filter text: "description|patterns|..." for the four kinds, upper case.
std::string BuildImageFilter(bool withAllEntry);
// The JPEG alpha side file: the picture's extension replaced by the setting JpgAlphaExtName
// (".Alpha.jpg" by default, and whenever the setting would name the picture itself).
std::string AlphaSideFilePath(const std::string& path, const std::string& iniPath = "");

// ---- Codecs over bytes in memory, for the file routines above and the fuzz targets. ----
// maxPixels lets a caller refuse pictures larger than it is prepared to hold; pictures beyond
// MaxEdge × MaxEdge are always refused.
inline constexpr std::uint64_t DefaultMaxPixels = std::uint64_t(Bitmap::MaxEdge) * Bitmap::MaxEdge;

Bitmap DecodeBmp(const std::uint8_t* data, std::size_t size,
                 std::uint64_t maxPixels = DefaultMaxPixels);
Bitmap DecodePng(const std::uint8_t* data, std::size_t size,
                 std::uint64_t maxPixels = DefaultMaxPixels);
// Bgra32 with alpha 255.
Bitmap DecodeJpeg(const std::uint8_t* data, std::size_t size,
                  std::uint64_t maxPixels = DefaultMaxPixels);
// Sets the alpha of target (Bgra32) to the blue bytes of the JPEG picture in the bytes; pixels
// beyond the side picture's edges become opaque. False when the bytes do not decode.
bool ApplyJpegAlpha(Bitmap& target, const std::uint8_t* data, std::size_t size,
                    std::uint64_t maxPixels = DefaultMaxPixels);

bool EncodeBmp(const Bitmap& image, std::vector<std::uint8_t>& out);
bool EncodePng(const Bitmap& image, std::vector<std::uint8_t>& out);
// alphaAsGrey: encodes the picture's alpha as a grey picture (black for Bgr24) instead of its
// colours.
bool EncodeJpeg(const Bitmap& image, int quality, bool alphaAsGrey, std::vector<std::uint8_t>& out);

} // namespace visagist
