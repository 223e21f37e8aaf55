/*
 * Exercises the reading and changing of single images in a container, from the lookup of an
 * image's place through its pixels to the enable bit of its entry. A fixture builds a container
 * with a known layout, a routine acts on it through the game folder or the container's path, and
 * the test compares the file's bytes with the layout and with a copy taken before. Item rows give
 * an image's position relative to its set, while the layout and the located records count from the
 * start of the file. Refused changes are held to leaving the container byte for byte as it was.
 */
#include "game/Container.h"

#include "GameFolder.h"
#include "common/ByteOrder.h"
#include "support/ContainerWriter.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

std::uint32_t U32At(const Bytes& bytes, std::uint64_t position) {
    return fx::GetU32(bytes, std::size_t(position));
}

// Four entries, entry 2 blank in every set.
fx::ContainerSpec SmallSpec() {
    return fx::StandardContainer(4, 3);
}

// The arguments follow the order of the bytes in a pixel: blue, green, red, alpha. Giving them
// different values lets a test see swapped channels.
Bitmap Solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bitmap.Row(y) + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        }
    return bitmap;
}

} // namespace

TEST(ContainerBasics, LittleEndianNumbersAndTextureEdges) {
    // The second group has its top bit set, so a load that extends the sign of a byte would give a
    // wrong number.
    const std::uint8_t bytes[8] = {0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(LoadLE32(bytes), 0x12345678u);
    EXPECT_EQ(LoadLE32(bytes + 4), 0x89ABCDEFu);
    EXPECT_EQ(LoadLE16(bytes + 4), 0xCDEFu);
    // The numbers are powers of two: 6, 5, 9 and 7 stand for edges of 64, 32, 512 and 128 pixels.
    const std::pair<PortraitType, int> cases[] = {{PortraitType::SmallHead, 6},
                                                  {PortraitType::MicroHead, 5},
                                                  {PortraitType::HalfBody, 9},
                                                  {PortraitType::MediumHead, 7}};
    for (auto [type, l] : cases) {
        EXPECT_EQ(TextureEdgeLog2(type), l) << int(type);
        EXPECT_EQ(TypeOfSlot(SlotOf(type)), type);
    }
}

TEST(ContainerBasics, OpenGameFileModes) {
    TempFolder folder;
    fx::WriteFileBytes(folder.Path() + "Data/KAODATA.S12", Bytes(16, 0));
    // Names match without regard to letter case; invalid modes are refused; nothing is created.
    for (std::uint8_t mode : {0x40, 0x41, 0x42, 0x00, 0x20}) {
        EXPECT_TRUE(OpenGameFile(folder.Path() + "data/kaodata.s12", mode).IsOpen()) << int(mode);
    }
    // 0x43 fails by its low digit, as 0 to 2 are accepted above, while 0x50 and 0xF2 fail by their
    // high digit.
    for (std::uint8_t mode : {0x43, 0x50, 0xF2}) {
        EXPECT_FALSE(OpenGameFile(folder.Path() + "Data/KAODATA.S12", mode).IsOpen()) << int(mode);
    }
    EXPECT_FALSE(OpenGameFile(folder.Path() + "missing.bin", ModeWrite).IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "missing.bin"));
}

TEST(LocateSlot, FillsTheRecordFromTheTables) {
    GameFolder game(SmallSpec());
    for (int slot = 0; slot < 4; ++slot) {
        for (int entry = 0; entry < 4; ++entry) {
            // The record's offsets count from the start of the file, although the item row stores
            // the image's position relative to the set.
            const std::optional<LocatedImage> located = LocateSlot(game.containerPath, slot, entry);
            ASSERT_TRUE(located);
            const LocatedImage& record = *located;
            EXPECT_EQ(record.SetEntries, 4);
            EXPECT_EQ(record.SetOffset, std::int64_t(game.layout.blockOffsets[slot]));
            EXPECT_EQ(record.ImageOffset, std::int64_t(game.layout.imageOffsets[slot][entry]));
            EXPECT_EQ(record.ItemRowOffset, std::int64_t(game.layout.itemRowOffsets[slot][entry]));
            EXPECT_EQ(record.InfoRowOffset, std::int64_t(game.layout.infoRowOffsets[slot][entry]));
            const bool blank = entry == 2;
            // A blank image is a 44-byte header and one pixel of four bytes, 48 in total, and its
            // info row shows 1 x 1.
            EXPECT_EQ(record.ImageSize,
                      blank ? 48 : TextureByteSize(TextureEdgeOf(TypeOfSlot(slot))));
            EXPECT_EQ(record.ShownWidth, blank ? 1 : fx::kStandardSlots[slot].shownWidth);
            EXPECT_EQ(record.ShownHeight, blank ? 1 : fx::kStandardSlots[slot].shownHeight);
        }
        EXPECT_FALSE(LocateSlot(game.containerPath, slot, 4)) << "entry equal to the count";
    }
}

TEST(LocateSlot, RefusesUnusableFiles) {
    TempFolder folder;
    // One good container is copied and damaged in a different place for each case, so a refusal
    // can only come from that damage.
    const Bytes good = fx::BuildContainer(SmallSpec());
    struct Case {
        const char* name;
        Bytes bytes;
        int slot;
    };
    Bytes notLink = good;
    notLink[0] = 'X';
    Bytes fewBlocks = good;
    // With two blocks only slots 0 and 1 exist, so slot 2 is the first that must be refused.
    fx::SetU32(fewBlocks, 4, 2);
    const fx::ContainerLayout layout = [] {
        fx::ContainerLayout l;
        fx::BuildContainer(SmallSpec(), &l);
        return l;
    }();
    // Four bytes keep the position in the first item row and lose its size.
    Bytes truncatedTables(good.begin(), good.begin() + layout.itemRowOffsets[0][0] + 4);
    Bytes setBeyondEnd = good;
    fx::SetU32(setBeyondEnd, 16 + 8 * 1, 0xFFFFFF00u);
    const Case cases[] = {
        {"not LINK", notLink, 0},
        {"two blocks, slot 2", fewBlocks, 2},
        {"tables cut off", truncatedTables, 0},
        {"set beyond the end", setBeyondEnd, 1},
        {"empty file", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        // The writing routines take the folder and not the path, so the damaged file must carry
        // the container's own name there.
        const std::string path = folder.Path() + "resfiles_01.bin";
        fx::WriteFileBytes(path, c.bytes);
        EXPECT_FALSE(LocateSlot(path, c.slot, 0)) << c.name;
        EXPECT_TRUE(ReadSlotBitmap(path, 0).Empty()) << c.name;
        EXPECT_FALSE(WritePicture(folder.Path(), Solid(4, 4, 1, 2, 3, 4), c.slot, 0)) << c.name;
        EXPECT_FALSE(BlankImage(folder.Path(), c.slot, 0)) << c.name;
        // Compared after both attempts to change the file, so a refusal that comes only after a
        // first write would show.
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    }
    EXPECT_FALSE(LocateSlot(folder.Path() + "missing.bin", 0, 0));
}

TEST(ReadSlotBitmap, ReadsTheTexturePixelsTopRowFirst) {
    GameFolder game(SmallSpec());
    const Bytes file = game.Container();
    for (int slot : {0, 1, 3}) {
        const std::uint64_t at = game.layout.imageOffsets[slot][1];
        const Bitmap bitmap = ReadSlotBitmap(game.containerPath, std::int64_t(at));
        const int edge = TextureEdgeOf(TypeOfSlot(slot));
        ASSERT_EQ(bitmap.Width(), edge);
        ASSERT_EQ(bitmap.Height(), edge);
        ASSERT_EQ(bitmap.Format(), PixelFormat::Bgra32);
        // The pixels start 44 bytes into the image and are expected in the bitmap unchanged, with
        // neither rows nor channels reordered.
        EXPECT_TRUE(std::equal(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize(),
                               file.begin() + std::ptrdiff_t(at + 44)));
    }
    // The blank image (1 × 1) and textures below 16 × 16 give no picture.
    EXPECT_TRUE(
        ReadSlotBitmap(game.containerPath, std::int64_t(game.layout.imageOffsets[0][2])).Empty());
}

// 0xFF means 2 to the power 15 for both edges. At four bytes a pixel that is exactly 4 GiB, which
// becomes zero in 32 bits, so a size computed too narrowly would pass the comparison with the
// file's size.
TEST(ReadSlotBitmap, ADimensionByteThatLiesAboutTheSizeGivesNoPicture) {
    fx::ContainerSpec spec = SmallSpec();
    GameFolder game(spec);
    Bytes file = game.Container();
    // Claims 32768 × 32768: far more pixels than the file holds.
    file[game.layout.imageOffsets[1][0] + 38] = 0xFF;
    fx::WriteFileBytes(game.containerPath, file);
    EXPECT_TRUE(
        ReadSlotBitmap(game.containerPath, std::int64_t(game.layout.imageOffsets[1][0])).Empty());
    // A picture of 32 x 32 needs 4096 bytes and only 100 are left, so the result must be empty and
    // not a partly filled picture.
    EXPECT_TRUE(ReadRawPixels(game.containerPath, 32, 32, std::int64_t(file.size()) - 100).Empty());
}

TEST(WriteSlotBitmap, OverAFullTextureWritesInPlace) {
    GameFolder game(SmallSpec());
    const Bytes before = game.Container();
    // A larger picture is cut at the right and bottom, never scaled.
    Bitmap picture = Solid(40, 50, 10, 20, 30, 40);
    // Marks the first byte, so the test can tell that the top left corner is kept when the picture
    // is cut.
    picture.Row(0)[0] = 99;
    ASSERT_TRUE(WritePicture(game.gameDir, picture, 1, 0));
    const Bytes after = game.Container();
    ASSERT_EQ(after.size(), before.size());
    const std::uint64_t pixels = game.layout.imageOffsets[1][0] + 44;
    for (std::uint64_t i = 0; i < after.size(); ++i) {
        // Skips the 4096 bytes of pixels; the image's header, the tables and the other images must
        // stay the same.
        if (i >= pixels && i < pixels + 4 * 32 * 32) continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the pixels changed";
    }
    EXPECT_EQ(after[pixels], 99);
    // The last byte is the alpha of pixel (31, 31), which shows that the writing goes to the very
    // end of the texture.
    EXPECT_EQ(after[pixels + 4 * 32 * 32 - 1], 40);
    const Bitmap back =
        ReadSlotBitmap(game.containerPath, std::int64_t(game.layout.imageOffsets[1][0]));
    EXPECT_EQ(back.Row(31)[4 * 31 + 2], 30);
}

TEST(WriteSlotBitmap, IntoABlankImageAppendsANewTexture) {
    GameFolder game(SmallSpec());
    const Bytes before = game.Container();
    // Starts with the bits off, so the write has to switch on entry 2 itself. Entry 1 shows that
    // its neighbour is left alone.
    fx::WriteFileBytes(game.tablePath, fx::EnableTableBytes(4, [](int) { return false; }));
    // A smaller picture is padded with opaque white.
    ASSERT_TRUE(WritePicture(game.gameDir, Solid(20, 20, 1, 2, 3, 4), 1, 2));
    const Bytes after = game.Container();
    // The new texture takes 44 + 4 * 32 * 32 = 4140 bytes at the end of the file. The 48 bytes of
    // the blank image stay where they are.
    ASSERT_EQ(after.size(), before.size() + 4140);
    const std::uint64_t set = game.layout.blockOffsets[1];
    const std::uint64_t item = game.layout.itemRowOffsets[1][2];
    const std::uint64_t info = game.layout.infoRowOffsets[1][2];
    // The old file size is where the texture begins; the row stores it relative to the set.
    EXPECT_EQ(U32At(after, item), before.size() - set);
    EXPECT_EQ(U32At(after, item + 4), 4140u);
    // Width and height at + 4 and + 6 become the full edge of 32, although the picture was only 20
    // x 20.
    const Bytes wantInfo = {0, 0, 0, 0, 32, 0, 32, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(wantInfo.begin(), wantInfo.end(), after.begin() + std::ptrdiff_t(info)));
    const Bytes header = fx::TextureHeaderBytes(32);
    EXPECT_TRUE(
        std::equal(header.begin(), header.end(), after.begin() + std::ptrdiff_t(before.size())));
    EXPECT_TRUE(game.EnableBit(2));
    EXPECT_FALSE(game.EnableBit(1));

    const Bitmap back = ReadSlotBitmap(game.containerPath, std::int64_t(before.size()));
    ASSERT_EQ(back.Width(), 32);
    // The picture's own alpha of 4 is kept; only the padding is opaque.
    EXPECT_EQ(back.Row(0)[3], 4);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Pixel (31, 31) lies outside the 20 x 20 picture, so it must be padding.
    EXPECT_TRUE(std::equal(white, white + 4, back.Row(31) + 4 * 31));
}

TEST(WriteSlotBitmap, AnImageThatIsNotAFullTextureOfTheSlotGetsANewOne) {
    // Slot 1 entry 0 holds a 16 × 16 texture; entry 1 a 32 × 32 texture with a wrong dimension
    // byte. Writing a 32 × 32 picture in place would run past either image's own bytes.
    fx::ContainerSpec spec = SmallSpec();
    // This image has 44 + 1024 bytes, so 4096 bytes of pixels written in place would run over what
    // follows it.
    spec.sets[1].images[0].bytes = fx::TextureBytes(16, 7u);
    GameFolder game(spec);
    game.ChangeContainer(
        [](Bytes& b, const fx::ContainerLayout& l) { b[l.imageOffsets[1][1] + 38] = 0x44; });
    // The second round takes its copy after the first has appended, so each round is held to a
    // growth of one texture.
    for (int entry : {0, 1}) {
        const Bytes before = game.Container();
        ASSERT_TRUE(WritePicture(game.gameDir, Solid(32, 32, 5, 6, 7, 8), 1, entry));
        const Bytes after = game.Container();
        EXPECT_EQ(after.size(), before.size() + 4140) << entry;
        // Covers the header, the block table and set 0, so the block sizes recorded in the table
        // do not change with an append.
        EXPECT_TRUE(std::equal(before.begin(),
                               before.begin() + std::ptrdiff_t(game.layout.blockOffsets[1]),
                               after.begin()));
        // The old image's bytes are untouched.
        const std::uint64_t old = game.layout.imageOffsets[1][entry];
        // 44 + 16 * 16 * 4 is the whole image for entry 0. For entry 1 it is the header with the
        // wrong byte and the first quarter of the pixels.
        EXPECT_TRUE(std::equal(before.begin() + std::ptrdiff_t(old),
                               before.begin() + std::ptrdiff_t(old + 44 + 16 * 16 * 4),
                               after.begin() + std::ptrdiff_t(old)));
    }
}

TEST(WriteSlotBitmap, RefusesAnAppendBeyondWhatThirtyTwoBitsCanStore) {
    GameFolder game(SmallSpec());
    // An append would start at the end of the file, 0x100000000 bytes past the set, one more than
    // an item row can store. Cut to 32 bits it would be 0 and point at the set's own header.
    const std::uint64_t setOffset = game.layout.blockOffsets[1];
    // A sparse tail brings the end of the file to 4 GiB past the micro-head set.
    ASSERT_EQ(::truncate(game.containerPath.c_str(), off_t(setOffset + 0x100000000ull)), 0);
    // Only the size is compared, because reading the whole file would mean loading more than 4
    // GiB.
    const auto sizeBefore = std::filesystem::file_size(game.containerPath);
    // The enable table is compared too, as a refused picture must not switch its entry on.
    const Bytes tableBefore = game.Table();
    EXPECT_FALSE(WritePicture(game.gameDir, Solid(32, 32, 1, 1, 1, 1), 1, 2));
    EXPECT_EQ(std::filesystem::file_size(game.containerPath), sizeBefore);
    EXPECT_EQ(game.Table(), tableBefore);
    // The row must still lead to the old blank image, so the refusal has to come before the tables
    // are changed.
    const std::optional<LocatedImage> record = LocateSlot(game.containerPath, 1, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->SetEntries, 4);
    EXPECT_EQ(record->ImageSize, 48);
}

TEST(WriteSlotBitmap, AnImageLyingOutsideTheFileIsNotWritten) {
    GameFolder game(SmallSpec());
    const Bytes file = game.ChangeContainer([](Bytes& b, const fx::ContainerLayout& l) {
        fx::SetU32(b, std::size_t(l.itemRowOffsets[3][1]), 0xFFFFF000u);
    });
    // The picture has the exact edge of the slot, so the image's place is the only reason left to
    // refuse it.
    EXPECT_FALSE(WritePicture(game.gameDir, Solid(128, 128, 1, 1, 1, 1), 3, 1));
    EXPECT_FALSE(BlankImage(game.gameDir, 3, 1));
    EXPECT_EQ(game.Container(), file);
}

TEST(BlankSlot, MakesTheBlankImageAndSwitchesTheEntryOff) {
    GameFolder game(SmallSpec());
    const Bytes before = game.Container();
    ASSERT_TRUE(BlankImage(game.gameDir, 0, 1));
    const Bytes after = game.Container();
    // Blanking works in place: the position stays, the size drops to 48, and the rest of the old
    // texture remains in the file unreferenced.
    EXPECT_EQ(after.size(), before.size());
    const std::uint64_t image = game.layout.imageOffsets[0][1];
    EXPECT_EQ(U32At(after, game.layout.itemRowOffsets[0][1]),
              U32At(before, game.layout.itemRowOffsets[0][1]));
    EXPECT_EQ(U32At(after, game.layout.itemRowOffsets[0][1] + 4), 48u);
    // Two 16-bit ones side by side, the width and the height of 1 x 1.
    EXPECT_EQ(U32At(after, game.layout.infoRowOffsets[0][1] + 4), 0x00010001u);
    EXPECT_EQ(U32At(after, image + 8), 48u);
    // Zero in both half bytes means 2 to the power 0, an edge of one pixel, in agreement with the
    // size of 48.
    EXPECT_EQ(after[image + 38], 0);
    // The single pixel is stored as the bytes 54 51 40 FF: blue, green, red and a full alpha.
    EXPECT_EQ(U32At(after, image + 44), 0xFF405154u);
    EXPECT_FALSE(game.EnableBit(1));
    EXPECT_TRUE(ReadSlotBitmap(game.containerPath, std::int64_t(image)).Empty());
    // The next write appends a new texture.
    ASSERT_TRUE(WritePicture(game.gameDir, Solid(64, 64, 1, 2, 3, 4), 0, 1));
    // The row now claims 48 bytes, so the old space is not used again although the texture once
    // fitted there. The file grows by 44 + 4 * 64 * 64 = 16428 bytes.
    EXPECT_EQ(game.Container().size(), before.size() + 16428);
    EXPECT_TRUE(game.EnableBit(1));
}

TEST(BlankSlot, RefusesAnImageShorterThanTheBlankImage) {
    fx::ContainerSpec spec = SmallSpec();
    // Twenty bytes are fewer than the 48 of a blank image, so blanking in place would write 28
    // bytes over whatever follows.
    spec.sets[0].images[1].bytes = Bytes(20, 0xAB);
    GameFolder game(spec);
    const Bytes before = game.Container();
    EXPECT_FALSE(BlankImage(game.gameDir, 0, 1));
    EXPECT_EQ(game.Container(), before);
    // The entry stays enabled: the bit may only go off once the image has been blanked.
    EXPECT_TRUE(game.EnableBit(1));
}

TEST(SwapEntries, ExchangesOnlyTheItemRows) {
    GameFolder game(SmallSpec());
    const Bytes before = game.Container();
    // Swapping an entry with itself counts as success and leaves the file alone.
    EXPECT_TRUE(SwapEntryImages(game.gameDir, 1, 1).Ok());
    EXPECT_EQ(game.Container(), before);
    ASSERT_TRUE(SwapEntryImages(game.gameDir, 0, 2).Ok());
    const Bytes swapped = game.Container();
    for (int slot = 0; slot < 4; ++slot) {
        const auto& items = game.layout.itemRowOffsets[slot];
        EXPECT_EQ(U32At(swapped, items[0]), U32At(before, items[2]));
        EXPECT_EQ(U32At(swapped, items[0] + 4), U32At(before, items[2] + 4));
        EXPECT_EQ(U32At(swapped, items[2]), U32At(before, items[0]));
        // The info row stays with its entry, so only the image's position and size move.
        const auto& infos = game.layout.infoRowOffsets[slot];
        EXPECT_EQ(U32At(swapped, infos[0] + 4), U32At(before, infos[0] + 4));
    }
    // The reversed order must undo the first swap byte for byte, which shows that the two entries
    // are treated alike.
    ASSERT_TRUE(SwapEntryImages(game.gameDir, 2, 0).Ok());
    EXPECT_EQ(game.Container(), before);
}

TEST(SwapEntries, ChangesNothingWhenAnEntryIsMissingFromOneSet) {
    // The half-body set has only two entries: entry 3 exists in the other sets only.
    fx::ContainerSpec spec = SmallSpec();
    // Sets 0 and 1 do have entry 3 and come before this one. The rows of the four sets must
    // therefore be found before the first is written, or two sets would already be swapped when
    // the third fails.
    spec.sets[2].images.resize(2);
    GameFolder game(spec);
    const Bytes before = game.Container();
    EXPECT_FALSE(SwapEntryImages(game.gameDir, 0, 3).Ok());
    // A half-swapped entry would show one person's head on another's half-body.
    EXPECT_EQ(game.Container(), before);
}

TEST(SetEnableBit, ChangesOneBitOfTheTable) {
    // The second argument leaves the enable table out, so the first call has nothing to change and
    // must not create a file.
    GameFolder game(SmallSpec(), false);
    EXPECT_FALSE(SetEntryEnabled(game.gameDir, 9, true).Ok()) << "no table";
    EXPECT_FALSE(std::filesystem::exists(game.tablePath));
    // The bits start at byte 12, so 14 bytes hold two bytes of them, for entries 0 to 15.
    fx::WriteFileBytes(game.tablePath, Bytes(14, 0));
    ASSERT_TRUE(SetEntryEnabled(game.gameDir, 9, true).Ok());
    // Entry 9 is in byte 12 + 9 / 8 = 13. Bits count from the top, so 9 % 8 = 1 gives 0x80 >> 1 =
    // 0x40.
    EXPECT_EQ(game.Table()[13], 0x40);
    ASSERT_TRUE(SetEntryEnabled(game.gameDir, 9, true).Ok());
    // Enabling twice leaves the bit on, so the bit is set and not toggled.
    EXPECT_EQ(game.Table()[13], 0x40);
    ASSERT_TRUE(SetEntryEnabled(game.gameDir, 0, false).Ok());
    EXPECT_EQ(game.Table()[12], 0x00);
    ASSERT_TRUE(SetEntryEnabled(game.gameDir, 8, true).Ok());
    ASSERT_TRUE(SetEntryEnabled(game.gameDir, 9, false).Ok());
    // Entry 8 is the top bit of the same byte; clearing entry 9 must leave it set.
    EXPECT_EQ(game.Table()[13], 0x80);
    // A bit beyond the end of the table is not written: the table keeps its size.
    EXPECT_FALSE(SetEntryEnabled(game.gameDir, 16, true).Ok());
    // The bit of entry 16 would be in byte 14, the first one past the end.
    EXPECT_EQ(game.Table().size(), 14u);
}
