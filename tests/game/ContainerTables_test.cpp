// The tables read once give what the per-lookup routines give: every lookup of every slot and
// entry, and every texture, on whole and damaged containers; every flag on whole, short and
// missing flag files.
#include "common/FileHandle.h"
#include "game/Container.h"
#include "game/ContainerTables.h"
#include "game/OwnerNames.h"
#include "game/SideFileTables.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace visagist {
namespace {

using fixtures::Bytes;

// The lookups below use 5 as the last entry and 6 as the first one past the end, so they have to
// follow a change of this number.
constexpr int kEntries = 6;

// Size and format are compared before the bytes. Where neither routine can give a picture, as for
// the blank entry, two empty bitmaps count as the same.
bool SameBitmap(const Bitmap& a, const Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Format() == b.Format() &&
           std::equal(a.Bits(), a.Bits() + a.ByteSize(), b.Bits(), b.Bits() + b.ByteSize());
}

// A small container: entry 2 blank, the micro head of entry 4 a 64-edge texture (not the
// usual 32), so both the one-read path and the general one are taken; the two large sets hold
// 16-edge textures to keep the file small.
Bytes SmallContainer(fixtures::ContainerLayout* layout) {
    fixtures::ContainerSpec spec = fixtures::StandardContainer(kEntries, 3);
    // A 16-edge texture takes 44 + 4 * 16 * 16 = 1068 bytes, where a 512-edge half body would take
    // over a million. The size test leaves blank images blank, so the lookups still meet them in
    // these sets.
    for (int set : {2, 3})
        for (fixtures::SetImage& image : spec.sets[std::size_t(set)].images)
            if (image.bytes.size() > fixtures::kBlankImageSize)
                image.bytes = fixtures::TextureBytes(16, std::uint32_t(set));
    spec.sets[1].images[4].bytes = fixtures::TextureBytes(64, 7);
    return fixtures::BuildContainer(spec, layout);
}

struct Damage {
    const char* name;
    std::function<void(Bytes&, const fixtures::ContainerLayout&)> apply;
};

TEST(ContainerTablesTest, LookupsAndTexturesMatchThePerLookupRoutines) {
    // The cut at 16 + 8 * 2 + 3 keeps the rows of blocks 0 and 1 and three bytes of the row of
    // block 2. The cut at 12 ends inside the 16-byte header.
    const std::vector<Damage> damages = {
        {"whole", [](Bytes&, const fixtures::ContainerLayout&) {}},
        {"not LINK", [](Bytes& b, const fixtures::ContainerLayout&) { b[0] = 'X'; }},
        {"only the header", [](Bytes& b, const fixtures::ContainerLayout&) { b.resize(12); }},
        {"block table cut after two rows",
         [](Bytes& b, const fixtures::ContainerLayout&) { b.resize(16 + 8 * 2 + 3); }},
        {"two blocks",
         [](Bytes& b, const fixtures::ContainerLayout&) { fixtures::SetU32(b, 4, 2); }},
        {"set header past the end",
         [](Bytes& b, const fixtures::ContainerLayout&) {
             // Only the position in the row of block 3 changes. It leaves ten bytes for the set's
             // header, fewer than it needs to reach the info table position at + 16.
             fixtures::SetU32(b, 16 + 8 * 3, std::uint32_t(b.size() - 10));
         }},
        {"item table cut in entry 3",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // Five bytes keep the row's position and one byte of its size, so the row is neither
             // absent nor whole.
             b.resize(l.itemRowOffsets[0][3] + 5);
         }},
        {"info row of entry 5 cut after its height",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // Width and height are two bytes each at + 4 and + 6, so eight bytes hold both and
             // only the last four of the row's twelve are lost.
             b.resize(l.infoRowOffsets[0][5] + 8);
         }},
        {"info table moved past the end",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // The position counts from the start of the set, so the size of the whole file is
             // sure to point past its end.
             fixtures::SetU32(b, l.blockOffsets[2] + 16, std::uint32_t(b.size()));
         }},
        {"more entries claimed than the file holds",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // The lookups of entries 69999 and 70000 belong to this case: the first is within the
             // claimed count and the second is equal to it.
             fixtures::SetU32(b, l.blockOffsets[1] + 4, 70000);
         }},
        {"texture cut in its pixels",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // Keeps the 44-byte header and 56 bytes after it, so the header can be read but
             // promises more than the file holds.
             b.resize(l.imageOffsets[1][5] + 100);
         }},
        {"micro head's dimension byte says 4 x 4",
         [](Bytes& b, const fixtures::ContainerLayout& l) { b[l.imageOffsets[1][1] + 38] = 0x22; }},
        {"image position past the end",
         [](Bytes& b, const fixtures::ContainerLayout& l) {
             // The sum of set offset and position needs 64 bits: in 32 bits, adding 0xFFFFFF00
             // would wrap round to 256 bytes before the set, which is inside the file.
             fixtures::SetU32(b, l.itemRowOffsets[1][0], 0xFFFFFF00u);
         }},
    };
    testing::TempFolder folder;
    const std::string path = folder / "resfiles_01.bin";
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        fixtures::ContainerLayout layout;
        Bytes bytes = SmallContainer(&layout);
        damage.apply(bytes, layout);
        fixtures::WriteFileBytes(path, bytes);

        // Opened after the damaged bytes are written, because the tables are read once from this
        // handle. The per-lookup routines get the path instead and go to the file anew.
        const FileHandle file = OpenGameFile(path, ModeRead);
        const ContainerTables tables(file);
        // Starts one below the first slot and ends one past the last, so both sides must refuse a
        // slot out of range in the same way.
        for (int slot = -1; slot <= SlotCount; ++slot) {
            for (int entry : {-1, 0, 2, 4, 5, 6, 69999, 70000}) {
                SCOPED_TRACE("slot " + std::to_string(slot) + ", entry " + std::to_string(entry));
                const std::optional<LocatedImage> expected = LocateSlot(path, slot, entry);
                const std::optional<LocatedImage> actual = tables.Locate(slot, entry);
                // An ASSERT, because the lines below dereference both records. Finding nothing is
                // a right answer too, as long as the two routines agree on it.
                ASSERT_EQ(actual.has_value(), expected.has_value());
                if (!expected) continue;
                EXPECT_EQ(actual->SetEntries, expected->SetEntries);
                EXPECT_EQ(actual->ImageOffset, expected->ImageOffset);
                EXPECT_EQ(actual->ImageSize, expected->ImageSize);
                EXPECT_EQ(actual->SetOffset, expected->SetOffset);
                EXPECT_EQ(actual->ItemRowOffset, expected->ItemRowOffset);
                EXPECT_EQ(actual->InfoRowOffset, expected->InfoRowOffset);
                EXPECT_EQ(actual->ShownWidth, expected->ShownWidth);
                EXPECT_EQ(actual->ShownHeight, expected->ShownHeight);
                // Compared for blank and cut images as well, where the two routines must agree on
                // giving no picture.
                EXPECT_TRUE(SameBitmap(tables.ReadTexture(actual->ImageOffset),
                                       ReadSlotBitmap(path, expected->ImageOffset)));
            }
        }
    }
}

// The handle is not open here, and the tables must still be constructed and answer lookups with
// nothing.
TEST(ContainerTablesTest, MissingFileFindsNothing) {
    testing::TempFolder folder;
    const FileHandle file = OpenGameFile(folder / "resfiles_01.bin", ModeRead);
    const ContainerTables tables(file);
    EXPECT_FALSE(tables.Locate(0, 0));
    EXPECT_TRUE(tables.ReadTexture(0).Empty());
}

TEST(SideFileTablesTest, FlagsAndNamesMatchThePerEntryRoutines) {
    struct Case {
        const char* name;
        std::size_t keepBytes; // of the written file; 0: no file
    };
    // A name row is 8 bytes, four UTF-16 units, so the names of entries 1 and 7 fill theirs with
    // no room for a terminator. Entry 1 has spaces at both ends, and 1999 is the last row.
    const Bytes dataBin =
        fixtures::DataBinBytes({{0, u"曹操"}, {1, u" 刘备 "}, {7, u"诸葛亮孔"}, {1999, u"x"}},
                               [](int e) { return e % 3 == 0; });
    // The pattern differs from that of data.bin, so mixing up the two files shows: entry 2 is off
    // there and on here.
    const Bytes enable = fixtures::EnableTableBytes(2000, [](int e) { return e % 5 != 1; });
    // The 2000 name rows take 16000 bytes and the flags follow, one bit each. Twenty bytes of
    // flags hold entries 0 to 159, which is why 159 and 160 are both looked up. 8 * 7 + 3 cuts
    // three bytes into the name of entry 7.
    for (const Case& c :
         {Case{"whole", SIZE_MAX}, Case{"missing", 0}, Case{"cut inside the flags", 16000 + 20},
          Case{"cut before the flags", 100}, Case{"cut inside a name", 8 * 7 + 3}}) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so the missing case finds no files left by the case before
        // it.
        testing::TempFolder home, game;
        const std::string dataPath = home / "data.bin";
        const std::string enablePath = game / "Data/KAODATA.S12";
        if (c.keepBytes > 0) {
            fixtures::WriteFileBytes(
                dataPath,
                Bytes(dataBin.begin(), dataBin.begin() + std::min(c.keepBytes, dataBin.size())));
            // The enable table is far smaller, so its cut is a hundredth: 16020 keeps 160 bytes,
            // 100 keeps one byte, and 59 gives an empty file.
            fixtures::WriteFileBytes(
                enablePath,
                Bytes(enable.begin(), enable.begin() + std::min(c.keepBytes / 100, enable.size())));
        }
        for (bool sideFile : {true, false}) {
            const FlagKind kind = sideFile ? FlagKind::BuiltIn : FlagKind::Enabled;
            const std::string folder = sideFile ? home.Path() : game.Path();
            const FlagTable table(kind, folder);
            for (int entry :
                 {-1, 0, 1, 2, 7, 8, 150, 159, 160, 161, 1999, 2000, 2047, 65535, 65536, 70001}) {
                SCOPED_TRACE(std::string(sideFile ? "data.bin" : "enable table") + ", entry " +
                             std::to_string(entry));
                EXPECT_EQ(table.Flag(entry), ReadFlag(kind, folder, entry));
            }
        }
        const OwnerNameTable names(home.Path());
        for (int entry : {-1, 0, 1, 2, 7, 1999, 2000}) {
            SCOPED_TRACE("name of entry " + std::to_string(entry));
            // The fallback text is passed to both sides, so they must also agree on which entries
            // have no name to show.
            EXPECT_EQ(names.Name(entry, "none"), ReadOwnerName(home.Path(), entry, "none"));
        }
    }
}

} // namespace
} // namespace visagist
