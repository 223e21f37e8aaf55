// Whole-file reads and writes shared by the picture readers and writers.
#pragma once

#include "imaging/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace visagist {

// The file's bytes; false when it is missing, not a regular file or unreadable.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// Writes the bytes to a temporary file beside the path and renames it into place, so a failed
// write leaves any earlier file of that name untouched and no half-written file behind.
bool WriteFileBytes(const std::string& path, const void* data, std::size_t size);

// Opens a regular file for buffered reading; nullptr when it is missing or not a regular file.
std::FILE* OpenFileForReading(const std::string& path, std::uint64_t& size);

// Readers that stream from the file instead of holding all of its bytes.
Bitmap DecodeJpegFile(const std::string& path);
bool ApplyJpegAlphaFile(Bitmap& target, const std::string& path);
Bitmap DecodePngFile(const std::string& path);

} // namespace visagist
