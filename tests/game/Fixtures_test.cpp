// The fixture writers checked against offsets worked out by hand from the file layouts, so that
// a fault in a writer cannot hide behind the reader it is meant to test.

#include "support/ContainerWriter.h"
#include "support/PeWriter.h"

#include <gtest/gtest.h>

namespace visagist::fixtures {
namespace {

std::uint32_t U32At(const Bytes& bytes, std::size_t position) {
    return GetU32(bytes, position);
}
std::uint16_t U16At(const Bytes& bytes, std::size_t position) {
    return GetU16(bytes, position);
}
// Copies by raw iterator arithmetic, so position + count must not pass the end of bytes. Where a
// test asserts the size first, ASSERT ends it before a slice could read beyond a short buffer.
Bytes Slice(const Bytes& bytes, std::size_t position, std::size_t count) {
    return Bytes(bytes.begin() + position, bytes.begin() + position + count);
}

TEST(TextureFixture, HeaderAndPixelOrder) {
    // The pixel callback puts x in the first byte and y in the second, so swapped axes, a flipped
    // row order or reordered channels all change the bytes read back below.
    const Bytes texture = TextureBytes(32, [](int x, int y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y), 7, 255};
    });
    // 44 bytes of header plus 32 × 32 pixels of 4 bytes: 44 + 4096 = 4140.
    ASSERT_EQ(texture.size(), 4140u);
    EXPECT_EQ(std::string(texture.begin(), texture.begin() + 8), "GT1G0500");
    EXPECT_EQ(U32At(texture, 8), 4140u);
    EXPECT_EQ(U32At(texture, 12), 32u);
    EXPECT_EQ(U32At(texture, 16), 1u);
    EXPECT_EQ(U32At(texture, 32), 4u);
    // The third byte holds the power of two of the edge in both nibbles: 32 = 2^5 gives 0x55. The
    // same byte, at offset 38, is 0x99 for 512 = 2^9 and 0 for the one-pixel blank image.
    EXPECT_EQ(Slice(texture, 36, 8), (Bytes{0x10, 0x01, 0x55, 0, 0, 0x10, 0x21, 0}));
    // Pixel (5, 3): row 3 from the top, blue green red alpha.
    EXPECT_EQ(Slice(texture, 44 + 4 * (3 * 32 + 5), 4), (Bytes{5, 3, 7, 255}));

    EXPECT_EQ(TextureBytes(512, 1u)[38], 0x99);
    // A seed decides the whole picture: different seeds differ and equal seeds repeat. The
    // container test relies on the repeat when it builds the seed 3 texture again to compare it
    // with the stored bytes.
    EXPECT_NE(TextureBytes(64, 1u), TextureBytes(64, 2u));
    EXPECT_EQ(TextureBytes(64, 9u), TextureBytes(64, 9u));
}

TEST(TextureFixture, BlankImage) {
    const Bytes blank = BlankImageBytes();
    // The blank image is a texture of a single pixel, 44 + 4 = 48 bytes.
    ASSERT_EQ(blank.size(), 48u);
    EXPECT_EQ(U32At(blank, 8), 48u);
    EXPECT_EQ(blank[38], 0);
    EXPECT_EQ(Slice(blank, 44, 4), (Bytes{0x54, 0x51, 0x40, 0xFF}));
}

// Two sets and a foreign block: set 0 = [16×16 texture, blank], set 1 = [blank].
TEST(ContainerFixture, LayoutByHand) {
    ContainerSpec spec;
    spec.headerTail = {1, 2, 3, 4, 5, 6, 7, 8};
    spec.sets.push_back({{{TextureBytes(16, 3u), 16, 16}, {BlankImageBytes(), 1, 1}}});
    spec.sets.push_back({{{BlankImageBytes(), 1, 1}}});
    spec.extraBlocks.push_back({'D', 'A', 'T', 'A', 9});
    ContainerLayout layout;
    const Bytes file = BuildContainer(spec, &layout);

    // Header 16 + block table 3 × 8 = 40. Set 0: 32 + 2 × 8 + 2 × 12 = 72, texture 1068 + 4,
    // blank 48 → size 1192, trailer at 1232. Set 1 at 1236: 32 + 8 + 12 + 48 = 100, trailer at
    // 1336. Foreign block at 1340, 5 bytes.
    ASSERT_EQ(file.size(), 1345u);
    EXPECT_EQ(layout.fileSize, 1345u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "LINK");
    EXPECT_EQ(U32At(file, 4), 3u);
    EXPECT_EQ(Slice(file, 8, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Each row is offset, then size. The size leaves out the 4-byte trailer: 40 + 1192 = 1232, yet
    // the next block starts at 1236. The foreign block has no trailer, so the file ends at 1340 +
    // 5 = 1345.
    const std::uint32_t blockRows[3][2] = {{40, 1192}, {1236, 100}, {1340, 5}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(U32At(file, 16 + 8 * k), blockRows[k][0]) << k;
        EXPECT_EQ(U32At(file, 20 + 8 * k), blockRows[k][1]) << k;
        EXPECT_EQ(layout.blockOffsets[k], blockRows[k][0]);
        EXPECT_EQ(layout.blockSizes[k], blockRows[k][1]);
    }

    // Set 0 header: LINK, E, item table 32, 0, info table 32 + 8E, zeros.
    EXPECT_EQ(std::string(file.begin() + 40, file.begin() + 44), "LINK");
    EXPECT_EQ(U32At(file, 44), 2u);
    EXPECT_EQ(U32At(file, 48), 32u);
    EXPECT_EQ(U32At(file, 52), 0u);
    EXPECT_EQ(U32At(file, 56), 48u);
    EXPECT_EQ(Slice(file, 60, 12), Bytes(12, 0));
    // Item rows at 72 and 80; info rows at 88 and 100.
    EXPECT_EQ(U32At(file, 72), 72u);
    EXPECT_EQ(U32At(file, 76), 1068u);
    EXPECT_EQ(U32At(file, 80), 1144u);
    EXPECT_EQ(U32At(file, 84), 48u);
    // The shown width and height are 16-bit little-endian values at bytes 4 and 6 of the 12-byte
    // row.
    EXPECT_EQ(Slice(file, 88, 12), (Bytes{0, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(file, 100, 12), (Bytes{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(layout.itemRowOffsets[0][1], 80u);
    EXPECT_EQ(layout.infoRowOffsets[0][1], 100u);
    // The layout reports file positions here, with the set's start already added, unlike the item
    // rows.
    EXPECT_EQ(layout.imageOffsets[0], (std::vector<std::uint64_t>{112, 1184}));

    EXPECT_EQ(Slice(file, 112, 1068), TextureBytes(16, 3u));
    EXPECT_EQ(Slice(file, 1180, 4), Bytes(4, 0));
    EXPECT_EQ(Slice(file, 1184, 48), BlankImageBytes());
    EXPECT_EQ(Slice(file, 1232, 4), (Bytes{0xEF, 0xCD, 0xAB, 0x89}));

    // With one entry the tables shrink: the info table starts at 32 + 8 = 40 and the first image
    // at 40 + 12 = 52, which is file position 1236 + 52 = 1288.
    EXPECT_EQ(U32At(file, 1236 + 16), 40u);
    EXPECT_EQ(U32At(file, 1236 + 32), 52u);
    EXPECT_EQ(layout.imageOffsets[1][0], 1288u);
    EXPECT_EQ(Slice(file, 1336, 4), (Bytes{0xEF, 0xCD, 0xAB, 0x89}));
    EXPECT_EQ(Slice(file, 1340, 5), (Bytes{'D', 'A', 'T', 'A', 9}));
}

TEST(ContainerFixture, StandardContainerBlanksTheSameEntriesInEverySet) {
    const ContainerSpec spec = StandardContainer(6, 3);
    ASSERT_EQ(spec.sets.size(), 4u);
    // Bytes per texture for edges 64, 32, 512 and 128, each 4 × edge² + 44; for example 4 × 64² +
    // 44 = 16428.
    const std::uint32_t sizes[4] = {16428, 4140, 1048620, 65580};
    // The shown area can be smaller than the square texture holding it, as with 48 × 60 inside 64
    // × 64.
    const std::uint16_t shown[4][2] = {{48, 60}, {32, 32}, {360, 512}, {90, 128}};
    for (int set = 0; set < 4; ++set)
        for (int entry = 0; entry < 6; ++entry) {
            const SetImage& image = spec.sets[set].images.at(entry);
            // A second argument of 3 blanks every third entry counting from one, hence indexes 2
            // and 5 of the six.
            if (entry == 2 || entry == 5) {
                EXPECT_EQ(image.bytes, BlankImageBytes());
                EXPECT_EQ(image.shownWidth, 1);
            } else {
                EXPECT_EQ(image.bytes.size(), sizes[set]);
                EXPECT_EQ(image.shownWidth, shown[set][0]);
                EXPECT_EQ(image.shownHeight, shown[set][1]);
            }
        }
    EXPECT_NE(spec.sets[0].images[0].bytes, spec.sets[0].images[1].bytes);
    // The third argument varies the pictures. The inequality also shows that a second argument of
    // 0 leaves entry 0 unblanked, since two blank images would be equal.
    EXPECT_NE(StandardContainer(1, 0, 1).sets[1].images[0].bytes,
              StandardContainer(1, 0, 2).sets[1].images[0].bytes);
}

TEST(ContainerFixture, StreamingRefusesAnImageOfAnotherSize) {
    ContainerShape shape;
    // The shape promises 4140 bytes for the image while the callback delivers the 48-byte blank.
    // Offsets follow from the promised sizes, so a different length has to be refused rather than
    // written.
    shape.sets.push_back({{4140, 32, 32}});
    const auto sink = [](const std::uint8_t*, std::size_t) {};
    EXPECT_THROW(StreamContainer(
                     shape, [](int, int, Bytes& image) { image = BlankImageBytes(); },
                     [](int, Bytes&) {}, sink),
                 std::length_error);
}

TEST(SmallFileFixtures, EnableTableBits) {
    const Bytes table = EnableTableBytes(17, [](int entry) { return entry == 0 || entry == 9; });
    // A 12-byte head, then one bit per entry rounded up to whole bytes: 17 entries take 3 bytes,
    // 15 in all.
    ASSERT_EQ(table.size(), 15u);
    EXPECT_EQ(Slice(table, 0, 12), Bytes(12, 0));
    // Bits run from the highest down. Entry 0 is bit 7 of the first byte; entry 9 is in the second
    // byte, 9 % 8 = 1 below the top, giving 0x40.
    EXPECT_EQ(table[12], 0x80);
    EXPECT_EQ(table[13], 0x40);
    EXPECT_EQ(table[14], 0x00);
}

TEST(SmallFileFixtures, DataBinNamesAndBuiltInBits) {
    const Bytes file = DataBinBytes({{0, u"关羽"}, {1, u"ABCD"}, {1999, u"ABCDE"}},
                                    [](int entry) { return entry == 0 || entry == 1999; });
    // 2000 names of 8 bytes fill 16000 bytes, and 2000 bits add 250 more.
    ASSERT_EQ(file.size(), 16250u);
    // Names are UTF-16 little-endian, four units each and zero-filled when shorter. Four units
    // leave no room for a terminator, as ABCD shows.
    EXPECT_EQ(Slice(file, 0, 8), (Bytes{0x73, 0x51, 0xBD, 0x7F, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(file, 8, 8), (Bytes{'A', 0, 'B', 0, 'C', 0, 'D', 0}));
    // The fifth letter is cut off. This is the last name slot, ending at 15992 + 8 = 16000, so a
    // longer copy would run into the bit table.
    EXPECT_EQ(Slice(file, 8 * 1999, 8), (Bytes{'A', 0, 'B', 0, 'C', 0, 'D', 0}));
    EXPECT_EQ(file[16000], 0x80);
    // Entry 1999 falls in byte 1999 / 8 = 249 of the bit table, and 1999 % 8 = 7 selects its
    // lowest bit.
    EXPECT_EQ(file[16249], 0x01);
}

TEST(SmallFileFixtures, EditDataRecordPlaces) {
    const Bytes file = EditDataBytes({{}, {{0xD5, 0xC5}, {0xB7, 0xC9, 0xD4, 0xC6}, 4801}});
    // The file has room for 150 records however many are passed; here there are two, the first
    // empty and so all zeros.
    ASSERT_EQ(file.size(), 24u + 150u * 264u);
    EXPECT_EQ(Slice(file, 24, 264), Bytes(264, 0));
    const std::size_t record = 24 + 264;
    // The second field is stored first. Each takes 5 bytes, at most 4 of text and a zero, so the
    // first field begins at byte 5 and five bytes of text are rejected.
    EXPECT_EQ(Slice(file, record, 10), (Bytes{0xB7, 0xC9, 0xD4, 0xC6, 0, 0xD5, 0xC5, 0, 0, 0}));
    EXPECT_EQ(U16At(file, record + 56), 4801);
    EXPECT_THROW(EditDataBytes({{Bytes(5, 'x'), {}, 0}}), std::invalid_argument);
}

// Root: 6 + "VS_VERSION_INFO\0" (32) = 38, padded to 40, fixed info 52 → children at 92.
// VarFileInfo: 6 + 24 → 32; Translation: 6 + 24 → 32, value 4 → 36; so 68, root 160.
TEST(VersionFixture, BlockTreeByHand) {
    VersionRecordSpec spec;
    spec.translations = {{0x0411, 1200}};
    const Bytes record = VersionResourceBytes(spec);
    ASSERT_EQ(record.size(), 160u);
    EXPECT_EQ(U16At(record, 0), 160);
    EXPECT_EQ(U16At(record, 2), 52);
    EXPECT_EQ(U16At(record, 4), 0);
    EXPECT_EQ(U16At(record, 6), 'V');
    EXPECT_EQ(U16At(record, 36), 0); // key terminator
    EXPECT_EQ(U32At(record, 40), 0xFEEF04BDu);
    // A block's length covers its children: 32 for its own header and key plus 36 for Translation,
    // which starts at 92 + 32 = 124.
    EXPECT_EQ(U16At(record, 92), 68);
    EXPECT_EQ(U16At(record, 96), 1);
    EXPECT_EQ(U16At(record, 98), 'V');
    EXPECT_EQ(U16At(record, 124), 36);
    EXPECT_EQ(U16At(record, 126), 4);
    EXPECT_EQ(U16At(record, 128), 0);
    EXPECT_EQ(U16At(record, 130), 'T');
    // The value is two 16-bit words, language first and code page second.
    EXPECT_EQ(U16At(record, 156), 0x0411);
    EXPECT_EQ(U16At(record, 158), 1200);

    // A string: 6 + "CompanyName\0" (24) = 30 → 32, value "A\0" → length 36, 2 units.
    VersionRecordSpec withString;
    // Without fixed info the root's value length is 0 and its children start at 40 instead of 92.
    withString.withFixedInfo = false;
    withString.stringTables = {{"080404B0", {{"CompanyName", "A"}}}};
    const Bytes text = VersionResourceBytes(withString);
    // Root 40; StringFileInfo: 6 + 30 → 36; table: 6 + 18 → 24; string 36 → 60 → 96 → 136.
    ASSERT_EQ(text.size(), 136u);
    EXPECT_EQ(U16At(text, 2), 0);
    EXPECT_EQ(U16At(text, 40), 96);
    EXPECT_EQ(U16At(text, 76), 60);
    EXPECT_EQ(U16At(text, 82), '0');
    EXPECT_EQ(U16At(text, 100), 36);
    // Text values are measured in 16-bit units including the terminator, so "A" counts 2, whereas
    // the binary Translation value above counts 4 bytes.
    EXPECT_EQ(U16At(text, 102), 2);
    EXPECT_EQ(U16At(text, 104), 1);
    EXPECT_EQ(U16At(text, 132), 'A');
    EXPECT_EQ(U16At(text, 134), 0);
}

// One executable format with the place where its resource directory entry must be. Directory
// entries take 8 bytes, so number 2 lies 16 bytes into the array.
struct PeCase {
    bool pe64;
    std::size_t dataDirectoryTwo; // file position of data directory 2
};

class PeFixture : public testing::TestWithParam<PeCase> {};

// e_lfanew 0x80; "PE\0\0" + COFF 20 → optional header at 0x98; directories start 96 (PE32) or
// 112 (PE32+) into it. The tree is fixed: root 0x00, type table 0x18, id table 0x30, data entry
// 0x48, data at 0x58 of the .rsrc section.
TEST_P(PeFixture, VersionResourceReachableThroughRvas) {
    const Bytes record = VersionResourceBytes(GameVersionRecord(1041));
    const Bytes exe = PeExecutableBytes(record, GetParam().pe64);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    EXPECT_EQ(U32At(exe, 0x3C), 0x80u);
    EXPECT_EQ(Slice(exe, 0x80, 4), (Bytes{'P', 'E', 0, 0}));
    EXPECT_EQ(U16At(exe, 0x98), GetParam().pe64 ? 0x20B : 0x10B);
    EXPECT_EQ(U16At(exe, 0x86), 2); // sections
    const std::size_t directory = GetParam().dataDirectoryTwo;
    EXPECT_EQ(U32At(exe, directory), 0x2000u);

    const std::size_t rsrc = 0x400; // .rsrc file offset for RVA 0x2000
    EXPECT_EQ(U16At(exe, rsrc + 14), 1);
    EXPECT_EQ(U32At(exe, rsrc + 16), 16u);
    // The high bit marks an offset to another directory; the rest counts from the root of the
    // tree. A table is 16 bytes plus 8 for its single entry, so the next one is at 0x18. The
    // language entry lacks the bit because it leads to a data entry.
    EXPECT_EQ(U32At(exe, rsrc + 20), 0x80000018u);
    EXPECT_EQ(U32At(exe, rsrc + 0x18 + 16), 1u);
    EXPECT_EQ(U32At(exe, rsrc + 0x18 + 20), 0x80000030u);
    EXPECT_EQ(U32At(exe, rsrc + 0x30 + 16), 0x0411u); // the translation's language
    EXPECT_EQ(U32At(exe, rsrc + 0x30 + 20), 0x48u);
    // Unlike the tree's offsets, this is an RVA: section 0x2000 plus 0x58.
    EXPECT_EQ(U32At(exe, rsrc + 0x48), 0x2058u);
    EXPECT_EQ(U32At(exe, rsrc + 0x48 + 4), record.size());
    EXPECT_EQ(Slice(exe, rsrc + 0x58, record.size()), record);
    // The file is padded to a multiple of the 0x200 file alignment.
    EXPECT_EQ(exe.size() % 0x200, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PeFixture,
                         testing::Values(PeCase{false, 0x98 + 96 + 16},
                                         PeCase{true, 0x98 + 112 + 16}));

TEST(PeFixtureShape, WithoutResourceAndWithShiftedDirectory) {
    // An empty record yields no resource section: one section remains and directory 2 is zero.
    const Bytes bare = PeExecutableBytes(Bytes{});
    EXPECT_EQ(U16At(bare, 0x86), 1);
    EXPECT_EQ(U32At(bare, 0x98 + 96 + 16), 0u);

    PeImageSpec spec;
    // Moves the whole tree 0x20 bytes into its section, so a reader that takes the section start
    // for the tree root finds the wrong place. The data RVA becomes 0x2000 + 0x20 + 0x58 = 0x2078.
    spec.resourceDirectoryShift = 0x20;
    spec.resources.push_back({16, 1, 0x0804, VersionResourceBytes(GameVersionRecord(2052))});
    const Bytes shifted = PeExecutableBytes(spec);
    EXPECT_EQ(U32At(shifted, 0x98 + 96 + 16), 0x2020u);
    EXPECT_EQ(U32At(shifted, 0x400 + 0x20 + 16), 16u);
    EXPECT_EQ(U32At(shifted, 0x400 + 0x20 + 20), 0x80000018u); // offsets count from the tree
    EXPECT_EQ(U32At(shifted, 0x400 + 0x20 + 0x48), 0x2078u);   // data RVAs stay absolute
}

TEST(VersionFixture, GameRecordStrings) {
    const Bytes record = VersionResourceBytes(GameVersionRecord(1028));
    std::u16string all;
    // Reads the record as one run of 16-bit units, zeros included. Blocks and values are aligned
    // to 4 bytes, so every string starts on an even offset and can be found this way.
    for (std::size_t unit = 0; unit + 1 < record.size(); unit += 2)
        all.push_back(static_cast<char16_t>(U16At(record, unit)));
    // The table key joins language and code page in hexadecimal: 1028 is 0404 and 1200 is 04B0.
    for (const char16_t* expected : {u"040404B0", u"CompanyName", u"FileDescription",
                                     u"FileVersion", u"ProductName", u"Translation"})
        EXPECT_NE(all.find(expected), std::u16string::npos);
}

} // namespace
} // namespace visagist::fixtures
