#include "game/VersionInfo.h"

#include "common/ByteOrder.h"
#include "common/FileHandle.h"
#include "common/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace visagist {
namespace {

// Executable bytes, read at explicit positions; every read lies wholly inside the source or
// fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const = 0;

    bool Covers(std::uint64_t offset, std::uint64_t count) const {
        return offset <= Size() && count <= Size() - offset;
    }
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override {
        if (!Covers(offset, count)) return false;
        if (count > 0) std::memcpy(out, data_ + offset, count);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Reads the file in whole pages, each page once: the headers, the resource tree and the record
// lie on a few pages, and a read of each small field would cost a system call.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override {
        if (!Covers(offset, count)) return false;
        auto* to = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            const std::vector<std::uint8_t>* page = Page(offset / PageSize);
            const std::size_t at = std::size_t(offset % PageSize);
            if (!page || at >= page->size()) return false;
            const std::size_t n = std::min(count, page->size() - at);
            std::memcpy(to, page->data() + at, n);
            to += n;
            offset += n;
            count -= n;
        }
        return true;
    }

private:
    static constexpr std::uint64_t PageSize = 4096;
    static constexpr std::size_t PagesKept = 16;

    const std::vector<std::uint8_t>* Page(std::uint64_t index) const {
        for (const auto& [kept, bytes] : pages_)
            if (kept == index) return &bytes;
        if (pages_.size() == PagesKept) pages_.erase(pages_.begin());
        std::vector<std::uint8_t> bytes(
            std::size_t(std::min(PageSize, size_ - std::min(size_, index * PageSize))));
        if (!PreadAll(fd_, bytes.data(), bytes.size(), std::int64_t(index * PageSize)))
            return nullptr;
        pages_.emplace_back(index, std::move(bytes));
        return &pages_.back().second;
    }

    int fd_;
    std::uint64_t size_;
    mutable std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> pages_;
};

struct Section {
    std::uint32_t rva;
    std::uint64_t fileOffset;
    std::uint64_t span; // raw bytes present in the file
};

// Maps RVAs of the image to file positions through the section table.
class PeImage {
public:
    explicit PeImage(const ByteSource& source) : source_(source) {}

    // Reads the headers; false when the bytes are no PE executable.
    bool Open(std::uint32_t& resourceRva) {
        std::uint8_t dos[64];
        if (!source_.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
        const std::uint64_t peOffset = LoadLE32(dos + 0x3C);
        std::uint8_t header[24]; // signature and COFF header
        if (!source_.ReadAt(peOffset, header, sizeof header) ||
            std::memcmp(header, "PE\0\0", 4) != 0)
            return false;
        const std::uint16_t sectionCount = LoadLE16(header + 6);
        const std::uint16_t optionalSize = LoadLE16(header + 20);
        const std::uint64_t optionalOffset = peOffset + sizeof header;

        std::vector<std::uint8_t> optional(optionalSize);
        if (optionalSize < 2 || !source_.ReadAt(optionalOffset, optional.data(), optionalSize))
            return false;
        std::size_t countOffset;
        const std::uint16_t magic = LoadLE16(optional.data());
        if (magic == 0x10B)
            countOffset = 92;
        else if (magic == 0x20B)
            countOffset = 108;
        else
            return false;
        constexpr std::size_t ResourceDirectory = 2;
        const std::size_t resourceEntry = countOffset + 4 + 8 * ResourceDirectory;
        if (resourceEntry + 8 > optional.size() ||
            LoadLE32(optional.data() + countOffset) <= ResourceDirectory)
            return false;
        resourceRva = LoadLE32(optional.data() + resourceEntry);
        const std::uint32_t resourceSize = LoadLE32(optional.data() + resourceEntry + 4);
        if (resourceRva == 0 || resourceSize == 0) return false;

        std::vector<std::uint8_t> table(std::size_t(sectionCount) * 40);
        if (!source_.ReadAt(optionalOffset + optionalSize, table.data(), table.size()))
            return false;
        for (std::size_t i = 0; i < sectionCount; ++i) {
            const std::uint8_t* entry = table.data() + i * 40;
            Section section{LoadLE32(entry + 12), LoadLE32(entry + 20), LoadLE32(entry + 16)};
            const std::uint64_t fileSize = source_.Size();
            section.span = section.fileOffset >= fileSize
                               ? 0
                               : std::min(section.span, fileSize - section.fileOffset);
            if (section.span > 0) sections_.push_back(section);
        }
        return true;
    }

    // Reads count bytes at an RVA; they must lie inside one section's bytes in the file.
    bool ReadRva(std::uint64_t rva, void* out, std::size_t count) const {
        for (const Section& section : sections_) {
            if (rva < section.rva) continue;
            const std::uint64_t into = rva - section.rva;
            if (into >= section.span) continue;
            if (count > section.span - into) return false;
            return source_.ReadAt(section.fileOffset + into, out, count);
        }
        return false;
    }

private:
    const ByteSource& source_;
    std::vector<Section> sections_;
};

constexpr std::uint32_t HighBit = 0x80000000;
constexpr std::uint32_t VersionResourceType = 16;

struct DirectoryEntry {
    std::uint32_t name;   // an id, or with the high bit a name's offset
    std::uint32_t target; // with the high bit a subdirectory's offset, else a data entry's
};

// One table of the resource tree; offsets are relative to the tree's root.
bool ReadDirectory(const PeImage& image, std::uint32_t rootRva, std::uint32_t offset,
                   std::vector<DirectoryEntry>& entries) {
    std::uint8_t header[16];
    const std::uint64_t rva = std::uint64_t(rootRva) + offset;
    if (!image.ReadRva(rva, header, sizeof header)) return false;
    const std::size_t count = std::size_t(LoadLE16(header + 12)) + LoadLE16(header + 14);
    std::vector<std::uint8_t> raw(count * 8);
    if (!image.ReadRva(rva + sizeof header, raw.data(), raw.size())) return false;
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {LoadLE32(raw.data() + i * 8), LoadLE32(raw.data() + i * 8 + 4)};
    return true;
}

// The raw VS_VERSIONINFO bytes: type 16, its first name or id, that one's first language. The
// walk has a fixed depth, so a table that points back at a parent cannot make it loop.
bool ReadVersionResource(const ByteSource& source, std::vector<std::uint8_t>& record) {
    PeImage image(source);
    std::uint32_t rootRva = 0;
    if (!image.Open(rootRva)) return false;

    std::vector<DirectoryEntry> entries;
    if (!ReadDirectory(image, rootRva, 0, entries)) return false;
    std::optional<std::uint32_t> next;
    for (const DirectoryEntry& entry : entries)
        if (entry.name == VersionResourceType) {
            next = entry.target;
            break;
        }
    for (int level = 0; level < 2; ++level) {
        if (!next || !(*next & HighBit)) return false;
        if (!ReadDirectory(image, rootRva, *next & ~HighBit, entries) || entries.empty())
            return false;
        next = entries.front().target;
    }
    if (*next & HighBit) return false;

    std::uint8_t dataEntry[16];
    if (!image.ReadRva(std::uint64_t(rootRva) + *next, dataEntry, sizeof dataEntry)) return false;
    const std::uint32_t dataRva = LoadLE32(dataEntry);
    const std::uint32_t dataSize = LoadLE32(dataEntry + 4);
    // The root block's own length bounds what is read: a record is at most 64 KiB.
    std::uint8_t rootLength[2];
    if (dataSize < 6 || !image.ReadRva(dataRva, rootLength, sizeof rootLength)) return false;
    const std::uint16_t length = LoadLE16(rootLength);
    if (length < 6 || length > dataSize) return false;
    record.resize(length);
    return image.ReadRva(dataRva, record.data(), length);
}

// One block of the record: u16 length, u16 value length, u16 type (1 text, 0 binary), the key
// in UTF-16 with a terminator, padding to 4, the value, padding to 4, the children.
struct Block {
    std::size_t end = 0;
    std::size_t keyStart = 0, keyUnits = 0;
    std::size_t valueStart = 0;
    std::size_t valueBytes = 0; // as declared, clamped to the block
    std::size_t childrenStart = 0;
};

// Blocks start on 4-byte boundaries of the record, so aligning positions of the record aligns
// them relative to every block start as well.
std::size_t Align4(std::size_t position) {
    return (position + 3) & ~std::size_t(3);
}

std::optional<Block> ParseBlock(const std::vector<std::uint8_t>& record, std::size_t start,
                                std::size_t limit, bool binaryValue = false) {
    if (start > limit || limit - start < 6) return std::nullopt;
    const std::uint8_t* p = record.data() + start;
    const std::size_t length = LoadLE16(p);
    if (length < 6 || length > limit - start) return std::nullopt;
    Block block;
    block.end = start + length;
    block.keyStart = start + 6;
    std::size_t position = block.keyStart;
    for (;; position += 2) {
        if (position + 2 > block.end) return std::nullopt; // key without a terminator
        if (LoadLE16(record.data() + position) == 0) break;
    }
    block.keyUnits = (position - block.keyStart) / 2;
    block.valueStart = std::min(Align4(position + 2), block.end);
    const std::size_t declared = binaryValue || LoadLE16(p + 4) != 1
                                     ? std::size_t(LoadLE16(p + 2))
                                     : std::size_t(LoadLE16(p + 2)) * 2;
    block.valueBytes = std::min(declared, block.end - block.valueStart);
    block.childrenStart = std::min(Align4(block.valueStart + block.valueBytes), block.end);
    return block;
}

bool KeyMatches(const std::vector<std::uint8_t>& record, const Block& block,
                const std::string& name) {
    if (block.keyUnits != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint16_t unit = LoadLE16(record.data() + block.keyStart + 2 * i);
        auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (fold(unit) != fold(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// Follows a path of keys from the root block; keys match without regard to ASCII case.
std::optional<Block> Query(const std::vector<std::uint8_t>& record,
                           std::initializer_list<std::string> path) {
    // The root's value is the fixed part, binary whatever its type says.
    std::optional<Block> current = ParseBlock(record, 0, record.size(), true);
    for (const std::string& name : path) {
        if (!current) return std::nullopt;
        std::optional<Block> found;
        for (std::size_t child = current->childrenStart; child < current->end;) {
            const auto block = ParseBlock(record, child, current->end);
            if (!block) break;
            if (KeyMatches(record, *block, name)) {
                found = block;
                break;
            }
            child = Align4(block->end);
        }
        current = found;
    }
    return current;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A string value up to its first NUL. Its length is counted in characters by some tools and in
// bytes by others, so the text runs to the end of the block, which has nothing after the value.
std::string StringValue(const std::vector<std::uint8_t>& record, const Block& block) {
    std::string text;
    if (block.valueBytes == 0) return text;
    const std::size_t units = (block.end - block.valueStart) / 2;
    const std::uint8_t* p = record.data() + block.valueStart;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = LoadLE16(p + 2 * i);
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const std::uint32_t low = LoadLE16(p + 2 * i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return text;
}

bool ParseVersionInfo(const ByteSource& source, VersionInfo& info) {
    std::vector<std::uint8_t> record;
    if (!ReadVersionResource(source, record)) return false;

    VersionInfo result;
    const auto root = Query(record, {});
    constexpr std::size_t FixedBytes = 13 * 4;
    if (!root || root->valueBytes < FixedBytes) return false;
    for (std::size_t i = 0; i < result.FixedInfo.size(); ++i)
        result.FixedInfo[i] = LoadLE32(record.data() + root->valueStart + 4 * i);
    if (result.FixedInfo[0] != 0xFEEF04BD) return false;

    const auto translation = Query(record, {"VarFileInfo", "Translation"});
    if (translation && translation->valueBytes >= 4) {
        result.Language = LoadLE16(record.data() + translation->valueStart);
        result.CodePage = LoadLE16(record.data() + translation->valueStart + 2);
    }

    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", unsigned(result.Language),
                  unsigned(result.CodePage));
    auto lookUp = [&](const char* name) -> std::optional<std::string> {
        const auto block = Query(record, {"StringFileInfo", table, name});
        if (!block) return std::nullopt;
        return StringValue(record, *block);
    };

    const auto company = lookUp("CompanyName");
    if (!company) return false;
    result.CompanyName = *company;
    const std::pair<const char*, std::string VersionInfo::*> fields[] = {
        {"FileDescription", &VersionInfo::FileDescription},
        {"FileVersion", &VersionInfo::FileVersion},
        {"InternalName", &VersionInfo::InternalName},
        {"LegalCopyright", &VersionInfo::LegalCopyright},
        {"LegalTrademarks", &VersionInfo::LegalTrademarks},
        {"OriginalFilename", &VersionInfo::OriginalFilename},
        {"ProductName", &VersionInfo::ProductName},
        {"ProductVersion", &VersionInfo::ProductVersion},
        {"Comments", &VersionInfo::Comments},
    };
    for (const auto& [name, field] : fields)
        if (auto value = lookUp(name)) result.*field = std::move(*value);
    result.LocalPort = lookUp("LocalPort").value_or("66500");

    info = std::move(result);
    return true;
}

} // namespace

bool ReadVersionInfoFromBytes(const std::uint8_t* data, std::size_t size, VersionInfo& info) {
    if (!data && size > 0) return false;
    return ParseVersionInfo(MemorySource(data, size), info);
}

bool ReadVersionInfo(const std::string& path, VersionInfo& info) {
    // Non-blocking, so that a FIFO in place of the file cannot stall the open.
    const FileHandle file(
        ::open(ResolveCaseInsensitive(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return false;
    struct stat st;
    return ::fstat(file.Descriptor(), &st) == 0 && S_ISREG(st.st_mode) &&
           std::uint64_t(st.st_size) <= MaxExecutableBytes &&
           ParseVersionInfo(FileSource(file.Descriptor(), std::uint64_t(st.st_size)), info);
}

} // namespace visagist
