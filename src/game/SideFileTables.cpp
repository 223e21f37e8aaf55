/*
 * Loads side tables into memory in the constructors and answers lookups from those bytes, so
 * entries inside the held range need no further file access. A constructor that cannot open its
 * file leaves present_ false, and lookups then give no value or the caller's default. Positions
 * past the loaded bytes count as zero, and nothing is reloaded after construction.
 */
#include "game/SideFileTables.h"

#include "common/FileHandle.h"
#include "common/FileUtil.h"
#include "game/Container.h"
#include "game/OwnerNames.h"

#include <algorithm>
#include <sys/stat.h>

namespace visagist {

namespace {

constexpr int HeldEntries = 65536;

} // namespace

FlagTable::FlagTable(FlagKind kind, const std::string& folder) : kind_(kind), folder_(folder) {
    // The file in any letter case; only a regular file is opened (a pipe in its place would hold
    // the open), and only the bytes it holds are asked for.
    std::string path = FlagTablePath(kind, folder);
    struct stat st;
    bool found = ::stat(path.c_str(), &st) == 0;
    if (!found) {
        path = ResolveCaseInsensitive(path);
        found = ::stat(path.c_str(), &st) == 0;
    }
    if (!found || !S_ISREG(st.st_mode)) return;
    FileHandle file = OpenGameFile(path, ModeRead);
    if (!file.IsOpen()) return;
    present_ = true;
    // The clamp turns a file that ends before the flags start, whose difference is negative, into
    // an empty table, and caps a longer one at 65536 / 8 = 8192 bytes.
    bytes_.resize(std::size_t(
        std::clamp<std::int64_t>(st.st_size - FlagTableOffset(kind), 0, HeldEntries / 8)));
    bytes_.resize(file.ReadUpTo(FlagTableOffset(kind), bytes_.data(), bytes_.size()));
}

std::optional<bool> FlagTable::Flag(int entry) const {
    if (entry < 0 || !present_) return std::nullopt;
    if (entry >= HeldEntries) return ReadFlag(kind_, folder_, entry);
    const std::size_t at = std::size_t(entry) / 8;
    const std::uint8_t byte = at < bytes_.size() ? bytes_[at] : 0;
    // The highest bit of a byte belongs to its first entry: entry 10 lies in byte 1 and is shifted
    // down by 7 - 2 = 5.
    return ((byte >> (7 - entry % 8)) & 1) != 0;
}

OwnerNameTable::OwnerNameTable(const std::string& programDir) {
    FileHandle file = OpenGameFile(DataBinPath(programDir), ModeRead);
    if (!file.IsOpen()) return;
    present_ = true;
    bytes_.resize(std::size_t(NamedEntryCount) * OwnerNameRecordSize);
    bytes_.resize(file.ReadUpTo(0, bytes_.data(), bytes_.size()));
}

std::string OwnerNameTable::Name(int entry, const std::string& defaultName) const {
    if (entry < 0 || entry >= NamedEntryCount || !present_) return defaultName;
    std::uint8_t record[OwnerNameRecordSize] = {}; // a short file leaves the rest zero
    const std::size_t at = std::size_t(entry) * OwnerNameRecordSize;
    if (at < bytes_.size())
        std::copy_n(bytes_.begin() + std::ptrdiff_t(at),
                    std::min<std::size_t>(OwnerNameRecordSize, bytes_.size() - at), record);
    return OwnerNameFromRecord(record, defaultName);
}

} // namespace visagist
