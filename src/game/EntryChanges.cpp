/*
 * Changes portraits and enable bits of the game folder through one queued change per command. The
 * commands at the end hand their steps to RunChange, which opens the change, lets an EntryWriter
 * check and queue the writes, and commits them together. The writer reads through the queue, so a
 * later step sees what an earlier one wrote. Before it writes to an image or a row it consults a
 * map of the container's headers, tables, images and other blocks, built on first need, to find
 * out who else claims the bytes. A step that moves or shrinks an image must update that map.
 */
#include "game/EntryChanges.h"

#include "common/ByteOrder.h"
#include "game/ContainerReader.h"
#include "game/History.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace visagist {
namespace {

constexpr std::int64_t MaxStoredPosition = std::numeric_limits<std::uint32_t>::max();
// The four bytes after the 44-byte header that complete a 48-byte blank image.
constexpr std::uint8_t BlankPixel[4] = {0x54, 0x51, 0x40, 0xFF};
constexpr ChangeTarget InContainer = ChangeTarget::Container;

// The container as the change will leave it: the file with the queued writes laid over it.
class ChangeSource : public PositionedSource {
public:
    // Keeps a reference only, so the change must outlive the source; the writer's methods make one
    // for the length of a call.
    explicit ChangeSource(const GameChange& change) : change_(change) {}
    bool ReadAt(std::int64_t position, void* buffer, std::size_t count) const override {
        return change_.ReadAt(InContainer, position, buffer, count);
    }
    std::int64_t Length() const override { return change_.Length(InContainer); }

private:
    const GameChange& change_;
};

// The 44-byte header of a new texture of the type.
void MakeTextureHeader(std::uint8_t* header, PortraitType type) {
    const int edge = TextureEdgeOf(type);
    std::memset(header, 0, TextureHeaderSize);
    std::memcpy(header, "GT1G0500", 8);
    // The size field counts the header too: an edge of 32 gives 44 + 4 × 32 × 32 = 4140.
    StoreLE32(header + 8, std::uint32_t(TextureByteSize(edge)));
    StoreLE32(header + 12, 32);
    StoreLE32(header + 16, 1);
    StoreLE32(header + 32, 4);
    header[36] = 0x10;
    header[37] = 0x01;
    // Times 17 puts the same log2 into both nibbles: edge 32 has log2 5, and 5 × 17 = 85 = 0x55.
    header[38] = std::uint8_t(TextureEdgeLog2(type) * 17);
    header[41] = 0x10;
    header[42] = 0x21;
}

// The picture brought to edge × edge Bgra32, copied only when it needs a change.
const Bitmap& Normalised(const Bitmap& bitmap, int edge, Bitmap& scratch) {
    // The result refers either to the caller's picture or to scratch, so both must live as long as
    // it is used.
    if (bitmap.Width() == edge && bitmap.Height() == edge && bitmap.Format() == PixelFormat::Bgra32)
        return bitmap;
    scratch = bitmap;
    scratch.ConvertPixelFormat(PixelFormat::Bgra32);
    scratch.SetSize(edge, edge);
    return scratch;
}

// The undo step a command records: its kind and the entries it changes, with their slots.
struct StepPlan {
    StepKind Kind;
    int Detail = 0;
    std::vector<std::pair<int, unsigned>> Entries;
};

// Runs one command from open to commit. The steps return false to give up, and then Commit is not
// reached. Returning true commits even when they have set result.Error, which SetEntriesEnabled
// relies on; a failed commit replaces that error. A null plan records no undo step.
template <typename Steps>
EntryChangeResult RunChange(const std::string& gameDir, const StepPlan* plan, Steps steps) {
    EntryChangeResult result;
    GameChange change = GameChange::Open(gameDir);
    result.Recovery = change.Recovery();
    if (!change.Ok()) {
        result.Error = EntryError::Change;
        result.Change = change.Status();
        return result;
    }
    // The order matters: entries are noted before the steps queue a write, Prepare runs once the
    // writes are queued but not yet committed, and Finish only after a commit that succeeded.
    std::optional<StepRecorder> recorder;
    if (plan) {
        recorder.emplace(change, plan->Kind, plan->Detail);
        for (const auto& [entry, slots] : plan->Entries)
            recorder->Note(entry, slots);
    }
    EntryWriter writer(change);
    // Every step is checked before the first byte is written: a refusal leaves the files alone.
    if (!steps(writer, result)) return result;
    if (recorder) recorder->Prepare();
    result.Change = change.Commit();
    if (!result.Change.Ok())
        result.Error = EntryError::Change;
    else if (recorder)
        result.History = recorder->Finish();
    return result;
}

} // namespace

// Looks through the queue: after an append in the same change it gives the entry's new place.
std::optional<LocatedImage> EntryWriter::Locate(int slot, int entry) const {
    const ChangeSource source(change_);
    const ContainerReader reader(source);
    // A block that does not begin with "LINK" is not an image set: nothing is written there.
    const std::optional<ImageSetHeader> set = reader.Set(slot);
    if (!set || !set->Tagged) return std::nullopt;
    return reader.Locate(*set, entry);
}

Bitmap EntryWriter::ReadSlotBitmap(const LocatedImage& located) const {
    // The dimension byte holds log2 of the width (high nibble) and of the height.
    std::uint8_t dimension = 0;
    if (!change_.ReadAt(InContainer, located.ImageOffset + 38, &dimension, 1)) return {};
    const int widthLog2 = dimension >> 4, heightLog2 = dimension & 0x0F;
    // Edges of 16 to 4096 are accepted, which also bounds the shift below: 5 and 5 give 4 << 10 =
    // 4096 bytes, and the item row must then claim at least 4140.
    if (widthLog2 < 4 || heightLog2 < 4 || widthLog2 > 12 || heightLog2 > 12) return {};
    const std::int64_t bytes = std::int64_t(4) << (widthLog2 + heightLog2);
    if (located.ImageSize < TextureHeaderSize + bytes) return {};
    Bitmap picture(1 << widthLog2, 1 << heightLog2, PixelFormat::Bgra32);
    if (!change_.ReadAt(InContainer, located.ImageOffset + TextureHeaderSize, picture.Bits(),
                        std::size_t(bytes)))
        return {};
    return picture;
}

// Has two ways: pixels written over the entry's own full texture, or a new texture appended and
// both rows pointed at it. The first does not fall back to the second: a full texture whose bytes
// something else shares is refused with NotOwnBytes, not moved.
EntryError EntryWriter::WriteSlotBitmap(const Bitmap& picture, int slot, int entry) {
    const std::optional<LocatedImage> found = Locate(slot, entry);
    if (!found) return EntryError::NotFound;
    const LocatedImage& located = *found;
    const std::int64_t length = change_.Length(InContainer);
    if (located.ImageOffset + located.ImageSize > length) return EntryError::Damaged;
    // Loaded for both ways, so a container whose tables do not hold together is refused before
    // this call queues anything.
    if (const EntryError error = EnsureRegions(); error != EntryError::None) return error;
    const PortraitType type = TypeOfSlot(slot);
    const int edge = TextureEdgeOf(type);
    const int l = TextureEdgeLog2(type);
    Bitmap scratch;
    const Bitmap& pixels = Normalised(picture, edge, scratch);

    // In place only over a full texture of this slot's edge that is the entry's own; anything
    // else gets a new texture, so that no write reaches past the image's own bytes.
    std::uint8_t dimension = 0;
    const bool fullTexture = located.ImageSize == TextureByteSize(edge) &&
                             change_.ReadAt(InContainer, located.ImageOffset + 38, &dimension, 1) &&
                             dimension == l * 17;
    if (fullTexture) {
        if (const EntryError error =
                OwnBytes(slot, entry, located.ImageOffset, located.ImageOffset + located.ImageSize);
            error != EntryError::None)
            return error;
        // Only the pixels change: texture header, rows and enable bit stay as they are.
        change_.Write(InContainer, located.ImageOffset + TextureHeaderSize, pixels.Bits(),
                      pixels.ByteSize());
        return EntryError::None;
    }

    // The item row holds the image's start relative to its set as an unsigned 32-bit number. A set
    // that begins past the end of the file, or a distance above 4294967295, cannot be stored that
    // way.
    if (length < located.SetOffset || length - located.SetOffset > MaxStoredPosition)
        return EntryError::PositionTooLarge;
    if (const EntryError error = OwnRows(located, slot); error != EntryError::None) return error;
    std::vector<std::uint8_t> texture(std::size_t(TextureByteSize(edge)));
    MakeTextureHeader(texture.data(), type);
    std::memcpy(texture.data() + TextureHeaderSize, pixels.Bits(), pixels.ByteSize());
    const std::int64_t at = change_.Append(texture.data(), texture.size());
    // The whole info row is rewritten: bytes 4 to 7 take the type's visible size, the other eight
    // become zero.
    std::uint8_t infoRow[InfoRowSize] = {};
    const VisibleSize shown = VisibleSizeOf(type);
    StoreLE16(infoRow + 4, std::uint16_t(shown.Width));
    StoreLE16(infoRow + 6, std::uint16_t(shown.Height));
    std::uint8_t itemRow[ItemRowSize];
    // An append at 5000 in a set that begins at 1000 is stored as 4000. The old image's bytes are
    // not touched; they stay in the file, no longer used by this entry.
    StoreLE32(itemRow, std::uint32_t(at - located.SetOffset));
    StoreLE32(itemRow + 4, std::uint32_t(texture.size()));
    change_.Write(InContainer, located.InfoRowOffset, infoRow, sizeof infoRow);
    change_.Write(InContainer, located.ItemRowOffset, itemRow, sizeof itemRow);
    // Later steps of the same change must find the image at its new place in the map, or they
    // would check their writes against the old one.
    MoveImage(slot, entry, at, at + std::int64_t(texture.size()));
    SetEnableBitIfPresent(entry, true);
    return EntryError::None;
}

// Shrinks an image where it stands. Its position stays, so the item row needs only a new size; a
// 4140-byte texture leaves 4092 bytes behind that the entry no longer uses. An image that is
// already blank may be blanked again.
EntryError EntryWriter::BlankSlot(int slot, int entry) {
    const std::optional<LocatedImage> found = Locate(slot, entry);
    if (!found) return EntryError::NotFound;
    const LocatedImage& located = *found;
    // The blank image is written into the first 48 bytes of the old one: they must be its own.
    const std::int64_t begin = located.ImageOffset, end = begin + BlankImageSize;
    if (located.ImageSize < BlankImageSize ||
        located.ImageOffset + located.ImageSize > change_.Length(InContainer))
        return EntryError::Damaged;
    if (const EntryError error = OwnBytes(slot, entry, begin, end); error != EntryError::None)
        return error;
    if (const EntryError error = OwnRows(located, slot); error != EntryError::None) return error;
    std::uint8_t size[4], shown[4], dimension = 0;
    StoreLE32(size, std::uint32_t(BlankImageSize));
    StoreLE16(shown, 1);
    StoreLE16(shown + 2, 1);
    // Size field, dimension byte (0 for 1 × 1) and the single pixel are set; the other header
    // bytes remain those of the old image.
    change_.Write(InContainer, begin + 8, size, 4);
    change_.Write(InContainer, begin + 38, &dimension, 1);
    change_.Write(InContainer, begin + 44, BlankPixel, 4);
    change_.Write(InContainer, located.InfoRowOffset + 4, shown, 4);
    change_.Write(InContainer, located.ItemRowOffset + 4, size, 4);
    MoveImage(slot, entry, begin, end);
    return EntryError::None;
}

// Exchanges the two item rows, so no pixel is copied and the file does not grow. The info rows are
// checked along with them but keep their contents.
EntryError EntryWriter::SwapSlot(int slot, int a, int b) {
    if (a == b) return EntryError::None;
    const std::optional<LocatedImage> foundA = Locate(slot, a), foundB = Locate(slot, b);
    if (!foundA || !foundB) return EntryError::NotFound;
    const LocatedImage &first = *foundA, &second = *foundB;
    for (const LocatedImage* located : {&first, &second})
        if (const EntryError error = OwnRows(*located, slot); error != EntryError::None)
            return error;
    std::uint8_t firstRow[ItemRowSize], secondRow[ItemRowSize];
    // Both entries are in the same set, so a position relative to it means the same in either row.
    // Both rows are built from what was located before the first write, so neither write can spoil
    // the other.
    StoreLE32(firstRow, std::uint32_t(first.ImageOffset - first.SetOffset));
    StoreLE32(firstRow + 4, std::uint32_t(first.ImageSize));
    StoreLE32(secondRow, std::uint32_t(second.ImageOffset - second.SetOffset));
    StoreLE32(secondRow + 4, std::uint32_t(second.ImageSize));
    change_.Write(InContainer, second.ItemRowOffset, firstRow, sizeof firstRow);
    change_.Write(InContainer, first.ItemRowOffset, secondRow, sizeof secondRow);
    MoveImage(slot, a, second.ImageOffset, second.ImageOffset + second.ImageSize);
    MoveImage(slot, b, first.ImageOffset, first.ImageOffset + first.ImageSize);
    return EntryError::None;
}

EntryError EntryWriter::LocateSlotBytes(int slot, int entry, BytesPlace& place) const {
    // The half-body texture, the largest the game has, is 1 MiB and 44 bytes.
    constexpr std::int64_t LargestImage = std::int64_t(16) << 20;
    const std::optional<LocatedImage> found = Locate(slot, entry);
    if (!found) return EntryError::NotFound;
    const LocatedImage& located = *found;
    // A damaged size must not decide how much memory ReadSlotBytes takes: above 16777216 bytes, or
    // when the image runs past the end of the file, it is refused.
    if (located.ImageSize > LargestImage ||
        located.ImageOffset + located.ImageSize > change_.Length(InContainer))
        return EntryError::Damaged;
    place = {located.ImageOffset, located.ImageSize, {located.ShownWidth, located.ShownHeight}};
    return EntryError::None;
}

EntryError EntryWriter::ReadSlotBytes(int slot, int entry, std::vector<std::uint8_t>& bytes,
                                      VisibleSize& shown) const {
    BytesPlace place;
    if (const EntryError error = LocateSlotBytes(slot, entry, place); error != EntryError::None)
        return error;
    // The vector is resized before the read, so after a failed read its contents mean nothing; the
    // shown size is set only on success.
    bytes.resize(std::size_t(place.Size));
    if (!change_.ReadAt(InContainer, place.Position, bytes.data(), bytes.size()))
        return EntryError::Damaged;
    shown = place.Shown;
    return EntryError::None;
}

// Puts an image's raw bytes, texture header included, into a slot. With an equal size they are
// written over the entry's own image or found to be there already; otherwise they are appended.
// Unlike WriteSlotBitmap it appends when the old bytes are shared, keeps the rest of the info row
// and leaves the enable bit alone.
EntryError EntryWriter::WriteSlotBytes(const std::vector<std::uint8_t>& bytes, VisibleSize shown,
                                       int slot, int entry) {
    const std::optional<LocatedImage> found = Locate(slot, entry);
    if (!found) return EntryError::NotFound;
    const LocatedImage& located = *found;
    const std::int64_t length = change_.Length(InContainer);
    if (located.ImageOffset + located.ImageSize > length) return EntryError::Damaged;
    // Every path below writes the entry's info row, the append its item row too.
    if (const EntryError error = OwnRows(located, slot); error != EntryError::None) return error;
    std::uint8_t shownBytes[4];
    StoreLE16(shownBytes, std::uint16_t(shown.Width));
    StoreLE16(shownBytes + 2, std::uint16_t(shown.Height));

    if (std::int64_t(bytes.size()) == located.ImageSize) {
        // A blank image may be shared by several entries: only bytes of a larger image, its own,
        // are written over; bytes that are there already need no write.
        const bool own = !IsBlank(located) &&
                         OwnBytes(slot, entry, located.ImageOffset,
                                  located.ImageOffset + located.ImageSize) == EntryError::None;
        // Putting a blank back on a blank that several entries share ends here: the 48 bytes
        // match, so only the shown size is written and the file does not grow.
        bool same = false;
        if (!own) {
            std::vector<std::uint8_t> there(bytes.size());
            same = change_.ReadAt(InContainer, located.ImageOffset, there.data(), there.size()) &&
                   there == bytes;
        }
        if (own || same) {
            if (own) change_.Write(InContainer, located.ImageOffset, bytes.data(), bytes.size());
            change_.Write(InContainer, located.InfoRowOffset + 4, shownBytes, sizeof shownBytes);
            return EntryError::None;
        }
    }
    // Measured to the end of the new image: a length of 5000, 48 new bytes and a set at 1000 give
    // 4048 to hold against the limit.
    if (length < located.SetOffset ||
        length + std::int64_t(bytes.size()) - located.SetOffset > MaxStoredPosition)
        return EntryError::PositionTooLarge;
    const std::int64_t at = change_.Append(bytes.data(), bytes.size());
    std::uint8_t itemRow[ItemRowSize];
    StoreLE32(itemRow, std::uint32_t(at - located.SetOffset));
    StoreLE32(itemRow + 4, std::uint32_t(bytes.size()));
    change_.Write(InContainer, located.ItemRowOffset, itemRow, sizeof itemRow);
    change_.Write(InContainer, located.InfoRowOffset + 4, shownBytes, sizeof shownBytes);
    MoveImage(slot, entry, at, at + std::int64_t(bytes.size()));
    return EntryError::None;
}

// Entry 9 has its bit in byte 12 + 1 = 13 under mask 0x40, so switching it on turns 0x80 into
// 0xC0. A bit that is already right queues no write and still counts as success.
EntryError EntryWriter::SetEnableBit(int entry, bool on) {
    if (!change_.HasEnableTable()) return EntryError::NoEnableTable;
    const std::int64_t position = EnableBitPosition(entry);
    std::uint8_t byte;
    // A bit beyond the end of the table is not written: the table keeps its size.
    if (!change_.ReadAt(ChangeTarget::EnableTable, position, &byte, 1))
        return EntryError::EnableTableShort;
    const std::uint8_t mask = EnableBitMask(entry);
    const std::uint8_t changed = on ? (byte | mask) : (byte & ~mask);
    if (changed != byte) change_.Write(ChangeTarget::EnableTable, position, &changed, 1);
    return EntryError::None;
}

// Ignores the result, so a table too short for the entry does not fail the image change around it;
// SetEnableBit called directly reports it.
void EntryWriter::SetEnableBitIfPresent(int entry, bool on) {
    if (change_.HasEnableTable()) SetEnableBit(entry, on);
}

// The mark is a number of queued writes: those after it are dropped, and when there are none the
// map is kept.
void EntryWriter::RollBackTo(std::size_t mark) {
    if (change_.QueuedWrites() <= mark) return;
    change_.DropWritesAfter(mark);
    // The regions followed the dropped writes: they are read again, through the queue, when next
    // needed.
    regions_.reset();
    imageRegion_.clear();
}

// Builds the map in two passes: first headers and tables, which must not overlap, then a region
// for each image and each block of other data. It works on local vectors and stores them at the
// end, so a failure leaves the map unloaded and the next EnsureRegions tries again.
EntryError EntryWriter::LoadRegions() {
    const ChangeSource source(change_);
    const ContainerReader reader(source);
    const std::int64_t length = source.Length();
    const std::optional<std::vector<BlockRow>> blocks = reader.Blocks();
    if (!blocks) return EntryError::Damaged;

    // The headers and tables first: they must hold together (inside the file, no two sharing a
    // byte) before a single row is read. A set named by two blocks overlaps itself, so every set
    // is counted once, and the rows read below fit in the file's length however many blocks a
    // damaged count claims.
    std::vector<Region> regions;
    // With 4 blocks this region runs from 0 to 48, the end exclusive.
    regions.push_back({0, FileHeaderSize + BlockRowSize * std::int64_t(blocks->size())});
    std::vector<std::optional<ImageSetHeader>> sets(blocks->size());
    for (std::size_t k = 0; k < blocks->size(); ++k) {
        const BlockRow& block = (*blocks)[k];
        if (!reader.HoldsImageSet(block.Position)) continue; // a block of other data
        sets[k] = reader.SetAt(block.Position);
        // SetAt reads only the first 20 bytes, so whether the whole 32-byte header lies inside the
        // file needs its own check.
        if (!sets[k] || block.Position + SetHeaderSize > length) return EntryError::Damaged;
        const ImageSetHeader& set = *sets[k];
        if (set.ItemTableEnd() > length || set.InfoTableEnd() > length) return EntryError::Damaged;
        regions.push_back({set.Position, set.Position + SetHeaderSize});
        // The last number marks the region as a table of block k; OwnRows lets a row lie only in
        // regions that carry its own slot's number.
        regions.push_back({set.ItemTable, set.ItemTableEnd(), -1, -1, int(k)});
        regions.push_back({set.InfoTable, set.InfoTableEnd(), -1, -1, int(k)});
    }
    std::vector<Region> tables = regions;
    // Sorted by start, one pass finds any overlap: a table must begin at or after the furthest end
    // so far. 0 to 48, 48 to 80 and 80 to 112 pass; were the third to begin at 79, the container
    // would be refused.
    std::sort(tables.begin(), tables.end(),
              [](const Region& a, const Region& b) { return a.Begin < b.Begin; });
    std::int64_t reach = 0;
    for (const Region& table : tables) {
        // An empty table shares no byte with anything, so its position does not matter.
        if (table.End == table.Begin) continue;
        if (table.Begin < reach) return EntryError::Damaged;
        reach = table.End;
    }

    // Element [k][t] is the place in regions of image t of block k; a block of other data keeps an
    // empty list. The numbers stay valid because regions is only appended to from here on.
    std::vector<std::vector<std::size_t>> index(blocks->size());
    for (std::size_t k = 0; k < blocks->size(); ++k) {
        if (!sets[k]) {
            const BlockRow& block = (*blocks)[k];
            // The block row alone tells how far other data reaches. With it in the map, image and
            // row writes into it are refused.
            regions.push_back({block.Position, block.Position + block.Size}); // other data
            continue;
        }
        const ImageSetHeader& set = *sets[k];
        // This size is bounded: the first pass has shown that the item table ends inside the file.
        std::vector<std::uint8_t> items(std::size_t(ItemRowSize * set.Entries));
        if (!source.ReadAt(set.ItemTable, items.data(), items.size())) return EntryError::Damaged;
        index[k].resize(std::size_t(set.Entries));
        for (std::int64_t t = 0; t < set.Entries; ++t) {
            // A row of 500 and 48 in a set at 1000 gives the region 1500 to 1548. Overlapping
            // images are no error at this point: OwnBytes judges only the bytes about to be
            // written.
            const std::int64_t at = set.Position + LoadLE32(items.data() + ItemRowSize * t);
            const std::int64_t bytes = LoadLE32(items.data() + ItemRowSize * t + 4);
            index[k][std::size_t(t)] = regions.size();
            regions.push_back({at, at + bytes, int(k), int(t)});
        }
    }
    regions_ = std::move(regions);
    imageRegion_ = std::move(index);
    return EntryError::None;
}

// A loaded map is kept until RollBackTo clears it; in between, MoveImage keeps it in step with the
// queued writes.
EntryError EntryWriter::EnsureRegions() {
    return regions_ ? EntryError::None : LoadRegions();
}

// Succeeds when, shared blanks apart, no region but the entry's own touches the range. Ends are
// exclusive, so 1000 to 1048 and 1048 to 1096 do not touch. An entry missing from the index has no
// region of its own, and whatever lies in the range then counts as foreign. The whole map is
// walked on each call.
EntryError EntryWriter::OwnBytes(int slot, int entry, std::int64_t begin, std::int64_t end) {
    if (const EntryError error = EnsureRegions(); error != EntryError::None) return error;
    const std::vector<Region>& regions = *regions_;
    std::size_t own = regions.size();
    if (std::size_t(slot) < imageRegion_.size() &&
        std::size_t(entry) < imageRegion_[std::size_t(slot)].size())
        own = imageRegion_[std::size_t(slot)][std::size_t(entry)];
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        if (i == own || r.End <= begin || end <= r.Begin) continue;
        // Blank images sharing one place: a blank written there stays a blank for both.
        const bool sharedBlank = r.Set >= 0 && r.Begin == begin &&
                                 r.End - r.Begin == BlankImageSize && end - begin == BlankImageSize;
        if (!sharedBlank) return EntryError::NotOwnBytes;
    }
    return EntryError::None;
}

EntryError EntryWriter::OwnRows(const LocatedImage& located, int slot) {
    if (const EntryError error = EnsureRegions(); error != EntryError::None) return error;
    // The rows lie in the slot's own tables, which hold together with every other table; no
    // image and no block of other data may reach into them.
    const std::pair<std::int64_t, std::int64_t> rows[] = {
        {located.ItemRowOffset, located.ItemRowOffset + ItemRowSize},
        {located.InfoRowOffset, located.InfoRowOffset + InfoRowSize}};
    for (const auto& [begin, end] : rows)
        for (const Region& r : *regions_) {
            // Overlap with the slot's own table is expected, as the row lies inside it; any other
            // region found there is refused.
            if (r.End <= begin || end <= r.Begin) continue;
            if (r.TableOf != slot) return EntryError::NotOwnBytes;
        }
    return EntryError::None;
}

// Does nothing while no map is loaded: the next load reads the rows through the queue and finds
// the new place by itself.
void EntryWriter::MoveImage(int slot, int entry, std::int64_t begin, std::int64_t end) {
    if (!regions_ || std::size_t(slot) >= imageRegion_.size() ||
        std::size_t(entry) >= imageRegion_[std::size_t(slot)].size())
        return;
    Region& region = (*regions_)[imageRegion_[std::size_t(slot)][std::size_t(entry)]];
    region.Begin = begin;
    region.End = end;
}

// A null or empty picture leaves its slot unchanged and out of the undo step: pictures for slots 0
// and 2 give the bits 1 + 4 = 5.
EntryChangeResult WriteEntryImages(const std::string& gameDir, int entry,
                                   const std::array<const Bitmap*, SlotCount>& pictures) {
    StepPlan plan{StepKind::Replace, 0, {{entry, 0}}};
    for (int slot = 0; slot < SlotCount; ++slot)
        if (pictures[slot] && !pictures[slot]->Empty()) plan.Entries[0].second |= 1u << slot;
    return RunChange(gameDir, &plan, [&](EntryWriter& writer, EntryChangeResult& result) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (!pictures[slot] || pictures[slot]->Empty()) continue;
            // The first refusal ends the command and names its slot; writes already queued for
            // earlier slots are then not committed.
            result.Error = writer.WriteSlotBitmap(*pictures[slot], slot, entry);
            if (!result.Ok()) {
                result.Slot = slot;
                return false;
            }
        }
        return true;
    });
}

// Blanks the entry in all image sets, then switches it off. The switch cannot fail the command,
// even without an enable table.
EntryChangeResult BlankEntry(const std::string& gameDir, int entry) {
    const StepPlan plan{StepKind::Delete, 0, {{entry, AllSlots}}};
    return RunChange(gameDir, &plan, [&](EntryWriter& writer, EntryChangeResult& result) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            result.Error = writer.BlankSlot(slot, entry);
            if (!result.Ok()) {
                result.Slot = slot;
                return false;
            }
        }
        writer.SetEnableBitIfPresent(entry, false);
        return true;
    });
}

// With a equal to b each SwapSlot returns at once and no undo step is recorded, but the change is
// still opened and committed. The enable bits stay with their entry numbers.
EntryChangeResult SwapEntryImages(const std::string& gameDir, int a, int b) {
    const StepPlan plan{StepKind::Swap, 0, {{a, AllSlots}, {b, AllSlots}}};
    return RunChange(gameDir, a == b ? nullptr : &plan,
                     [&](EntryWriter& writer, EntryChangeResult& result) {
                         for (int slot = 0; slot < SlotCount; ++slot) {
                             result.Error = writer.SwapSlot(slot, a, b);
                             if (!result.Ok()) {
                                 result.Slot = slot;
                                 return false;
                             }
                         }
                         return true;
                     });
}

// No image changes, so the plan carries no slot bits; the direction goes into Detail as 1 or 0. A
// missing or short table is an error here, unlike in BlankEntry.
EntryChangeResult SetEntryEnabled(const std::string& gameDir, int entry, bool on) {
    const StepPlan plan{StepKind::Switch, on ? 1 : 0, {{entry, 0}}};
    return RunChange(gameDir, &plan, [&](EntryWriter& writer, EntryChangeResult& result) {
        result.Error = writer.SetEnableBit(entry, on);
        return result.Ok();
    });
}

// Goes through all switches even after a failure. The first error is kept and the bits that could
// be set are committed all the same, so an error here does not mean that nothing changed.
EntryChangeResult SetEntriesEnabled(const std::string& gameDir,
                                    const std::vector<EnableSwitch>& switches) {
    // Loading the list brings the bits in line with the images: no step of the user's.
    return RunChange(gameDir, nullptr, [&](EntryWriter& writer, EntryChangeResult& result) {
        for (const EnableSwitch& change : switches)
            if (const EntryError error = writer.SetEnableBit(change.Entry, change.On);
                error != EntryError::None && result.Ok())
                result.Error = error;
        return true;
    });
}

} // namespace visagist
