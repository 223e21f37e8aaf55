// Whole-file reads and writes shared by the picture readers and writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

// The file's bytes; false when it is missing, not a regular file or unreadable.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// Writes the bytes to a temporary file beside the path and renames it into place, so a failed
// write leaves any earlier file of that name untouched and no half-written file behind.
bool WriteFileBytes(const std::string& path, const void* data, std::size_t size);

} // namespace visagist
