/*
 * Keeps a game folder's undo history on disk: a text list of steps, and per step an undo and a
 * redo file of packed images. A step file is written front to back: head, images, then a table of
 * entry records and a footer giving the table's position. Reading goes the other way, from footer
 * to table, then along the images, which are unpacked one at a time. Image digests come out the
 * same whether the bytes sit in memory or arrive in pieces. The place of the history is shared by
 * the whole process behind a mutex; codecs and piece buffers belong to each thread.
 */
#include "game/HistoryStore.h"

#include "common/ByteOrder.h"
#include "common/FileHandle.h"
#include "common/ProgramSettings.h"
#include "game/OwnerNames.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

namespace visagist {

namespace history {
namespace {

// Guards place and placeSet together; code that needs the place takes a copy through CurrentPlace.
std::mutex placeMutex;
Place place;
bool placeSet = false;

// New files get this head, and the reader accepts either one. Both must stay equally long, since
// the first image is looked for right behind it.
constexpr std::uint8_t StepHead[8] = {'V', 'G', 'H', 'S', 2, 0, 0, 0};
// The head of the files written before zstd frames: zlib streams only.
constexpr std::uint8_t ZlibStepHead[8] = {'V', 'G', 'H', 'S', 1, 0, 0, 0};
// The first bytes of a zstd frame (RFC 8878, 3.1.1); a zlib stream here begins with 0x78.
constexpr std::uint8_t ZstdMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
// Entry, slot, shown width, shown height, unpacked size, packed size: 17 bytes before each image's
// packed data.
constexpr std::size_t BlobHeadSize = 4 + 1 + 2 + 2 + 4 + 4;
// Entry, slot mask, a before and an after digest per slot, the two enable bits, the named flag and
// two 8-byte names. WriteTable and StepFileReader::Open step through exactly these bytes, so a
// change here has to be made in both.
constexpr std::size_t RecordSize = 4 + 1 + SlotCount * 16 + 2 + 1 + 16;
// The table's position (8 bytes) and the closing mark "VGHE" (4).
constexpr std::size_t FooterSize = 12;
// 16 MiB. List refuses a larger unpacked size, so a damaged head cannot make Unpack allocate
// gigabytes.
constexpr std::int64_t LargestImage = std::int64_t(16) << 20;
// The first line of steps.txt; ReadStepList refuses a list that begins otherwise.
constexpr const char* ListHead = "visagist history 1";

// The 64-bit finalizer of MurmurHash3: each input has its own output, and 0 stays 0, which is why
// the digester adds a position or 1 to what it mixes. Digests are kept in step files, so changing
// a constant would make the entries of existing steps look changed.
constexpr std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// The zstd compressor and a decompressor of each kind per thread, kept: their tables are large and
// a step holds many images.
struct CodecFree {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

ZSTD_CCtx* ZstdCompressor() {
    thread_local std::unique_ptr<ZSTD_CCtx, CodecFree> context(ZSTD_createCCtx());
    if (!context) throw std::bad_alloc();
    return context.get();
}

libdeflate_decompressor* Decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, CodecFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    return decompressor.get();
}

ZSTD_DCtx* ZstdDecompressor() {
    thread_local std::unique_ptr<ZSTD_DCtx, CodecFree> context(ZSTD_createDCtx());
    if (!context) throw std::bad_alloc();
    return context.get();
}

// These words are stored in steps.txt; renaming one makes the lists that hold it unreadable.
const char* KindName(StepKind kind) {
    switch (kind) {
    case StepKind::Replace:
        return "replace";
    case StepKind::Restore:
        return "restore";
    case StepKind::Delete:
        return "delete";
    case StepKind::Swap:
        return "swap";
    case StepKind::Switch:
        return "switch";
    case StepKind::Import:
        return "import";
    case StepKind::Rename:
        return "rename";
    }
    return "?";
}

// Tries each kind by its number, so the bound has to grow with StepKind. The "?" of KindName
// matches none of them.
bool KindFromName(std::string_view name, StepKind& kind) {
    for (int k = 1; k <= 7; ++k)
        if (name == KindName(StepKind(k))) {
            kind = StepKind(k);
            return true;
        }
    return false;
}

// The whole text must be one number in range: "12x", " 12", "+12" and an overflowing value are all
// refused.
bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields of a line between tabs (or of a list between commas).
std::vector<std::string_view> Split(std::string_view line, char separator) {
    // The fields are views into the line and live no longer than its text. There is at least one,
    // if only an empty one, so callers may look at the first without a check; "a," gives "a" and
    // "".
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(separator, start)) != std::string_view::npos;
         start = at + 1)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

} // namespace

// Hands out a copy, so the caller works on without the lock and a later UseChangeHistory does not
// alter what it holds. False also when the place is set but allows no steps.
bool CurrentPlace(Place& current) {
    std::lock_guard<std::mutex> hold(placeMutex);
    if (!placeSet || place.Steps <= 0) return false;
    current = place;
    return true;
}

// Size and shape go into the start value, so equal bytes shown at another width or height get
// another digest. The width begins at bit 32 and the height at bit 48, clear of any size below 4
// GiB.
ImageDigester::ImageDigester(std::uint64_t size, VisibleSize shown)
    : h_(Mix(size ^ (std::uint64_t(shown.Width) << 32) ^ (std::uint64_t(shown.Height) << 48))) {}

// Takes whole 8-byte words and keeps up to seven bytes left over in tail_. Only the last piece may
// therefore have a length that is not a multiple of 8; otherwise the cut would change the digest.
void ImageDigester::Add(const std::uint8_t* piece, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8, at_ += 8) {
        // The word's position is mixed in with it, so runs of zero words still change the state
        // and words that trade places do not cancel out.
        h_ ^= Mix(LoadLE64(piece + i) + at_);
        h_ = (h_ << 27 | h_ >> 37) * 0x9E3779B97F4A7C15ull;
    }
    for (std::size_t k = 0; i + k < count; ++k)
        tail_ |= std::uint64_t(piece[i + k]) << (8 * k);
}

// The leftover bytes join only here. The 1 added keeps an empty tail from mixing to 0.
std::uint64_t ImageDigester::Result() const {
    return Mix(h_ ^ Mix(tail_ + 1));
}

std::uint64_t ImageDigest(const std::vector<std::uint8_t>& bytes, VisibleSize shown) {
    ImageDigester digester(bytes.size(), shown);
    digester.Add(bytes.data(), bytes.size());
    return digester.Result();
}

namespace {

// The most bytes of a stored deflate block (65,535), rounded down to whole 8-byte words as the
// digest takes its pieces; a record's pieces are read into a buffer of that size kept by the
// thread.
constexpr std::size_t StoredPiece = 65528;
// One byte with the final bit and block type, two for the length, two for its complement.
constexpr std::size_t StoredBlockHead = 5;

// Leaves room for a block head before the piece, so both go out in one write. ReadImageDigest and
// PutStored share the buffer, so a PieceReader must not call either of them on the same thread.
std::uint8_t* PieceBuffer() {
    thread_local std::vector<std::uint8_t> buffer(StoredBlockHead + StoredPiece);
    return buffer.data();
}

} // namespace

// Gives the same value as ImageDigest over the whole image, as each piece but the last is whole
// words: 100,000 bytes are read as 65,528 and 34,472. A failed read gives 0 in place of a digest.
std::uint64_t ReadImageDigest(std::int64_t size, VisibleSize shown, const PieceReader& read) {
    std::uint8_t* piece = PieceBuffer();
    ImageDigester digester(std::uint64_t(size), shown);
    for (std::int64_t at = 0; at < size;) {
        const std::size_t count = std::size_t(std::min<std::int64_t>(StoredPiece, size - at));
        if (!read(at, piece, count)) return 0;
        digester.Add(piece, count);
        at += std::int64_t(count);
    }
    return digester.Result();
}

// Done steps stand before undone ones in a list that was read, so the count is also the index of
// the first undone step.
std::size_t StepList::DoneCount() const {
    return std::size_t(std::count_if(Steps.begin(), Steps.end(),
                                     [](const StepSummary& step) { return step.Done; }));
}

std::string ListPath(const std::string& folder) {
    return folder + "steps.txt";
}

std::string UndoFilePath(const std::string& folder, std::uint64_t id) {
    return folder + std::to_string(id) + ".undo";
}

std::string RedoFilePath(const std::string& folder, std::uint64_t id) {
    return folder + std::to_string(id) + ".redo";
}

// Resolves links and relative parts, so one folder reached by two paths gives one result, ending
// in a single slash. An empty gameDir means the current folder; the result is empty if the path
// cannot be resolved.
std::string RealFolder(const std::string& gameDir) {
    char* real = ::realpath(gameDir.empty() ? "." : gameDir.c_str(), nullptr);
    if (!real) return {};
    std::string path = real;
    std::free(real);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// A missing file is an empty history and succeeds. One malformed line fails the whole list, and
// what was read before it may still stand in list, so callers must look at the result first.
IoResult ReadStepList(const std::string& folder, StepList& list) {
    list = StepList{};
    std::vector<std::uint8_t> bytes;
    const IoResult read = ReadWholeFile(ListPath(folder), bytes, std::size_t(64) << 20);
    if (read.Error == IoError::NotFound) return IoResult::Success();
    if (!read.Ok()) return read;
    const IoResult damaged = IoResult::Failed(IoError::Other, ListPath(folder));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back(); // the last line's end
    // An empty file ends up here with no lines and counts as damaged, unlike a missing one.
    if (lines.empty() || lines[0] != ListHead) return damaged;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string_view> fields = Split(lines[n], '\t');
        if (fields[0] == "game" && fields.size() == 2) {
            list.Game = std::string(fields[1]);
            continue;
        }
        std::int64_t id, detail, time, size, count, done;
        StepSummary step;
        // The order matters: the field count is checked before later fields are touched, and each
        // number is parsed before its range is tested. A valid line has nine fields, such as step,
        // 5, replace, 0, 1700000000, 4096, 2, 1 and "10,11".
        if (fields[0] != "step" || fields.size() != 9 || !ParseInteger(fields[1], id) || id < 1 ||
            !KindFromName(fields[2], step.Kind) || !ParseInteger(fields[3], detail) ||
            !ParseInteger(fields[4], time) || !ParseInteger(fields[5], size) ||
            !ParseInteger(fields[6], count) || !ParseInteger(fields[7], done) || done < 0 ||
            done > 1 || count < 0 || count > std::numeric_limits<int>::max())
            return damaged;
        step.Id = std::uint64_t(id);
        step.Detail = int(detail);
        step.Time = time;
        step.Bytes = size;
        step.EntryCount = int(count);
        step.Done = done == 1;
        // A step without entries has an empty last field. Split would return that as one empty
        // number, which ParseInteger refuses.
        if (!fields[8].empty()) {
            for (const std::string_view number : Split(fields[8], ',')) {
                std::int64_t entry;
                if (!ParseInteger(number, entry) || entry < 0 || entry > 0xFFFF) return damaged;
                step.Entries.push_back(int(entry));
            }
        }
        // Done steps come first: an undone one before a done one is no list this program wrote.
        if (step.Done && !list.Steps.empty() && !list.Steps.back().Done) return damaged;
        // Ids name the step files, so they must be unique; rising order also keeps the list oldest
        // first.
        if (!list.Steps.empty() && step.Id <= list.Steps.back().Id) return damaged;
        list.Steps.push_back(std::move(step));
    }
    // The last id is the largest, so one past it is not used by any step in the list.
    list.NextId = list.Steps.empty() ? 1 : list.Steps.back().Id + 1;
    return IoResult::Success();
}

IoResult WriteStepList(const std::string& folder, const StepList& list) {
    const std::string text = StepListText(list);
    return WriteFileAtomically(ListPath(folder), text.data(), text.size());
}

// The exact counterpart of ReadStepList: order and number of fields must change in both together.
std::string StepListText(const StepList& list) {
    std::string text = std::string(ListHead) + "\ngame\t" + list.Game + "\n";
    for (const StepSummary& step : list.Steps) {
        text += "step\t" + std::to_string(step.Id) + "\t" + KindName(step.Kind) + "\t" +
                std::to_string(step.Detail) + "\t" + std::to_string(step.Time) + "\t" +
                std::to_string(step.Bytes) + "\t" + std::to_string(step.EntryCount) + "\t" +
                (step.Done ? "1" : "0") + "\t";
        for (std::size_t i = 0; i < step.Entries.size(); ++i)
            text += (i ? "," : "") + std::to_string(step.Entries[i]);
        text += "\n";
    }
    return text;
}

// The results of unlink are not looked at, so a step that has only one of the two files is no
// error.
void RemoveStepFiles(const std::string& folder, std::uint64_t id) {
    ::unlink(UndoFilePath(folder, id).c_str());
    ::unlink(RedoFilePath(folder, id).c_str());
}

// Drops the oldest steps until both bounds hold. With steps of 40, 50 and 30 bytes and room for
// 100, the first goes (120 to 80) and the rest stay; a single step above the bound leaves the list
// empty. Only the list changes here: the returned ids tell the caller whose files to remove.
std::vector<std::uint64_t> TrimStepList(StepList& list, int steps, std::int64_t bytes) {
    auto total = [&] {
        std::int64_t sum = 0;
        for (const StepSummary& step : list.Steps)
            sum += step.Bytes;
        return sum;
    };
    std::vector<std::uint64_t> dropped;
    while (!list.Steps.empty() && (int(list.Steps.size()) > steps || total() > bytes)) {
        dropped.push_back(list.Steps.front().Id);
        list.Steps.erase(list.Steps.begin());
    }
    return dropped;
}

IoResult StepFileWriter::Open(const std::string& path) {
    size_ = 0;
    if (IoResult opened = file_.Open(path, 0600); !opened.Ok()) return opened;
    return Append(StepHead, sizeof StepHead);
}

// Everything in the file has to pass through here, as size_ later tells WriteTable where the table
// begins.
IoResult StepFileWriter::Append(const void* data, std::size_t size) {
    size_ += std::int64_t(size);
    return file_.Write(data, size);
}

// Builds the complete record, head included, without touching a writer. As each thread has its own
// compressor, images can be packed on several threads and then appended through PutPacked. The
// record's memory is reused from call to call.
void PackImage(int entry, int slot, const std::vector<std::uint8_t>& bytes, VisibleSize shown,
               std::vector<std::uint8_t>& record) {
    // Sized for the worst case, so that compression cannot run out of room, and cut to the real
    // length afterwards.
    record.resize(BlobHeadSize + ZSTD_compressBound(bytes.size()));
    const std::size_t packed =
        ZSTD_compressCCtx(ZstdCompressor(), record.data() + BlobHeadSize,
                          record.size() - BlobHeadSize, bytes.data(), bytes.size(), 1);
    if (ZSTD_isError(packed)) throw std::bad_alloc(); // only memory can fail at the bound
    record.resize(BlobHeadSize + packed);
    std::uint8_t* head = record.data();
    StoreLE32(head, std::uint32_t(entry));
    head[4] = std::uint8_t(slot);
    StoreLE16(head + 5, shown.Width);
    StoreLE16(head + 7, shown.Height);
    StoreLE32(head + 9, std::uint32_t(bytes.size()));
    StoreLE32(head + 13, std::uint32_t(packed));
}

IoResult StepFileWriter::Put(int entry, int slot, const std::vector<std::uint8_t>& bytes,
                             VisibleSize shown) {
    PackImage(entry, slot, bytes, shown, packed_);
    return PutPacked(packed_);
}

IoResult StepFileWriter::PutPacked(const std::vector<std::uint8_t>& record) {
    return Append(record.data(), record.size());
}

// Copies an image into the file piece by piece without compressing it or holding it whole, and
// takes its digest on the way. The result is an ordinary zlib stream, so Unpack needs no case for
// it. After a failure the record is incomplete and the file must not be finished.
IoResult StepFileWriter::PutStored(int entry, int slot, std::int64_t size, VisibleSize shown,
                                   const PieceReader& read, std::uint64_t& digest) {
    // A zlib stream (RFC 1950) of stored blocks (RFC 1951, 3.2.4): the head 78 01, each block's
    // head (final bit, length, its complement) before its bytes, then the bytes' Adler-32.
    const std::int64_t blocks =
        size == 0 ? 1 : (size + std::int64_t(StoredPiece) - 1) / std::int64_t(StoredPiece);
    std::uint8_t head[BlobHeadSize + 2];
    StoreLE32(head, std::uint32_t(entry));
    head[4] = std::uint8_t(slot);
    StoreLE16(head + 5, shown.Width);
    StoreLE16(head + 7, shown.Height);
    StoreLE32(head + 9, std::uint32_t(size));
    // Known before any byte is read, so the head never has to be rewritten: 100,000 bytes take 2
    // blocks, hence 2 + 2 * 5 + 100,000 + 4 = 100,016.
    StoreLE32(head + 13, std::uint32_t(2 + StoredBlockHead * blocks + size + 4));
    head[BlobHeadSize] = 0x78;
    head[BlobHeadSize + 1] = 0x01;
    if (IoResult written = Append(head, sizeof head); !written.Ok()) return written;

    std::uint8_t* block = PieceBuffer();
    std::uint8_t* piece = block + StoredBlockHead;
    ImageDigester digester(std::uint64_t(size), shown);
    // Adler-32 starts from 1, not 0.
    std::uint32_t adler = 1;
    std::int64_t at = 0;
    // Runs once even for an empty image, because a deflate stream needs a final block; read is not
    // called then.
    do {
        const std::size_t count = std::size_t(std::min<std::int64_t>(StoredPiece, size - at));
        if (count > 0 && !read(at, piece, count))
            return IoResult::Failed(IoError::Truncated, file_.TemporaryPath());
        at += std::int64_t(count);
        // at has already moved past this piece, so equality marks the last block. The block type
        // for stored data is 0, which leaves just the final bit to set.
        block[0] = at == size ? 1 : 0;
        StoreLE16(block + 1, std::uint16_t(count));
        StoreLE16(block + 3, std::uint16_t(~count));
        digester.Add(piece, count);
        adler = libdeflate_adler32(adler, piece, count);
        if (IoResult written = Append(block, StoredBlockHead + count); !written.Ok())
            return written;
    } while (at < size);
    // Zlib wants its checksum with the high byte first, unlike the little-endian fields around it.
    const std::uint8_t check[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                   std::uint8_t(adler >> 8), std::uint8_t(adler)};
    digest = digester.Result();
    return Append(check, sizeof check);
}

// To be called after the last image: the table closes the file, and the commit follows only if it
// was written whole.
IoResult StepFileWriter::Finish(const StepFile& table) {
    if (IoResult written = WriteTable(table); !written.Ok()) return written;
    return file_.Commit();
}

// Writes count, records and footer in one piece. No image may be appended afterwards, since the
// reader expects the footer at the very end and images only before the table.
IoResult StepFileWriter::WriteTable(const StepFile& table) {
    const std::int64_t tableAt = size_;
    std::vector<std::uint8_t> bytes(4 + RecordSize * table.Entries.size() + FooterSize);
    std::uint8_t* out = bytes.data();
    StoreLE32(out, std::uint32_t(table.Entries.size()));
    out += 4;
    for (const EntryRecord& record : table.Entries) {
        StoreLE32(out, std::uint32_t(record.Entry));
        out[4] = std::uint8_t(record.Slots);
        out += 5;
        for (int slot = 0; slot < SlotCount; ++slot, out += 16) {
            StoreLE64(out, record.Before[slot]);
            StoreLE64(out + 8, record.After[slot]);
        }
        // Through int8 so that −1, an enable bit that could not be read, is stored as 0xFF and
        // comes back as −1.
        out[0] = std::uint8_t(std::int8_t(record.EnableBefore));
        out[1] = std::uint8_t(std::int8_t(record.EnableAfter));
        out[2] = record.Named ? 1 : 0;
        std::memcpy(out + 3, record.NameBefore.data(), 8);
        std::memcpy(out + 11, record.NameAfter.data(), 8);
        out += 19;
    }
    StoreLE64(out, std::uint64_t(tableAt));
    // The last bytes of the file, so one that was cut short fails the reader's first check.
    std::memcpy(out + 8, "VGHE", 4);
    return Append(bytes.data(), bytes.size());
}

// Checks the file from the outside in before trusting a number from it: least size, head, closing
// mark, table position, then the entry count. Only the table is loaded; images stay on disk until
// Unpack.
IoResult StepFileReader::Open(const std::string& path, StepFile& table) {
    path_ = path;
    file_ = FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file_.IsOpen()) return IoResult::FromErrno(errno, path);
    const int fd = file_.Descriptor();
    const IoResult damaged = IoResult::Failed(IoError::Truncated, path);
    struct stat st;
    if (::fstat(fd, &st) != 0) return IoResult::FromErrno(errno, path);
    const std::int64_t size = st.st_size;
    std::uint8_t head[sizeof StepHead], footer[FooterSize];
    if (size < std::int64_t(sizeof head + 4 + FooterSize) || !PreadAll(fd, head, sizeof head, 0) ||
        (std::memcmp(head, StepHead, sizeof head) != 0 &&
         std::memcmp(head, ZlibStepHead, sizeof head) != 0) ||
        !PreadAll(fd, footer, sizeof footer, size - std::int64_t(FooterSize)) ||
        std::memcmp(footer + 8, "VGHE", 4) != 0)
        return damaged;
    const std::int64_t tableAt = std::int64_t(LoadLE64(footer));
    // Also catches a position that turned negative in the cast. Past this check the table has at
    // least the 4 bytes of its count.
    if (tableAt < std::int64_t(sizeof head) || tableAt > size - std::int64_t(4 + FooterSize))
        return damaged;
    std::vector<std::uint8_t> bytes(std::size_t(size - tableAt - std::int64_t(FooterSize)));
    if (!PreadAll(fd, bytes.data(), bytes.size(), tableAt)) return damaged;
    const std::uint32_t count = LoadLE32(bytes.data());
    // The count must fill the space between table start and footer exactly, which is settled
    // before memory is taken for that many records.
    if (bytes.size() != 4 + RecordSize * std::size_t(count)) return damaged;
    table.Entries.assign(count, {});
    const std::uint8_t* in = bytes.data() + 4;
    for (EntryRecord& record : table.Entries) {
        record.Entry = int(LoadLE32(in));
        record.Slots = in[4] & 0x0F;
        in += 5;
        for (int slot = 0; slot < SlotCount; ++slot, in += 16) {
            record.Before[slot] = LoadLE64(in);
            record.After[slot] = LoadLE64(in + 8);
        }
        // Back through int8 to restore the sign of −1.
        record.EnableBefore = std::int8_t(in[0]);
        record.EnableAfter = std::int8_t(in[1]);
        record.Named = in[2] != 0;
        std::memcpy(record.NameBefore.data(), in + 3, 8);
        std::memcpy(record.NameAfter.data(), in + 11, 8);
        in += 19;
    }
    // The images end where the table begins; List walks no further.
    end_ = tableAt;
    return IoResult::Success();
}

// Reads only the record heads and skips the packed data by its length: a head at 8 with 100 packed
// bytes gives Position 25 and the next head at 125. On a failure the images found so far remain in
// the vector.
IoResult StepFileReader::List(std::vector<StoredImage>& images) const {
    images.clear();
    const IoResult damaged = IoResult::Failed(IoError::Truncated, path_);
    std::uint8_t head[BlobHeadSize];
    for (std::int64_t at = sizeof StepHead; at < end_;) {
        if (end_ - at < std::int64_t(BlobHeadSize) || !file_.ReadAt(at, head, sizeof head))
            return damaged;
        StoredImage image;
        image.Entry = int(LoadLE32(head));
        image.Slot = head[4];
        image.Shown = {LoadLE16(head + 5), LoadLE16(head + 7)};
        image.Size = LoadLE32(head + 9);
        image.PackedSize = LoadLE32(head + 13);
        image.Position = at + std::int64_t(BlobHeadSize);
        // Bounds both sizes before Unpack allocates by them, keeps the slot usable as an index,
        // and holds the packed data inside the image area.
        if (image.Slot >= SlotCount || image.Size > LargestImage ||
            image.PackedSize > end_ - image.Position)
            return damaged;
        at = image.Position + image.PackedSize;
        images.push_back(image);
    }
    return IoResult::Success();
}

// The codec is chosen by the image's first bytes, not by the file's head, because a new file may
// hold zstd frames and the zlib streams of PutStored side by side. On false the contents of bytes
// mean nothing.
bool StepFileReader::Unpack(const StoredImage& image, std::vector<std::uint8_t>& bytes) const {
    thread_local std::vector<std::uint8_t> packed;
    packed.resize(image.PackedSize);
    bytes.resize(image.Size);
    if (!file_.ReadAt(image.Position, packed.data(), packed.size())) return false;
    if (packed.size() >= sizeof ZstdMagic &&
        std::memcmp(packed.data(), ZstdMagic, sizeof ZstdMagic) == 0) {
        const std::size_t size = ZSTD_decompressDCtx(ZstdDecompressor(), bytes.data(), bytes.size(),
                                                     packed.data(), packed.size());
        // A frame that unpacks to fewer bytes than the head promised is refused. The zlib call
        // below does the same: without a place to return the length, it succeeds only if the
        // output is filled exactly.
        return !ZSTD_isError(size) && size == bytes.size();
    }
    return libdeflate_zlib_decompress(Decompressor(), packed.data(), packed.size(), bytes.data(),
                                      bytes.size(), nullptr) == LIBDEFLATE_SUCCESS;
}

// Gives 1 or 0, and −1 when there is no enable table or it cannot be read.
int ReadEnableBit(const GameChange& change, int entry) {
    std::uint8_t byte;
    if (!change.HasEnableTable() ||
        !change.ReadAt(ChangeTarget::EnableTable, EnableBitPosition(entry), &byte, 1))
        return -1;
    return (byte & EnableBitMask(entry)) ? 1 : 0;
}

// Names are 8-byte records in entry order, so entry 3 lies at byte 24. Entries without a name
// record are refused before the file is opened.
bool ReadNameRecord(const std::string& programDir, int entry, NameRecord& record) {
    if (entry < 0 || entry >= NamedEntryCount) return false;
    FileHandle file = OpenGameFile(DataBinPath(programDir), ModeRead);
    return file.ReadAt(8 * std::int64_t(entry), record.data(), record.size());
}

bool WriteNameRecord(const std::string& programDir, int entry, const NameRecord& record) {
    if (entry < 0 || entry >= NamedEntryCount) return false;
    FileHandle file = OpenGameFile(DataBinPath(programDir), ModeWrite);
    const bool written = file.WriteAt(8 * std::int64_t(entry), record.data(), record.size());
    // Close comes first so that it runs even after a failed write, and its own failure counts as a
    // failed write too.
    return file.Close() && written;
}

} // namespace history

void UseChangeHistory(const std::string& programDir, int steps, std::int64_t bytes) {
    std::lock_guard<std::mutex> hold(history::placeMutex);
    history::place = {programDir, steps, bytes};
    history::placeSet = true;
}

// A negative size is raised to 0 before the shift to bytes; a setting of 64 becomes 67,108,864.
void UseChangeHistory(const std::string& programDir, const std::string& iniPath) {
    const std::int64_t megabytes = ReadSetting(iniPath, settings::HistoryMegabytes);
    UseChangeHistory(programDir, ReadSetting(iniPath, settings::HistorySteps),
                     std::max<std::int64_t>(megabytes, 0) << 20);
}

// Clears just the flag; code that already took a copy of the place carries on with it.
void StopChangeHistory() {
    std::lock_guard<std::mutex> hold(history::placeMutex);
    history::placeSet = false;
}

bool ChangeHistoryOn() {
    history::Place current;
    return history::CurrentPlace(current);
}

std::int64_t ChangeHistoryBytes() {
    history::Place current;
    return history::CurrentPlace(current) ? current.Bytes : 0;
}

// The name is the 64-bit FNV-1a hash of the real path. Another hash, or a change to the trailing
// slash of RealFolder, would give existing histories a new name and leave them unfound. If the
// path cannot be resolved it is hashed as given, so the name then depends on how it was spelled.
std::string HistoryFolderPath(const std::string& programDir, const std::string& gameDir) {
    std::string real = history::RealFolder(gameDir);
    if (real.empty()) real = gameDir;
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : real)
        h = (h ^ c) * 0x100000001B3ull;
    // Sixteen hex digits, padded with zeros, and the terminating null.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return programDir + HistoryFolderName + name + "/";
}

} // namespace visagist
