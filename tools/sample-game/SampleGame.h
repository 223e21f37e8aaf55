#pragma once

// Writes a complete demo game folder from the game's file layouts: the portrait container, the
// enable table, the executable with its version record and, on request, the editor's data.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace visagist::sample {

struct SampleGameOptions {
    std::string gameDir;
    int entries = 120;
    int blankEvery = 10;      // entry e is blank when e % blankEvery == blankEvery - 1; 0 = none
    int language = 2052;      // 2052, 1028 or 1041
    std::string documentsDir; // empty = no edit data
    std::uint32_t seed = 1;
};

struct SampleGameResult {
    int blankEntries = 0;
    std::uint64_t containerSize = 0;
    std::string editDataPath; // empty when none was written
};

// A file could not be written; what() names the file and the reason.
class WriteFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The size of the extra block after the four image sets, which is not an image set.
inline constexpr std::size_t kForeignBlockSize = 4096;

// Throws WriteFailure when a file cannot be written and std::length_error when the container
// would not fit its 32-bit positions.
SampleGameResult WriteSampleGame(const SampleGameOptions& options);

} // namespace visagist::sample
