/*
 * Appends a journal to one buffer, header first and then one record per range in the spec's order.
 * Checksums are taken over bytes already appended, so the order of the calls is the format.
 */
#include "support/JournalWriter.h"

#include <sys/stat.h>

namespace visagist::fixtures {
namespace {

std::uint32_t Adler32(const Bytes& bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

} // namespace

Bytes BuildJournal(const JournalSpec& spec) {
    Bytes out;
    PutText(out, "VSGJRNL2");
    PutU32(out, std::uint32_t(spec.ranges.size()));
    PutU32(out, spec.tableExisted ? 1 : 0);
    PutU64(out, spec.containerLength);
    PutU64(out, spec.containerLengthAfter);
    PutU64(out, spec.containerInode);
    PutU64(out, spec.tableInode);
    PutU64(out, spec.tableLength);
    // 8 + 2 × 4 + 5 × 8 = 56 bytes precede this checksum; a field added above must change the
    // count.
    PutU32(out, Crc32(out.data(), 56));
    PutU32(out, 0);
    for (const JournalRange& range : spec.ranges) {
        const std::size_t head = out.size();
        PutU8(out, range.target);
        PutZeros(out, 3);
        PutU32(out, std::uint32_t(range.oldBytes.size()));
        PutU64(out, range.position);
        const std::uint64_t digest =
            (std::uint64_t(Crc32(range.newBytes.data(), range.newBytes.size())) << 32) |
            Adler32(range.newBytes);
        PutU64(out, digest);
        out.insert(out.end(), range.oldBytes.begin(), range.oldBytes.end());
        // The record's start is kept as an offset, not a pointer, because the appends may
        // reallocate the buffer.
        PutU32(out, Crc32(out.data() + head, out.size() - head));
    }
    return out;
}

std::uint64_t InodeOfFile(const std::string& path) {
    struct stat st {};
    // A failed stat gives 0.
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

} // namespace visagist::fixtures
