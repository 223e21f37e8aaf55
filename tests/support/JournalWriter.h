// Rollback journals written byte by byte from the journal's layout, for tests that plant one
// (a hostile journal, one of another file) without going through the code that writes them.
#pragma once

#include "support/ByteBuffer.h"

#include <cstdint>
#include <vector>

namespace visagist::fixtures {

// One saved range: the target (0 container, 1 enable table), where it lies, the bytes it held
// before the change and the bytes the change writes there (of the same length).
struct JournalRange {
    std::uint8_t target = 0;
    std::uint64_t position = 0;
    Bytes oldBytes, newBytes;
};

struct JournalSpec {
    bool tableExisted = true;
    std::uint64_t containerLength = 0, containerLengthAfter = 0, tableLength = 0;
    std::uint64_t containerInode = 0, tableInode = 0;
    std::vector<JournalRange> ranges;
};

// Header of 64 bytes ("VSGJRNL2", count, flags, the lengths and inodes, CRC-32 of bytes 0–55),
// then per range a 24-byte head (target, length, position, digest of the new bytes: CRC-32 in
// the high half, Adler-32 in the low), the old bytes and a CRC-32 of head and old bytes.
Bytes BuildJournal(const JournalSpec& spec);

// The inode of a file, as the journal names the files it was written for.
std::uint64_t InodeOfFile(const std::string& path);

} // namespace visagist::fixtures
