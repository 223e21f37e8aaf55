// Every entry's image as the container's tables point to it, read from the bytes by the format's
// tables alone (nothing here depends on src/game): what a change must give back, whatever
// abandoned bytes the file keeps.
#pragma once

#include "support/ByteBuffer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace visagist::fixtures {

struct EntryImage {
    std::uint16_t shownWidth = 0, shownHeight = 0; // the info row's visible size
    Bytes bytes;                                   // header and pixels
    bool operator==(const EntryImage&) const = default;
};
using ContainerImages = std::vector<std::vector<EntryImage>>; // [set][entry]

// File header "LINK", block count at 4, block rows (position, size) from 16; a set: "LINK",
// entries at 4, item table at 8 and info table at 16 (both from the set's start); an item row is
// (position from the set's start, size), an info row (0, width, height, 0).
inline ContainerImages ReadContainerImages(const Bytes& file) {
    auto need = [&](std::size_t end) {
        if (end > file.size()) throw std::runtime_error("the container ends early");
    };
    need(16);
    if (std::memcmp(file.data(), "LINK", 4) != 0) throw std::runtime_error("no LINK");
    ContainerImages sets;
    const std::uint32_t blocks = GetU32(file, 4);
    for (std::uint32_t block = 0; block < blocks; ++block) {
        need(16 + 8 * std::size_t(block) + 8);
        const std::size_t set = GetU32(file, 16 + 8 * std::size_t(block));
        need(set + 20);
        if (std::memcmp(file.data() + set, "LINK", 4) != 0) continue;
        const std::uint32_t entries = GetU32(file, set + 4);
        const std::size_t items = set + GetU32(file, set + 8), infos = set + GetU32(file, set + 16);
        std::vector<EntryImage> images(entries);
        for (std::uint32_t e = 0; e < entries; ++e) {
            need(items + 8 * std::size_t(e) + 8);
            need(infos + 12 * std::size_t(e) + 12);
            const std::size_t at = set + GetU32(file, items + 8 * std::size_t(e));
            const std::size_t size = GetU32(file, items + 8 * std::size_t(e) + 4);
            need(at + size);
            images[e].shownWidth = GetU16(file, infos + 12 * std::size_t(e) + 4);
            images[e].shownHeight = GetU16(file, infos + 12 * std::size_t(e) + 6);
            images[e].bytes.assign(file.begin() + std::ptrdiff_t(at),
                                   file.begin() + std::ptrdiff_t(at + size));
        }
        sets.push_back(std::move(images));
    }
    return sets;
}

} // namespace visagist::fixtures
