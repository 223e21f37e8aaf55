/*
 * Builds a demo game folder: a container of painted portraits in four sizes, a table saying which
 * entries have images, an executable with a version record and, when a documents folder is given,
 * a file of officers who use some of the portraits. WriteSampleGame writes the container first, so
 * a size the layout refuses stops the run before the other files. The container, the table, the
 * blank count and the choice of faces share one blank test with the same options, which keeps them
 * in agreement.
 */
#include "SampleGame.h"

#include "PortraitPainter.h"
#include "support/ContainerWriter.h"
#include "support/PeWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <memory>
#include <set>
#include <vector>

namespace visagist::sample {
namespace {

using fixtures::Bytes;
namespace fs = std::filesystem;

std::string Reason() {
    return std::strerror(errno);
}

void WriteWhole(const fs::path& path, const Bytes& bytes) {
    try {
        fixtures::WriteFileBytes(path.string(), bytes);
    } catch (const std::exception& error) {
        throw WriteFailure("cannot write " + path.string() + ": " + error.what());
    }
}

void MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw WriteFailure("cannot create " + folder.string() + ": " + error.message());
}

// The container is written front to back through one buffered stream: at 2000 entries it is
// over 2 GB and never held in memory.
std::uint64_t WriteContainer(const fs::path& path, const SampleGameOptions& options) {
    fixtures::ContainerShape shape;
    shape.headerTail = {0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
    for (const fixtures::SlotShape& slot : fixtures::kStandardSlots) {
        auto& images = shape.sets.emplace_back();
        for (int entry = 0; entry < options.entries; ++entry)
            images.push_back(
                fixtures::IsStandardBlank(entry, options.blankEvery)
                    ? fixtures::ContainerShape::Image{}
                    : fixtures::ContainerShape::Image{fixtures::TextureSizeFor(slot.edge),
                                                      slot.shownWidth, slot.shownHeight});
    }
    shape.extraBlockSizes.push_back(kForeignBlockSize);
    fixtures::LayOutContainer(shape); // refuses a size beyond 32-bit positions before any write

    // Opening with "wb" empties an existing file, which is why the layout is settled first. The
    // deleter closes the file when an exception leaves this function.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) throw WriteFailure("cannot write " + path.string() + ": " + Reason());
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);

    std::vector<Bytes> headers;
    for (const fixtures::SlotShape& slot : fixtures::kStandardSlots)
        headers.push_back(fixtures::TextureHeaderBytes(slot.edge));
    const Bytes blank = fixtures::BlankImageBytes();

    const auto layout = fixtures::StreamContainer(
        shape,
        [&](int set, int entry, Bytes& image) {
            // This must be the same test that shaped the layout above, so that the bytes supplied
            // match the size reserved for the entry.
            if (fixtures::IsStandardBlank(entry, options.blankEvery)) {
                image = blank;
                return;
            }
            image.assign(headers[set].begin(), headers[set].end());
            image.resize(fixtures::TextureSizeFor(fixtures::kStandardSlots[set].edge));
            // The set number doubles as the painter's slot number, so kStandardSlots has to keep
            // the order small, micro, half-body, medium head. Seed and entry are the same in each
            // set, so the sizes of one entry share a figure.
            PaintPortrait(DesignFigure(options.seed, entry), entry, set, image.data() + 44);
        },
        [](int, Bytes& block) {
            // Some other data the game keeps in the same file; it does not begin with "LINK".
            block.clear();
            fixtures::PutText(block, "SCNR");
            // Starts after the four letters and fills the block to the size given to the layout.
            // The shifted term moves the pattern on by one every 256 bytes: byte 4 is 28, byte 260
            // is 1821 modulo 256, or 29.
            for (std::size_t i = 4; i < kForeignBlockSize; ++i)
                block.push_back(static_cast<std::uint8_t>(i * 7 + (i >> 8)));
        },
        [&](const std::uint8_t* data, std::size_t size) {
            if (std::fwrite(data, 1, size, file.get()) != size)
                throw WriteFailure("cannot write " + path.string() + ": " + Reason());
        });
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw WriteFailure("cannot write " + path.string() + ": " + Reason());
    // release() gives up ownership first, so the deleter cannot close the file a second time;
    // closing by hand lets its error be reported.
    if (std::fclose(file.release()) != 0)
        throw WriteFailure("cannot write " + path.string() + ": " + Reason());
    return layout.fileSize;
}

// Converts UTF-8 text to the game's code page with glibc's iconv.
Bytes Encode(const std::string& text, const char* codePage) {
    iconv_t converter = iconv_open(codePage, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no converter for ") + codePage);
    std::string input = text;
    char* in = input.data();
    std::size_t inLeft = input.size();
    // Room for four output bytes per input byte and a little over: a name of 6 UTF-8 bytes gets
    // 32, while GBK needs 4 for its two characters.
    std::vector<char> output(4 * input.size() + 8);
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error("cannot encode " + text + " in " + codePage);
    return Bytes(output.data(), out);
}

struct OfficerName {
    const char* first;
    const char* second;
};

void WriteEditData(const SampleGameOptions& options, SampleGameResult& result) {
    static constexpr OfficerName kSimplified[] = {
        {"赵", "云龙"}, {"林", "清风"}, {"韩", "明远"}, {"苏", "若水"}, {"欧阳", "子衡"}};
    static constexpr OfficerName kTraditional[] = {
        {"趙", "雲龍"}, {"林", "清風"}, {"韓", "明遠"}, {"蘇", "若水"}, {"歐陽", "子衡"}};
    static constexpr OfficerName kJapanese[] = {
        {"高橋", "翔"}, {"森", "蒼真"}, {"藤原", "光"}, {"桜井", "遥"}, {"小林", "誠"}};
    const OfficerName* names = kSimplified;
    const char* codePage = "GBK";
    fs::path userFolder;
    if (options.language == 1028) {
        names = kTraditional, codePage = "BIG5", userFolder = "TecmoKoei/San12 tc";
    } else if (options.language == 1041) {
        names = kJapanese, codePage = "CP932", userFolder = "TecmoKoei/San12";
    }

    // Faces on the user-made officers' own entries (1200 to 1279) when the file has them, and
    // on ordinary entries; always on entries that carry images.
    auto listed = [&options](int entry) {
        return entry < options.entries && !fixtures::IsStandardBlank(entry, options.blankEvery);
    };
    std::vector<int> faces;
    // With 10 as blankEvery, 2000 entries give 1200, 1201, 3, 17 and 42, since 1279 is blank; 120
    // entries give 3, 17, 42, 88 and 1. The limit of five matches the rows in each name table.
    for (int wanted : {1200, 1201, 1279, 3, 17, 42, 88, 1, 0})
        if (listed(wanted) && faces.size() < 5) faces.push_back(wanted);
    // Tops up from the lowest entries, skipping those already taken. Three entries with none blank
    // give 1, 0, 2; if all are blank, no officer is recorded.
    for (int entry = 0; entry < options.entries && faces.size() < 5; ++entry)
        if (listed(entry) && std::find(faces.begin(), faces.end(), entry) == faces.end())
            faces.push_back(entry);

    std::vector<fixtures::OfficerRecord> records;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        // The low two bits of the face field are not part of the portrait number.
        const auto face = static_cast<std::uint16_t>(faces[k] << 2 | (k % 4));
        // Entry 17 in second place is stored as 17 * 4 + 1 = 69, and 69 >> 2 gives 17 back.
        records.push_back(
            {Encode(names[k].first, codePage), Encode(names[k].second, codePage), face});
    }
    const fs::path path = fs::path(options.documentsDir) / userFolder / "Edit" / "makedata.s12";
    WriteWhole(path, fixtures::EditDataBytes(records));
    result.editDataPath = path.string();
}

} // namespace

SampleGameResult WriteSampleGame(const SampleGameOptions& options) {
    SampleGameResult result;
    const fs::path gameDir(options.gameDir);
    MakeFolder(gameDir);

    result.containerSize = WriteContainer(gameDir / "resfiles_01.bin", options);
    // true counts as 1: 120 entries with blankEvery 10 give 12 blanks, from 9 to 119.
    for (int entry = 0; entry < options.entries; ++entry)
        result.blankEntries += fixtures::IsStandardBlank(entry, options.blankEvery);

    WriteWhole(gameDir / "Data" / "KAODATA.S12",
               fixtures::EnableTableBytes(options.entries, [&options](int entry) {
                   return !fixtures::IsStandardBlank(entry, options.blankEvery);
               }));
    const auto language = static_cast<std::uint16_t>(options.language);
    WriteWhole(gameDir / "San12.exe", fixtures::PeExecutableBytes(fixtures::VersionResourceBytes(
                                          fixtures::GameVersionRecord(language))));
    if (!options.documentsDir.empty()) WriteEditData(options, result);
    return result;
}

} // namespace visagist::sample
