/*
 * Generates the portrait files from their table layouts, with deterministic pixels. For the
 * container, sizes come first: LayOutContainer turns a shape into absolute positions, and
 * StreamContainer writes the tables from them and then pulls the image bytes from the sources in
 * file order. BuildContainer runs the same path with a sink that collects into memory. The two
 * passes must agree on every gap and trailer, or the tables would point to the wrong bytes. The
 * smaller files are zero-filled buffers patched at fixed offsets.
 */
#include "support/ContainerWriter.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace visagist::fixtures {
namespace {

// 64 gives 6, while 100 stops at 7 and is refused because 128 differs from it; zero and negative
// edges fail the same comparison. The limit of 15 keeps l * 17 within one byte, 255 at most.
int Log2OfEdge(int edge) {
    int l = 0;
    while ((1 << l) < edge)
        ++l;
    if ((1 << l) != edge || l > 15)
        throw std::invalid_argument("texture edge must be a power of two up to 32768");
    return l;
}

// splitmix32-style mixing: neighbouring seeds and pixels give unrelated values.
std::uint32_t Mix(std::uint32_t value) {
    value += 0x9E3779B9u;
    value = (value ^ (value >> 16)) * 0x85EBCA6Bu;
    value = (value ^ (value >> 13)) * 0xC2B2AE35u;
    return value ^ (value >> 16);
}

std::uint32_t FitsU32(std::uint64_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("container position beyond the 32-bit fields of the file");
    return static_cast<std::uint32_t>(value);
}

std::uint32_t BlockCount(const ContainerShape& shape) {
    return FitsU32(shape.sets.size() + shape.extraBlockSizes.size());
}

} // namespace

Bytes TextureHeaderBytes(int edge) {
    const int l = Log2OfEdge(edge);
    Bytes header;
    PutText(header, "GT1G0500");
    PutU32(header, TextureSizeFor(edge));
    PutU32(header, 32);
    PutU32(header, 1);
    PutZeros(header, 12);
    PutU32(header, 4);
    // Multiplying by 17 puts l into both halves of the dimension byte: edge 64 has l = 6, and 6 *
    // 17 = 102 = 0x66.
    for (std::uint8_t byte : {0x10, 0x01, l * 17, 0, 0, 0x10, 0x21, 0})
        PutU8(header, byte);
    return header;
}

Bytes TextureBytes(int edge, const std::function<std::array<std::uint8_t, 4>(int x, int y)>& bgra) {
    Bytes texture = TextureHeaderBytes(edge);
    texture.reserve(TextureSizeFor(edge));
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
            const std::array<std::uint8_t, 4> pixel = bgra(x, y);
            texture.insert(texture.end(), pixel.begin(), pixel.end());
        }
    return texture;
}

Bytes TextureBytes(int edge, std::uint32_t seed) {
    Bytes texture = TextureHeaderBytes(edge);
    texture.resize(TextureSizeFor(edge));
    const std::uint32_t base = Mix(seed);
    // Each step of Mix can be undone, so different inputs give different outputs and no two pixels
    // of one texture share a value. The pixels start at 44, right after the header.
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(edge) * edge; ++pixel)
        SetU32(texture, 44 + 4 * pixel, Mix(base ^ static_cast<std::uint32_t>(pixel)));
    return texture;
}

Bytes BlankImageBytes() {
    Bytes blank;
    PutText(blank, "GT1G0500");
    PutU32(blank, kBlankImageSize);
    PutU32(blank, 32);
    PutU32(blank, 1);
    PutZeros(blank, 12);
    PutU32(blank, 4);
    for (std::uint8_t byte : {0x10, 0x01, 0x00, 0, 0, 0x10, 0x21, 0}) // dimension 1 × 1
        PutU8(blank, byte);
    for (std::uint8_t byte : {0x54, 0x51, 0x40, 0xFF})
        PutU8(blank, byte);
    return blank;
}

ContainerLayout LayOutContainer(const ContainerShape& shape) {
    ContainerLayout layout;
    const std::uint32_t blocks = BlockCount(shape);
    // The block table has one 8-byte row per block, sets and extra blocks alike: with four blocks
    // the first set starts at 48.
    std::uint64_t position = 16 + 8ull * blocks;
    for (const auto& set : shape.sets) {
        const std::uint64_t entries = set.size();
        layout.blockOffsets.push_back(position);
        auto& images = layout.imageOffsets.emplace_back();
        auto& items = layout.itemRowOffsets.emplace_back();
        auto& infos = layout.infoRowOffsets.emplace_back();
        // The set's head takes 32 bytes, then each entry has an 8-byte item row and a 12-byte info
        // row. With two entries the first image starts at 72 from the set's start.
        std::uint64_t relative = 32 + 20 * entries;
        for (std::uint64_t entry = 0; entry < entries; ++entry) {
            items.push_back(position + 32 + 8 * entry);
            infos.push_back(position + 32 + 8 * entries + 12 * entry);
            images.push_back(position + relative);
            FitsU32(relative);
            const std::uint32_t size = set[entry].size;
            // StreamContainer emits its 4-byte gap under the same condition, an image larger than
            // 48 bytes; change both together, or later images shift away from their item rows.
            relative += size + (size > kBlankImageSize ? 4 : 0);
        }
        // Taken before the trailer is added, so the size in the block table excludes it while the
        // next block's position still counts it.
        layout.blockSizes.push_back(FitsU32(relative));
        FitsU32(position);
        position += relative + kSetTrailer.size();
    }
    for (std::uint64_t size : shape.extraBlockSizes) {
        layout.blockOffsets.push_back(FitsU32(position));
        layout.blockSizes.push_back(FitsU32(size));
        position += size;
    }
    if (position > (1ull << 32)) throw std::length_error("container larger than 4 GiB");
    layout.fileSize = position;
    return layout;
}

void PutImageSetHead(Bytes& out, std::uint32_t entries) {
    PutText(out, "LINK");
    PutU32(out, entries);
    PutU32(out, 32);
    PutU32(out, 0);
    PutU32(out, 32 + 8 * entries);
    PutZeros(out, 12);
}

ContainerLayout StreamContainer(const ContainerShape& shape, const ImageSource& images,
                                const BlockSource& extraBlocks, const ByteSink& sink) {
    const ContainerLayout layout = LayOutContainer(shape);
    auto emit = [&sink](const Bytes& bytes) { sink(bytes.data(), bytes.size()); };

    Bytes head;
    PutText(head, "LINK");
    PutU32(head, BlockCount(shape));
    head.insert(head.end(), shape.headerTail.begin(), shape.headerTail.end());
    // The layout lists the sets first and the extra blocks after them, the order in which the
    // bodies are written below. The casts lose nothing, as LayOutContainer has checked these
    // values.
    for (std::size_t block = 0; block < layout.blockOffsets.size(); ++block) {
        PutU32(head, static_cast<std::uint32_t>(layout.blockOffsets[block]));
        PutU32(head, static_cast<std::uint32_t>(layout.blockSizes[block]));
    }
    emit(head);

    const Bytes gap(4, 0);
    const Bytes trailer(kSetTrailer.begin(), kSetTrailer.end());
    Bytes image;
    for (std::size_t set = 0; set < shape.sets.size(); ++set) {
        const auto& entries = shape.sets[set];
        const auto count = static_cast<std::uint32_t>(entries.size());
        const std::uint64_t setOffset = layout.blockOffsets[set];
        Bytes tables;
        PutImageSetHead(tables, count);
        for (std::uint32_t entry = 0; entry < count; ++entry) {
            // Item rows count from the set's start, whereas the layout holds absolute positions.
            PutU32(tables, static_cast<std::uint32_t>(layout.imageOffsets[set][entry] - setOffset));
            PutU32(tables, entries[entry].size);
        }
        for (const auto& entry : entries) {
            PutU32(tables, 0);
            PutU16(tables, entry.shownWidth);
            PutU16(tables, entry.shownHeight);
            PutU32(tables, 0);
        }
        emit(tables);
        for (std::uint32_t entry = 0; entry < count; ++entry) {
            image.clear();
            images(static_cast<int>(set), static_cast<int>(entry), image);
            // The tables with the promised sizes have already gone to the sink, so a differing
            // image cannot be accommodated any more. What was emitted before the throw stays
            // there.
            if (image.size() != entries[entry].size)
                throw std::length_error("image bytes differ from the size in the shape");
            emit(image);
            if (image.size() > kBlankImageSize) emit(gap);
        }
        emit(trailer);
    }
    Bytes block;
    for (std::size_t extra = 0; extra < shape.extraBlockSizes.size(); ++extra) {
        block.clear();
        extraBlocks(static_cast<int>(extra), block);
        if (block.size() != shape.extraBlockSizes[extra])
            throw std::length_error("block bytes differ from the size in the shape");
        emit(block);
    }
    return layout;
}

Bytes BuildContainer(const ContainerSpec& spec, ContainerLayout* layout) {
    ContainerShape shape;
    shape.headerTail = spec.headerTail;
    for (const auto& set : spec.sets) {
        auto& images = shape.sets.emplace_back();
        for (const auto& image : set.images)
            images.push_back({FitsU32(image.bytes.size()), image.shownWidth, image.shownHeight});
    }
    for (const auto& block : spec.extraBlocks)
        shape.extraBlockSizes.push_back(block.size());

    Bytes file;
    const ContainerLayout built = StreamContainer(
        shape,
        [&spec](int set, int entry, Bytes& image) { image = spec.sets[set].images[entry].bytes; },
        [&spec](int extra, Bytes& block) { block = spec.extraBlocks[extra]; },
        [&file](const std::uint8_t* data, std::size_t size) {
            file.insert(file.end(), data, data + size);
        });
    if (layout) *layout = built;
    return file;
}

std::uint32_t StandardImageSeed(std::uint32_t seed, int set, int entry) {
    // The set goes into the top byte, so entries below 2^24 cannot collide with those of another
    // set.
    return Mix(Mix(seed) ^ static_cast<std::uint32_t>(set) << 24 ^
               static_cast<std::uint32_t>(entry));
}

bool IsStandardBlank(int entry, int blankEvery) {
    // With blankEvery 5, entries 4, 9 and 14 are blank. Testing for a positive value first also
    // avoids a remainder by zero.
    return blankEvery > 0 && entry % blankEvery == blankEvery - 1;
}

ContainerSpec StandardContainer(int entries, int blankEvery, std::uint32_t seed) {
    ContainerSpec spec;
    for (int set = 0; set < static_cast<int>(kStandardSlots.size()); ++set) {
        const SlotShape& slot = kStandardSlots[set];
        auto& images = spec.sets.emplace_back().images;
        for (int entry = 0; entry < entries; ++entry) {
            if (IsStandardBlank(entry, blankEvery))
                images.push_back({BlankImageBytes(), 1, 1});
            else
                images.push_back({TextureBytes(slot.edge, StandardImageSeed(seed, set, entry)),
                                  slot.shownWidth, slot.shownHeight});
        }
    }
    return spec;
}

Bytes EnableTableBytes(int entries, const std::function<bool(int)>& on) {
    // The bit count is rounded up to whole bytes: 10 entries take 12 + 2 = 14 bytes, and entry 9
    // is bit 0x40 of byte 13.
    Bytes table(12 + (entries + 7) / 8, 0);
    for (int entry = 0; entry < entries; ++entry)
        if (on(entry)) table[12 + entry / 8] |= static_cast<std::uint8_t>(0x80 >> (entry % 8));
    return table;
}

Bytes DataBinBytes(const std::map<int, std::u16string>& names,
                   const std::function<bool(int)>& builtIn) {
    Bytes file(16250, 0);
    for (const auto& [entry, name] : names) {
        if (entry < 0 || entry >= 2000)
            throw std::out_of_range("data.bin holds names for entries 0 to 1999");
        // Units beyond the name's length stay zero from the initial fill, as do entries without a
        // name. The second unit of entry 1 lands at byte 10.
        for (std::size_t unit = 0; unit < name.size() && unit < 4; ++unit)
            SetU16(file, 8 * entry + 2 * unit, static_cast<std::uint16_t>(name[unit]));
    }
    for (int entry = 0; entry < 2000; ++entry)
        if (builtIn(entry))
            file[16000 + entry / 8] |= static_cast<std::uint8_t>(0x80 >> (entry % 8));
    return file;
}

Bytes EditDataBytes(const std::vector<OfficerRecord>& records) {
    if (records.size() > kEditDataRecords)
        throw std::out_of_range("the edit data holds 150 officer records");
    Bytes file(kEditDataHead + kEditDataRecordSize * kEditDataRecords, 0);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const OfficerRecord& record = records[k];
        if (record.firstPart.size() > 4 || record.secondPart.size() > 4)
            throw std::invalid_argument("a name part holds at most 4 bytes");
        // Record 1 starts at 288, with its first part at 293 and its face field at 344. The 4-byte
        // limit on the parts leaves a zero byte after each of them.
        const std::size_t start = kEditDataHead + kEditDataRecordSize * k;
        std::copy(record.secondPart.begin(), record.secondPart.end(), file.begin() + start);
        std::copy(record.firstPart.begin(), record.firstPart.end(), file.begin() + start + 5);
        SetU16(file, start + 56, record.faceField);
    }
    return file;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path target(path);
    // A bare file name has an empty parent path, which create_directories must not be given.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a failure that shows only then, such as a
    // full disk, is reported like a failed open or write.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace visagist::fixtures
