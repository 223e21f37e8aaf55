// The container rebuild: the layout it writes, the damaged files it refuses without writing, the
// progress it reports and the temporary file it leaves behind (none). Expected files come from
// the fixture writer, which lays a container out exactly as the game does.

#include "GameFolder.h"
#include "common/FileIo.h"
#include "game/Container.h"
#include "game/Rebuild.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace visagist {
namespace {

using fixtures::Bytes;
using testing::ReadBytes;
namespace fs = std::filesystem;

// Small textures keep the files small; the rebuild does not look inside the images.
fixtures::ContainerSpec SmallSpec() {
    using fixtures::BlankImageBytes;
    using fixtures::TextureBytes;
    fixtures::ContainerSpec spec;
    spec.headerTail = {1, 2, 3, 4, 5, 6, 7, 8};
    spec.sets = {
        {{{TextureBytes(16, 1u), 16, 16}, {TextureBytes(16, 2u), 16, 16}, {BlankImageBytes()}}},
        {{{BlankImageBytes()}, {TextureBytes(8, 3u), 8, 8}, {TextureBytes(8, 4u), 8, 8}}},
        {{{TextureBytes(32, 5u), 24, 32}, {TextureBytes(32, 6u), 24, 32}, {BlankImageBytes()}}},
        {{{TextureBytes(16, 7u), 12, 16}, {BlankImageBytes()}, {TextureBytes(16, 8u), 12, 16}}},
        {}, // an image set without entries
    };
    spec.extraBlocks = {Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'e', 't', 0, 1, 2, 3}};
    return spec;
}

struct LooseOptions {
    bool strays = true;   // stray bytes before every set, image and block, and after the last
    bool reversed = true; // images stored from the last entry to the first
};

// The same entries as a container looks after some editing: images anywhere in the file, no
// padding after them, no trailers, abandoned bytes around them.
Bytes LooseContainer(const fixtures::ContainerSpec& spec, LooseOptions options = {}) {
    using namespace fixtures;
    auto stray = [&](Bytes& file, const char* text) {
        if (options.strays) PutText(file, text);
    };
    Bytes file;
    PutText(file, "LINK");
    const std::size_t blockCount = spec.sets.size() + spec.extraBlocks.size();
    PutU32(file, std::uint32_t(blockCount));
    file.insert(file.end(), spec.headerTail.begin(), spec.headerTail.end());
    const std::size_t blockTable = file.size();
    PutZeros(file, 8 * blockCount);
    std::size_t block = 0;
    auto closeBlock = [&](std::size_t start) {
        SetU32(file, blockTable + 8 * block, std::uint32_t(start));
        SetU32(file, blockTable + 8 * block + 4, std::uint32_t(file.size() - start));
        ++block;
    };
    for (const ImageSetSpec& set : spec.sets) {
        stray(file, "old set");
        const std::size_t start = file.size();
        const auto entries = std::uint32_t(set.images.size());
        PutImageSetHead(file, entries);
        const std::size_t items = file.size();
        PutZeros(file, 8 * entries);
        for (const SetImage& image : set.images) {
            PutU32(file, 0);
            PutU16(file, image.shownWidth);
            PutU16(file, image.shownHeight);
            PutU32(file, 0);
        }
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t t = options.reversed ? entries - 1 - i : i;
            stray(file, "abandoned");
            SetU32(file, items + 8 * t, std::uint32_t(file.size() - start));
            SetU32(file, items + 8 * t + 4, std::uint32_t(set.images[t].bytes.size()));
            file.insert(file.end(), set.images[t].bytes.begin(), set.images[t].bytes.end());
        }
        closeBlock(start);
    }
    for (const Bytes& extra : spec.extraBlocks) {
        stray(file, "--");
        const std::size_t start = file.size();
        file.insert(file.end(), extra.begin(), extra.end());
        closeBlock(start);
    }
    stray(file, "a texture appended and later abandoned");
    return file;
}

// Fills the bytes of every set header and info row that the system never interprets, so that a
// test sees them carried over.
void MarkUninterpreted(Bytes& file) {
    using fixtures::GetU32;
    const std::uint32_t blocks = GetU32(file, 4);
    for (std::uint32_t k = 0; k < blocks; ++k) {
        const std::size_t set = GetU32(file, 16 + 8 * k);
        if (set + 4 > file.size() ||
            std::string(file.begin() + set, file.begin() + set + 4) != "LINK")
            continue;
        const std::uint32_t entries = GetU32(file, set + 4);
        fixtures::SetU32(file, set + 12, 0xA1A2A3A4u + k);
        for (std::size_t i = 20; i < 32; ++i)
            file[set + i] = std::uint8_t(0xB0 + i + k);
        for (std::uint32_t t = 0; t < entries; ++t) {
            const std::size_t info = set + 32 + 8 * entries + 12 * t;
            fixtures::SetU32(file, info, 0xC0000000u + t);
            fixtures::SetU32(file, info + 8, 0xD0000000u + t);
        }
    }
}

class RebuildTest : public ::testing::Test {
protected:
    void Write(const Bytes& bytes) { fixtures::WriteFileBytes(path_, bytes); }
    // A temporary file of a rebuild, under the fixed name or a random one of its own.
    bool TempFileExists() const {
        for (const auto& item : fs::directory_iterator(dir_))
            if (item.path().filename().string().rfind("resfiles_01.bin.New", 0) == 0) return true;
        return false;
    }

    testing::TempFolder folder_;
    std::string dir_ = folder_.Path(), path_ = dir_ + "resfiles_01.bin";
};

TEST_F(RebuildTest, LooseContainerIsRewrittenInEntryOrder) {
    const fixtures::ContainerSpec spec = SmallSpec();
    Bytes old = LooseContainer(spec);
    Bytes expected = fixtures::BuildContainer(spec);
    MarkUninterpreted(old);
    MarkUninterpreted(expected);
    Write(old);

    const RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(result.OldSize, std::int64_t(old.size()));
    EXPECT_EQ(result.NewSize, std::int64_t(expected.size()));
    EXPECT_EQ(result.Reduction(), std::int64_t(old.size()) - std::int64_t(expected.size()));
    EXPECT_GT(result.Reduction(), 0);
    EXPECT_FALSE(TempFileExists());
}

// Full images in table order and nothing abandoned: the copy still gains four zero bytes after
// every full image and a trailer after every set, so the reduction is negative.
TEST_F(RebuildTest, TightContainerGrowsByPaddingAndTrailers) {
    const fixtures::ContainerSpec spec = SmallSpec();
    const Bytes old = LooseContainer(spec, {false, false});
    Write(old);

    const RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), fixtures::BuildContainer(spec));
    const int fullImages = 8, sets = 5;
    EXPECT_EQ(result.Reduction(), -4 * (fullImages + sets));
}

TEST_F(RebuildTest, GameLayoutIsKeptByteForByte) {
    const Bytes file = fixtures::BuildContainer(SmallSpec());
    Write(file);
    for (int round = 0; round < 2; ++round) {
        const RebuildResult result = RebuildContainer(path_);
        ASSERT_TRUE(result.Ok()) << int(result.Error);
        EXPECT_EQ(result.Reduction(), 0);
        EXPECT_EQ(ReadBytes(path_), file);
    }
}

// Pictures read through the container routines are the same before and after, for every entry
// and slot, when the file holds an appended texture and the remains of a blanked one.
TEST_F(RebuildTest, ContainerRoutinesReadTheSamePictures) {
    const int entries = 4;
    Write(fixtures::BuildContainer(fixtures::StandardContainer(entries, 2)));
    Bitmap picture(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            picture.Row(y)[4 * x] = std::uint8_t(x * 6 + y);
    const std::string gameDir = FolderOf(path_);
    ASSERT_TRUE(testing::WritePicture(gameDir, picture, 1, 1)); // entry 1 was blank: appended
    ASSERT_TRUE(testing::WritePicture(gameDir, picture, 2, 3));
    ASSERT_TRUE(testing::BlankImage(gameDir, 3, 0)); // leaves the old pixels behind

    struct Seen {
        Bitmap picture;
        std::int64_t size;
        std::uint16_t width, height;
    };
    auto readAll = [&] {
        std::vector<Seen> seen;
        for (int slot = 0; slot < SlotCount; ++slot)
            for (int entry = 0; entry < entries; ++entry) {
                const LocatedImage record = LocateSlot(path_, slot, entry).value_or(LocatedImage{});
                EXPECT_EQ(record.SetEntries, entries);
                seen.push_back({ReadSlotBitmap(path_, record.ImageOffset), record.ImageSize,
                                record.ShownWidth, record.ShownHeight});
            }
        return seen;
    };
    const std::vector<Seen> before = readAll();
    const auto oldSize = fs::file_size(path_);

    const RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_LT(fs::file_size(path_), oldSize);
    const std::vector<Seen> after = readAll();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i / entries) + " entry " +
                     std::to_string(i % entries));
        EXPECT_EQ(after[i].picture, before[i].picture);
        EXPECT_EQ(after[i].size, before[i].size);
        EXPECT_EQ(after[i].width, before[i].width);
        EXPECT_EQ(after[i].height, before[i].height);
    }
    EXPECT_FALSE(after[1 * entries + 1].picture.Empty());
}

struct DamageCase {
    const char* name;
    RebuildError error;
    std::function<void(Bytes&, const fixtures::ContainerLayout&)> damage;
};

// Block 0 is the first image set (3 entries), block 5 the block that is not an image set.
const DamageCase kDamageCases[] = {
    {"empty file", RebuildError::NotContainer, [](Bytes& f, auto&) { f.clear(); }},
    {"no LINK", RebuildError::NotContainer, [](Bytes& f, auto&) { f[0] = 'X'; }},
    {"header cut short", RebuildError::Damaged, [](Bytes& f, auto&) { f.resize(10); }},
    {"block table past the end", RebuildError::Damaged,
     [](Bytes& f, auto&) { fixtures::SetU32(f, 4, 0x10000000u); }},
    {"other block past the end", RebuildError::Damaged,
     [](Bytes& f, auto&) { fixtures::SetU32(f, 16 + 8 * 5 + 4, 1000); }},
    {"other block starting past the end", RebuildError::Damaged,
     [](Bytes& f, auto&) { fixtures::SetU32(f, 16 + 8 * 5, std::uint32_t(f.size() + 1)); }},
    {"set header cut short", RebuildError::Damaged,
     [](Bytes& f, auto&) {
         fixtures::SetU32(f, 16 + 8 * 5, std::uint32_t(f.size()));
         fixtures::PutText(f, "LINK");
     }},
    {"entry count past the end", RebuildError::Damaged,
     [](Bytes& f, const fixtures::ContainerLayout& l) {
         fixtures::SetU32(f, l.blockOffsets[0] + 4, 1000000);
         fixtures::SetU32(f, l.blockOffsets[0] + 16, 32 + 8 * 1000000);
     }},
    {"item table elsewhere", RebuildError::Damaged,
     [](Bytes& f, const fixtures::ContainerLayout& l) {
         fixtures::SetU32(f, l.blockOffsets[1] + 8, 40);
     }},
    {"info table elsewhere", RebuildError::Damaged,
     [](Bytes& f, const fixtures::ContainerLayout& l) {
         fixtures::SetU32(f, l.blockOffsets[1] + 16, 0);
     }},
    {"image position past the end", RebuildError::Damaged,
     [](Bytes& f, const fixtures::ContainerLayout& l) {
         fixtures::SetU32(f, l.itemRowOffsets[2][1], std::uint32_t(f.size()));
     }},
    {"image size past the end", RebuildError::Damaged,
     [](Bytes& f, const fixtures::ContainerLayout& l) {
         fixtures::SetU32(f, l.itemRowOffsets[3][2] + 4, 0x7FFFFFFF);
     }},
};

TEST_F(RebuildTest, DamagedContainerIsRefusedBeforeAnythingIsWritten) {
    fixtures::ContainerLayout layout;
    const Bytes good = fixtures::BuildContainer(SmallSpec(), &layout);
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.damage(file, layout);
        Write(file);
        int calls = 0;
        const RebuildResult result = RebuildContainer(path_, [&](const RebuildProgress&) {
            ++calls;
            return true;
        });
        EXPECT_EQ(result.Error, c.error);
        // A damaged container says what lies where, in the check's terms.
        EXPECT_EQ(result.Damage.has_value(), c.error == RebuildError::Damaged);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(ReadBytes(path_), file);
        EXPECT_FALSE(TempFileExists());
    }
}

// 4100 item rows share one half-body texture: a 1 MB file whose copy would pass 4 GiB.
TEST_F(RebuildTest, CopyThatWouldPassFourGigabytesIsRefused) {
    using namespace fixtures;
    const std::uint32_t entries = 4100;
    Bytes file;
    PutText(file, "LINK");
    PutU32(file, 1);
    PutZeros(file, 8);
    PutU32(file, 24);
    PutU32(file, 0);
    const std::size_t set = file.size();
    PutImageSetHead(file, entries);
    const std::uint32_t imageAt = 32 + 20 * entries;
    const Bytes texture = TextureBytes(512, 1u);
    for (std::uint32_t t = 0; t < entries; ++t) {
        PutU32(file, imageAt);
        PutU32(file, std::uint32_t(texture.size()));
    }
    PutZeros(file, 12 * entries);
    file.insert(file.end(), texture.begin(), texture.end());
    SetU32(file, 20, std::uint32_t(file.size() - set));
    Write(file);

    const RebuildResult result = RebuildContainer(path_);
    EXPECT_EQ(result.Error, RebuildError::TooLarge);
    EXPECT_EQ(ReadBytes(path_), file);
    EXPECT_FALSE(TempFileExists());
}

TEST_F(RebuildTest, MissingFileIsReported) {
    const RebuildResult result = RebuildContainer(path_);
    EXPECT_EQ(result.Error, RebuildError::CannotOpen);
    EXPECT_EQ(result.Io.Error, IoError::NotFound) << "the system's reason, for the window's text";
    EXPECT_EQ(result.Io.Path, path_);
    EXPECT_FALSE(TempFileExists());
}

TEST_F(RebuildTest, ProgressCountsEveryImageAndEveryOtherBlock) {
    const fixtures::ContainerSpec spec = SmallSpec();
    Write(LooseContainer(spec));
    const auto newSize = std::int64_t(fixtures::BuildContainer(spec).size());

    std::vector<std::pair<int, std::int64_t>> steps;
    std::int64_t lastBytes = 0;
    const RebuildResult result = RebuildContainer(path_, [&](const RebuildProgress& step) {
        steps.emplace_back(step.ImageSet ? step.Block : -step.Block, step.Entry);
        EXPECT_GE(step.BytesWritten, lastBytes);
        EXPECT_LE(step.BytesWritten, newSize);
        EXPECT_EQ(step.NewSize, newSize);
        lastBytes = step.BytesWritten;
        return true;
    });
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    // Blocks 1 to 4 have three entries each, block 5 none; block 6 is not an image set.
    const std::vector<std::pair<int, std::int64_t>> expected = {
        {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1},
        {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}, {-6, 1}};
    EXPECT_EQ(steps, expected);
}

TEST_F(RebuildTest, StoppingFromTheProgressKeepsTheOldFile) {
    const Bytes old = LooseContainer(SmallSpec());
    Write(old);
    int calls = 0;
    const RebuildResult result =
        RebuildContainer(path_, [&](const RebuildProgress&) { return ++calls < 5; });
    EXPECT_EQ(result.Error, RebuildError::Cancelled);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(ReadBytes(path_), old);
    EXPECT_FALSE(TempFileExists());

    // A callback that throws leaves the same state behind, its exception passed on.
    EXPECT_THROW(RebuildContainer(path_,
                                  [](const RebuildProgress& step) -> bool {
                                      if (step.Block == 3) throw std::runtime_error("window gone");
                                      return true;
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path_), old);
    EXPECT_FALSE(TempFileExists());
}

// Temporary files left by interrupted rebuilds are removed (one that is a link without writing
// through it); a folder of that name is no obstacle, the new file having a name of its own.
TEST_F(RebuildTest, LeftOverTemporaryFile) {
    const fixtures::ContainerSpec spec = SmallSpec();
    const Bytes old = LooseContainer(spec);
    const Bytes expected = fixtures::BuildContainer(spec);

    Write(old);
    fixtures::WriteFileBytes(path_ + ".New", Bytes(100000, 0x5A));
    RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_FALSE(TempFileExists());

    Write(old);
    const Bytes victim = {'k', 'e', 'e', 'p'};
    fixtures::WriteFileBytes(dir_ + "victim", victim);
    fs::create_symlink(dir_ + "victim", path_ + ".New");
    result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(dir_ + "victim"), victim);
    EXPECT_EQ(ReadBytes(path_), expected);

    Write(old);
    fixtures::WriteFileBytes(path_ + ".New.Ab12Cd", Bytes(100, 0x5A));
    result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_FALSE(TempFileExists());

    Write(old);
    fs::create_directories(path_ + ".New/inside");
    result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_TRUE(fs::is_directory(path_ + ".New/inside"));
}

// The new file keeps the old one's permissions, and a container reached through a link is
// rebuilt where it lies, the link left as it was.
TEST_F(RebuildTest, PermissionsAndLinksAreKept) {
    const fixtures::ContainerSpec spec = SmallSpec();
    fs::create_directories(dir_ + "store");
    const std::string real = dir_ + "store/resfiles_01.bin";
    fixtures::WriteFileBytes(real, LooseContainer(spec));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, path_);

    const RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadBytes(real), fixtures::BuildContainer(spec));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(fs::exists(real + ".New"));
}

} // namespace
} // namespace visagist
