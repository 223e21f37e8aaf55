// Paths as the game's Windows names give them: separators and letter case.
#pragma once

#include "common/FileIo.h"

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

} // namespace visagist
