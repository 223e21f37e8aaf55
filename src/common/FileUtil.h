// Paths as the game's Windows names give them: separators and letter case.
#pragma once

#include "common/FileIo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace visagist {

// Windows-style separators of stored values become '/'.
std::string ToNativeSeparators(std::string path);

// The path as it exists on disk, each component matched without regard to letter case when the
// exact name is missing (the game's files come from Windows). When no match exists, the path is
// returned with the components that were found resolved and the rest as given.
std::string ResolveCaseInsensitive(const std::string& path);

bool FileExists(const std::string& path);      // a regular file, after case-insensitive lookup
bool DirectoryExists(const std::string& path); // a folder, after case-insensitive lookup
// The size of the regular file at the path (links followed, the name matched without regard to
// letter case); nullopt when there is none.
std::optional<std::int64_t> FileSize(const std::string& path);

} // namespace visagist
