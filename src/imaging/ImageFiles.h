// Reading and writing picture files: BMP, PNG, JPEG (with an optional grey alpha side file) and
// TGA (with an optional JPEG preview). Reading decides the kind by the file's first bytes,
// writing by the output path's extension. Routines that consult the settings (TGAView,
// JpgAlphaExtName) take the settings file's path; "" means every setting at its default.
#pragma once

#include "imaging/Bitmap.h"

#include <array>
#include <string>

namespace visagist {

enum class ImageFileType { Unknown = -1, Bmp = 1, Png = 2, Jpeg = 3, Tga = 4 };

// Index 0 to 3: BMP, PNG, JPEG, TGA.
extern const std::array<const char*, 4> ImageKindCaptions;
extern const std::array<const char*, 4> ImageKindExtensions;

ImageFileType DetectImageType(const std::string& path);

// Empty Bitmap when the file gives no picture. want32: the result is Bgra32 (opaque where the
// file has no alpha).
Bitmap LoadImageFile(const std::string& path, bool want32, const std::string& iniPath = "");
Bitmap LoadPngFile(const std::string& path);
Bitmap LoadJpegFile(const std::string& path, const std::string& iniPath = "");
Bitmap LoadTgaFile(const std::string& path, const std::string& iniPath = "");
Bitmap LoadBmpFile(const std::string& path);

bool SaveImageFile(const std::string& path, const Bitmap& image,
                   const std::string& iniPath = "");
bool SaveBmpFile(const Bitmap& image, const std::string& path);
bool SavePngFile(const Bitmap& image, const std::string& path);
bool SaveJpegFile(const Bitmap& image, const std::string& path, bool withAlphaFile, int quality,
                  const std::string& iniPath = "");
bool SaveTgaFile(const Bitmap& image, const std::string& path);

std::string BuildImageFilter(bool withAllEntry);
std::string AlphaSideFilePath(const std::string& path, const std::string& iniPath = "");

} // namespace visagist
