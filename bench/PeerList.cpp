#include "PeerList.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool ReadAll(int fd, void* data, std::size_t n, std::int64_t pos) {
    return fd >= 0 && ::pread(fd, data, n, pos) == ssize_t(n);
}

// The owner name of data.bin (four UTF-16 units) in UTF-8, or the entry number.
std::string Name(const std::vector<std::uint8_t>& names, int entry) {
    std::string name;
    for (int unit = 0; entry < 2000 && unit < 4; ++unit) {
        const unsigned c = names[8 * entry + 2 * unit] | names[8 * entry + 2 * unit + 1] << 8;
        if (c == 0) break;
        if (c < 0x80) {
            name += char(c);
        } else if (c < 0x800) {
            name += char(0xC0 | c >> 6);
            name += char(0x80 | (c & 0x3F));
        } else {
            name += char(0xE0 | c >> 12);
            name += char(0x80 | (c >> 6 & 0x3F));
            name += char(0x80 | (c & 0x3F));
        }
    }
    return name.empty() ? std::to_string(entry) : name;
}

// One image set's item table, read once.
struct ImageSet {
    std::int64_t base = 0;
    std::uint32_t entries = 0;
    std::vector<std::uint8_t> items; // 8 bytes per entry: position relative to the set, size

    std::int64_t Size(int entry) const {
        return std::uint32_t(entry) < entries ? U32(&items[8 * entry + 4]) : -1;
    }
    std::int64_t Position(int entry) const { return base + U32(&items[8 * entry]); }
};

} // namespace

std::size_t PeerList(const std::string& gameDir, const std::string& programDir, bool withIcons,
                     const std::function<void(const PeerRow&)>& take) {
    const int fd = ::open((gameDir + "resfiles_01.bin").c_str(), O_RDONLY | O_CLOEXEC);
    std::uint8_t head[16];
    if (!ReadAll(fd, head, sizeof head, 0)) return 0;
    const std::uint32_t blockCount = std::min<std::uint32_t>(U32(head + 4), 4);
    std::vector<std::uint8_t> blocks(8 * std::size_t(blockCount));
    if (!ReadAll(fd, blocks.data(), blocks.size(), 16)) return 0;
    std::vector<ImageSet> sets(blockCount);
    for (std::uint32_t slot = 0; slot < blockCount; ++slot) {
        ImageSet& set = sets[slot];
        set.base = U32(&blocks[8 * slot]);
        std::uint8_t setHead[32];
        if (!ReadAll(fd, setHead, sizeof setHead, set.base)) return 0;
        set.entries = U32(setHead + 4);
        set.items.resize(8 * std::size_t(set.entries));
        if (!ReadAll(fd, set.items.data(), set.items.size(), set.base + U32(setHead + 8))) return 0;
    }

    std::vector<std::uint8_t> names(16250), enable(262);
    const int namesFd = ::open((programDir + "data.bin").c_str(), O_RDONLY | O_CLOEXEC);
    const bool haveNames = ReadAll(namesFd, names.data(), names.size(), 0);
    const int enableFd = ::open((gameDir + "Data/KAODATA.S12").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t enableBytes = enableFd >= 0 ? ::pread(enableFd, enable.data(), 262, 0) : -1;

    std::vector<std::uint8_t> micro(44 + 32 * 32 * 4);
    std::size_t listed = 0;
    const int count = sets.empty() ? 0 : int(sets[0].entries);
    PeerRow row;
    for (int entry = 0; entry < count; ++entry) {
        if (sets[0].Size(entry) <= 48) continue;
        row.Icon = nullptr;
        if (withIcons && sets.size() > 1 && sets[1].Size(entry) > 48) {
            if (!ReadAll(fd, micro.data(), micro.size(), sets[1].Position(entry))) return 0;
            row.Icon = micro.data() + 44;
        }
        const std::size_t byte = 12 + std::size_t(entry) / 8;
        // Flags are stored highest bit first.
        row.Entry = entry;
        row.Name = Name(names, entry);
        row.Enabled = enableBytes > ssize_t(byte) ? (enable[byte] >> (7 - entry % 8)) & 1 : -1;
        row.BuiltIn =
            haveNames && entry < 2000 ? (names[16000 + entry / 8] >> (7 - entry % 8)) & 1 : -1;
        for (std::size_t slot = 0; slot < 4; ++slot)
            row.Sizes[slot] = slot < sets.size() ? sets[slot].Size(entry) : -1;
        take(row);
        ++listed;
    }
    ::close(fd);
    if (namesFd >= 0) ::close(namesFd);
    if (enableFd >= 0) ::close(enableFd);
    return listed;
}

void PrintPeerRow(const PeerRow& row, std::FILE* out) {
    std::fprintf(out, "%d\t%s\t%d\t%d", row.Entry, row.Name.c_str(), row.Enabled, row.BuiltIn);
    for (long long size : row.Sizes)
        std::fprintf(out, "\t%lld", size);
    std::fputc('\n', out);
}

} // namespace bench
