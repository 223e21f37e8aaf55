// The peer of the list benchmarks: the reads the entry list needs, each done once with pread, and
// the rows they give, without the program's code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace bench {

struct PeerRow {
    int Entry = 0;
    std::string Name;                   // data.bin's owner name in UTF-8, or the entry number
    int Enabled = -1;                   // the enable flag; -1 without the enable table
    int BuiltIn = -1;                   // the built-in flag; -1 without data.bin
    std::array<long long, 4> Sizes{};   // the item rows' sizes of the four sets
    const std::uint8_t* Icon = nullptr; // withIcons: the micro head's 32 × 32 BGRA pixels
};

// The file header and block table, every set's header and item table, data.bin and the enable
// table whole; then, withIcons, for every listed entry (small head larger than the 48-byte blank)
// its micro head's texture header and pixels in one read. Each listed entry's row is handed to
// take in list order. Returns the number of listed entries (0 when the container is unreadable).
std::size_t PeerList(const std::string& gameDir, const std::string& programDir, bool withIcons,
                     const std::function<void(const PeerRow&)>& take);

// Each row as a line of `visagist-cli list`: entry, name, enable flag, built-in flag, the four
// sizes.
void PrintPeerRow(const PeerRow& row, std::FILE* out);

} // namespace bench
