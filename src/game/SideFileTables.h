// The side files read once for a routine that asks about many entries: a flag table (the
// built-in flags of the program's data.bin or the enable flags of the game's enable table) and
// the owner names of data.bin. Each gives what the per-entry routine gives.
#pragma once

#include "game/OwnerNames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace visagist {

class FlagTable {
public:
    // folder: the program's folder for the built-in flags, the game folder for the enable flags.
    FlagTable(FlagKind kind, const std::string& folder);

    // Nothing when the file is missing or cannot be opened (or the entry is negative), else the
    // flag; a byte past the end of the file reads as 0. Entries past the first 65536 are read
    // from the file.
    std::optional<bool> Flag(int entry) const;

private:
    FlagKind kind_;
    std::string folder_;
    bool present_ = false;
    std::vector<std::uint8_t> bytes_; // from the first flag byte, as far as the file holds them
};

// The owner names of data.bin, as ReadOwnerName gives them.
class OwnerNameTable {
public:
    explicit OwnerNameTable(const std::string& programDir);

    std::string Name(int entry, const std::string& defaultName) const;

private:
    bool present_ = false;
    std::vector<std::uint8_t> bytes_; // the name records, as far as the file holds them
};

} // namespace visagist
