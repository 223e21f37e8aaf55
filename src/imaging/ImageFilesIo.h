// Opening and reading picture files for the readers, with the reason when it fails.
#pragma once

#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace visagist {

// Opens a regular file for buffered reading; on failure file is nullptr and the reason is
// returned (NotFound, Unreadable, or NotAPicture for a folder or a device).
PictureError OpenPictureFile(const std::string& path, std::FILE*& file, std::uint64_t& size);

// The whole file, for the readers that decode from memory.
PictureError ReadPictureBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// Readers that stream from an open file of the given size instead of holding all its bytes.
// pairTag, when given, gets the picture's pair tag if its file names one.
PictureResult DecodeJpegFile(std::FILE* file, std::uint64_t size, const PixelLimit& limit,
                             std::optional<std::uint64_t>* pairTag = nullptr);
// A side file naming a pair tag other than pictureTag (when the picture names one) was written
// with another picture: it is left alone and target keeps its alpha.
PictureError ApplyJpegAlphaFile(Bitmap& target, std::FILE* file, std::uint64_t size,
                                std::uint64_t maxPixels,
                                std::optional<std::uint64_t> pictureTag = std::nullopt);
PictureResult DecodePngFile(std::FILE* file, std::uint64_t size, const PixelLimit& limit);

// Writes the bytes to path through a temporary file beside it, synced and renamed into place,
// so that a failed write leaves any earlier file of that name untouched.
bool WritePictureFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace visagist
