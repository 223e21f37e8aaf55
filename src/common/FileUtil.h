// Small file helpers shared by every layer.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace visagist {

// Raised by writes that the caller cannot go on without (the settings file).
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Windows-style separators of stored values become '/'.
std::string ToNativeSeparators(std::string path);

// The path as it exists on disk, each component matched without regard to letter case when the
// exact name is missing (the game's files come from Windows). When no match exists, the path is
// returned with the components that were found resolved and the rest as given.
std::string ResolveCaseInsensitive(const std::string& path);

bool FileExists(const std::string& path);      // a regular file, after case-insensitive lookup
bool DirectoryExists(const std::string& path); // a folder, after case-insensitive lookup

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes = 1ull << 30);

// Writes the bytes to a temporary file in the same folder, flushes it with fsync and renames it
// over the path, so that a crash leaves either the old file or the new one. Returns an empty
// string on success, or the reason of the failure (the old file is then unchanged).
std::string ReplaceFileAtomically(const std::string& path, const void* data, std::size_t size);

// The folder part of a path, ending with '/' ("" for a bare name).
std::string FolderOf(const std::string& path);

} // namespace visagist
