/*
 * Checks the reader of Windows version records against executables built in memory. A test
 * describes a record, turns it into resource bytes and then into an executable, may change bytes
 * at known offsets, and asks whether the reader still finds the record and what it holds. The
 * fixture's Read hands the same bytes over from memory and through a file and wants one answer
 * from both. The offset constants and BlockOf rely on the layout the executable writer produces,
 * so a change there has to be followed here.
 */
#include "game/VersionInfo.h"

#include "common/FileUtil.h"
#include "support/ByteBuffer.h"
#include "support/PeWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using namespace visagist;
using namespace visagist::fixtures;

namespace {

// gtest builds a new fixture object for each test, so each test starts with its own temporary
// folder and cannot read an executable left by another.
class VersionInfoTest : public ::testing::Test {
protected:
    std::string Write(const Bytes& bytes, const std::string& name = "San12.exe") {
        const std::string path = (dir_ / name).string();
        // Truncating matters because Read writes to the same name again and again: the tail of a
        // longer earlier file would otherwise stay behind. The stream closes when the function
        // returns, so the bytes are in the file before a caller opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Reads through the file and through memory; both must agree.
    bool Read(const Bytes& exe, VersionInfo& info) {
        // Only the file's result reaches the caller; this one serves for the comparison. Fields
        // are compared only when both reads succeed, since a failed read leaves nothing to
        // compare.
        VersionInfo fromMemory;
        const bool memoryOk = ReadVersionInfoFromBytes(exe.data(), exe.size(), fromMemory);
        const bool fileOk = ReadVersionInfo(Write(exe), info);
        EXPECT_EQ(memoryOk, fileOk);
        if (memoryOk && fileOk) {
            EXPECT_EQ(fromMemory.FixedInfo, info.FixedInfo);
            EXPECT_EQ(fromMemory.CompanyName, info.CompanyName);
            EXPECT_EQ(fromMemory.Language, info.Language);
        }
        return fileOk;
    }

    // Has to stay declared before dir_, whose initialiser reads its path: members are initialised
    // in the order of their declaration.
    visagist::testing::TempFolder folder_;
    fs::path dir_ = fs::path(folder_.Path()).parent_path(); // without the trailing '/'
};

// Where the UTF-16 key of a version block lies in the executable; the block starts 6 bytes
// before it.
std::size_t BlockOf(const Bytes& exe, const std::string& key) {
    Bytes pattern;
    for (char16_t unit : Utf16FromUtf8(key))
        PutU16(pattern, unit);
    // The terminator belongs to the search, otherwise a longer key that starts with the same text
    // would match too.
    PutU16(pattern, 0);
    const auto found = std::search(exe.begin(), exe.end(), pattern.begin(), pattern.end());
    // Throwing makes the test fail at once; an offset worked out from the end would damage
    // unrelated bytes.
    if (found == exe.end()) throw std::runtime_error("no block " + key);
    // Three 16-bit fields stand before the key: the block's length at +0, its value's length at +2
    // and its type at +4. Tests use the first two offsets to damage a block.
    return std::size_t(found - exe.begin()) - 6;
}

// The table's key is the translation in hexadecimal, language first: 2052 is 0804 and 1200 is
// 04B0. The character outside the BMP takes two UTF-16 units, so its text also checks that
// surrogate pairs are joined.
VersionRecordSpec FullRecord() {
    VersionRecordSpec spec;
    spec.translations = {{2052, 1200}};
    spec.stringTables.push_back({"080404B0",
                                 {{"CompanyName", "KOEI TECMO GAMES CO., LTD."},
                                  {"FileDescription", "三国志12"},
                                  {"FileVersion", "1.0.0.2"},
                                  {"InternalName", "San12"},
                                  {"LegalCopyright", "©2012 KOEI TECMO GAMES"},
                                  {"LegalTrademarks", "TM"},
                                  {"OriginalFilename", "San12.exe"},
                                  {"ProductName", "三国志12"},
                                  {"ProductVersion", "1.0"},
                                  {"Comments", "𠀋 outside the BMP"},
                                  {"LocalPort", "12345"}}});
    return spec;
}

// One record to build and what reading it should give. The fields from language on are compared
// only when readable is true, so the unreadable cases leave them at their defaults.
struct GoodCase {
    const char* name;
    std::function<VersionRecordSpec()> record;
    bool pe64;
    bool readable;
    std::int32_t language = 0, codePage = 0;
    const char* company = "";
    const char* description = "";
};

TEST_F(VersionInfoTest, ReadsRecordsOfWellFormedExecutables) {
    const GoodCase cases[] = {
        {"simplified 32-bit", [] { return GameVersionRecord(2052); }, false, true, 2052, 1200,
         "KOEI TECMO GAMES CO., LTD.", "三国志12"},
        {"traditional 64-bit", [] { return GameVersionRecord(1028); }, true, true, 1028, 1200,
         "KOEI TECMO GAMES CO., LTD.", "三國志12"},
        {"japanese 64-bit", [] { return GameVersionRecord(1041); }, true, true, 1041, 1200,
         "KOEI TECMO GAMES CO., LTD.", "三國志12"},
        {"no translation reads table 00000000",
         [] {
             auto spec = GameVersionRecord(2052);
             // Without a translation, language and code page both count as 0, which gives the
             // table name 00000000. The table is renamed to match.
             spec.translations.clear();
             spec.stringTables[0].key = "00000000";
             return spec;
         },
         false, true, 0, 0, "KOEI TECMO GAMES CO., LTD.", "三国志12"},
        {"no translation and no table 00000000",
         [] {
             auto spec = GameVersionRecord(2052);
             // The table keeps its name 080404B0, so the lookup of 00000000 finds nothing. The
             // reader must not fall back to whatever table is there.
             spec.translations.clear();
             return spec;
         },
         false, false},
        {"no CompanyName",
         [] {
             auto spec = GameVersionRecord(2052);
             // CompanyName is the first value of this record, so erasing the first one takes away
             // the string a record cannot do without.
             spec.stringTables[0].values.erase(spec.stringTables[0].values.begin());
             return spec;
         },
         false, false},
        {"no fixed part",
         [] {
             auto spec = GameVersionRecord(2052);
             spec.withFixedInfo = false;
             return spec;
         },
         true, false},
        {"wrong fixed signature",
         [] {
             auto spec = GameVersionRecord(2052);
             spec.fixedInfo[0] = 0x12345678;
             return spec;
         },
         false, false},
        {"table and key names in another letter case",
         [] {
             auto spec = GameVersionRecord(1041);
             spec.stringTables[0].key = "041104b0";
             spec.stringTables[0].values[0].first = "companyNAME";
             return spec;
         },
         false, true, 1041, 1200, "KOEI TECMO GAMES CO., LTD.", "三國志12"},
        {"only the first translation's table counts",
         [] {
             auto spec = GameVersionRecord(1028);
             spec.translations.push_back({2052, 1200});
             // The other table goes in front, so a reader that simply took the first table would
             // return its wrong company name. The first translation, 1028 or 0404 in hexadecimal,
             // has to choose the second table.
             spec.stringTables.insert(spec.stringTables.begin(),
                                      {"080404B0", {{"CompanyName", "wrong table"}}});
             return spec;
         },
         false, true, 1028, 1200, "KOEI TECMO GAMES CO., LTD.", "三國志12"},
        {"table of a translation that is not the first",
         [] {
             auto spec = GameVersionRecord(2052);
             // The new first translation asks for table 041103A4, which does not exist. The record
             // still has a table for its second translation, but that one must not be used.
             spec.translations.insert(spec.translations.begin(), {1041, 932});
             return spec;
         },
         false, false},
        {"code page in the table name",
         [] {
             auto spec = GameVersionRecord(1041);
             // 932 is 03A4 in hexadecimal, so the name is built from the code page as well and not
             // with a fixed 04B0.
             spec.translations = {{1041, 932}};
             spec.stringTables[0].key = "041103A4";
             return spec;
         },
         true, true, 1041, 932, "KOEI TECMO GAMES CO., LTD.", "三國志12"},
        {"empty company name still counts",
         [] {
             auto spec = GameVersionRecord(2052);
             // The key stays and only its text goes: a record is refused when CompanyName is
             // absent, not when it is empty.
             spec.stringTables[0].values[0].second = "";
             return spec;
         },
         false, true, 2052, 1200, "", "三国志12"},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionRecordSpec spec = c.record();
        VersionInfo info;
        ASSERT_EQ(Read(PeExecutableBytes(VersionResourceBytes(spec), c.pe64), info), c.readable);
        // After a refused read info holds nothing to compare with the case.
        if (!c.readable) continue;
        EXPECT_EQ(info.FixedInfo, spec.fixedInfo);
        EXPECT_EQ(info.Language, c.language);
        EXPECT_EQ(info.CodePage, c.codePage);
        EXPECT_EQ(info.CompanyName, c.company);
        EXPECT_EQ(info.FileDescription, c.description);
        // The record gives the product name the same text as the description, so one expected
        // value serves both.
        EXPECT_EQ(info.ProductName, c.description);
        EXPECT_EQ(info.FileVersion, "1.0.0.2");
        // Values the record lacks stay empty; LocalPort has its own default.
        EXPECT_EQ(info.InternalName, "");
        EXPECT_EQ(info.LegalCopyright, "");
        EXPECT_EQ(info.LegalTrademarks, "");
        EXPECT_EQ(info.OriginalFilename, "");
        EXPECT_EQ(info.ProductVersion, "");
        EXPECT_EQ(info.Comments, "");
        EXPECT_EQ(info.LocalPort, "66500");
    }
}

TEST_F(VersionInfoTest, ReadsEveryStringOfAFullRecord) {
    for (bool pe64 : {false, true}) {
        VersionInfo info;
        ASSERT_TRUE(Read(PeExecutableBytes(VersionResourceBytes(FullRecord()), pe64), info));
        EXPECT_EQ(info.CompanyName, "KOEI TECMO GAMES CO., LTD.");
        EXPECT_EQ(info.FileDescription, "三国志12");
        EXPECT_EQ(info.FileVersion, "1.0.0.2");
        EXPECT_EQ(info.InternalName, "San12");
        EXPECT_EQ(info.LegalCopyright, "©2012 KOEI TECMO GAMES");
        EXPECT_EQ(info.LegalTrademarks, "TM");
        EXPECT_EQ(info.OriginalFilename, "San12.exe");
        EXPECT_EQ(info.ProductName, "三国志12");
        EXPECT_EQ(info.ProductVersion, "1.0");
        EXPECT_EQ(info.Comments, "𠀋 outside the BMP");
        EXPECT_EQ(info.LocalPort, "12345");
    }
}

// Version resources have type 16. Two of them are present, and the first, with id 7, must be
// taken: the one with id 9 is just 8 zero bytes. Language 1041 is 0x0411 and proves which record
// was read.
TEST_F(VersionInfoTest, FindsTheRecordAmongOtherResources) {
    PeImageSpec image;
    image.pe64 = true;
    image.resourceDirectoryShift = 24;
    const Bytes manifest(40, 'm');
    image.resources.push_back({3, 1, 0x0409, Bytes(64, 0xAB)}); // an icon
    image.resources.push_back({24, 1, 0x0409, manifest});       // a manifest
    image.resources.push_back({16, 7, 0x0411, VersionResourceBytes(GameVersionRecord(1041))});
    image.resources.push_back({16, 9, 0x0409, Bytes(8, 0)}); // a second, broken record
    VersionInfo info;
    ASSERT_TRUE(Read(PeExecutableBytes(image), info));
    EXPECT_EQ(info.Language, 1041);
}

TEST_F(VersionInfoTest, ToleratesStringLengthsCountedInBytesOrTooLong) {
    // The company name has 26 characters and a terminator, so its right length is 27 units. 2 * 27
    // is the same length counted in bytes, 0xFFFF runs far past the record, and 1 would leave a
    // single character if it were believed.
    for (std::uint16_t declared :
         {std::uint16_t(2 * 27), std::uint16_t(0xFFFF), std::uint16_t(1)}) {
        SCOPED_TRACE(declared);
        Bytes exe = PeExecutableBytes(VersionResourceBytes(GameVersionRecord(2052)));
        // Offset 2 of a block is the length of its value; the length of the block itself stays
        // right.
        SetU16(exe, BlockOf(exe, "CompanyName") + 2, declared);
        VersionInfo info;
        ASSERT_TRUE(Read(exe, info));
        EXPECT_EQ(info.CompanyName, "KOEI TECMO GAMES CO., LTD.");
        // A string that follows the changed one is checked as well, since a wrong length must not
        // throw the reader off the blocks after it.
        EXPECT_EQ(info.FileDescription, "三国志12");
    }
}

// A caller can pass a record that already holds values and keep them when the read fails. The
// first input fails only for want of CompanyName, after a valid translation for 2052, so a reader
// that filled in fields as it went could have lost the 7 in Language.
TEST_F(VersionInfoTest, FailureLeavesTheRecordUntouched) {
    VersionInfo info;
    info.CompanyName = "before";
    info.Language = 7;
    auto spec = GameVersionRecord(2052);
    spec.stringTables[0].values.erase(spec.stringTables[0].values.begin());
    EXPECT_FALSE(ReadVersionInfo(Write(PeExecutableBytes(VersionResourceBytes(spec))), info));
    EXPECT_FALSE(ReadVersionInfo((dir_ / "missing.exe").string(), info));
    // A folder exists but is no file, so it must fail like the missing one.
    EXPECT_FALSE(ReadVersionInfo(dir_.string(), info));
    EXPECT_EQ(info.CompanyName, "before");
    EXPECT_EQ(info.Language, 7);
}

TEST_F(VersionInfoTest, FindsTheExecutableWithoutRegardToLetterCase) {
    const Bytes exe = PeExecutableBytes(VersionResourceBytes(GameVersionRecord(2052)));
    // On a file system that tells letter case apart, neither spelling asked for below opens this
    // file directly, so both calls have to find it by a comparison without case.
    Write(exe, "SAN12.EXE");
    VersionInfo info;
    EXPECT_TRUE(ReadVersionInfo((dir_ / "San12.exe").string(), info));
    EXPECT_EQ(FileSize((dir_ / "san12.exe").string()), std::int64_t(exe.size()));
}

TEST_F(VersionInfoTest, ExecutableWithoutResourcesOrNotAnExecutableIsUnreadable) {
    VersionInfo info;
    EXPECT_FALSE(Read(PeExecutableBytes(Bytes{}), info));
    // data() of an empty vector may be null, so the size has to be checked before the first byte
    // is touched.
    EXPECT_FALSE(Read(Bytes{}, info));
    // The right first two bytes, but the file ends long before offset 0x3C, where the position of
    // the PE header is stored.
    EXPECT_FALSE(Read(Bytes{'M', 'Z'}, info));
    Bytes text;
    PutText(text, "[Option]\nGamePath=C:\\\n");
    EXPECT_FALSE(Read(text, info));
}

TEST_F(VersionInfoTest, RefusesHugeFilesWithoutReadingThem) {
    const Bytes exe = PeExecutableBytes(VersionResourceBytes(GameVersionRecord(2052)));
    const std::string path = Write(exe);
    // Sparse growth: the file is big on paper only.
    fs::resize_file(path, MaxExecutableBytes + 1);
    VersionInfo info;
    EXPECT_FALSE(ReadVersionInfo(path, info));
    // 5 GiB is 5368709120 bytes, more than 32 bits can hold, so a size cut to 32 bits would show
    // here.
    fs::resize_file(path, 5ll << 30);
    EXPECT_EQ(FileSize(path), 5ll << 30);
}

TEST_F(VersionInfoTest, FileSizeIsNoneForMissingFilesAndFolders) {
    EXPECT_FALSE(FileSize((dir_ / "none").string()));
    EXPECT_FALSE(FileSize(dir_.string()));
    EXPECT_EQ(FileSize(Write(Bytes(1234, 1))), 1234);
}

// Tries each length from nothing to the whole executable. Reading must fail up to the last byte of
// the record and succeed from there on, so bytes after the record are not needed.
TEST_F(VersionInfoTest, TruncatedExecutablesAreUnreadableUntilTheRecordIsWhole) {
    const Bytes record = VersionResourceBytes(GameVersionRecord(2052));
    for (bool pe64 : {false, true}) {
        const Bytes exe = PeExecutableBytes(record, pe64);
        const auto at = std::search(exe.begin(), exe.end(), record.begin(), record.end());
        ASSERT_NE(at, exe.end());
        // The end is exclusive: a record of n bytes found at offset a needs length a + n, and a +
        // n - 1 must still fail.
        const std::size_t recordEnd = std::size_t(at - exe.begin()) + record.size();
        for (std::size_t length = 0; length <= exe.size(); ++length) {
            VersionInfo info;
            EXPECT_EQ(ReadVersionInfoFromBytes(exe.data(), length, info), length >= recordEnd)
                << "pe64 " << pe64 << " length " << length;
        }
    }
}

// A change made in place to a good executable. stillReadable is true where only a size claims too
// much and the record itself is whole, so the reader is expected to cut the size down instead of
// giving up.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    bool stillReadable;
};

// Offsets into the executable PeExecutableBytes writes.
constexpr std::size_t kCoff = kPeHeaderOffset + 4;
// The COFF header takes 20 bytes and follows the 4 bytes of the PE signature.
constexpr std::size_t kOptional = kCoff + 20;
// The magic 0x20B marks a 64-bit image, whose directories start at 112 instead of 96. Each takes 8
// bytes, an RVA and a size, so the resource entry, index 2, lies at 96 + 16 = 112 or 112 + 16 =
// 128. The 4 bytes before entry 0 hold the number of directories.
std::size_t DataDirectory(const Bytes& exe, int index) {
    return kOptional + (GetU16(exe, kOptional) == 0x20B ? 112 : 96) + 8 * std::size_t(index);
}
// Section headers start where the optional header ends, and its size is read from the COFF header
// at +16. They take 40 bytes each, with the raw size at +16 and the raw file offset at +20. Has to
// be called before that size is damaged.
std::size_t SectionHeader(const Bytes& exe, int index) {
    return kOptional + GetU16(exe, kCoff + 16) + 40 * std::size_t(index);
}
// The resource tree as written: root table at the section start, then the id table of type 16
// and the language table, each with one entry, then the data entry.
constexpr std::size_t kRoot = kPeResourceSectionFileOffset;
// A table is a 16-byte header and 8 bytes per entry, so 24 with one entry. The number of id
// entries stands at +14, the first entry's id at +16 and its offset at +20, counted from the root
// table. The top bit of that offset marks another table instead of a data entry.
constexpr std::size_t kIdTable = kRoot + 24;
constexpr std::size_t kLanguageTable = kIdTable + 24;
// Lies 3 × 24 = 72 bytes after the root table. It holds the RVA of the record at +0 and its size
// at +4.
constexpr std::size_t kDataEntry = kLanguageTable + 24;

TEST_F(VersionInfoTest, DamagedExecutablesAreRefusedCleanly) {
    // The cases follow the reader's way in: file header, optional header, sections, resource tree,
    // data entry, then the blocks of the record. Entries that point back at 0 or 24 lead to the
    // root or id table again, so they also check that the walk ends and does not go in circles.
    const Damage damages[] = {
        {"no MZ", [](Bytes& e) { e[0] = 'Z'; }, false},
        {"e_lfanew past the end", [](Bytes& e) { SetU32(e, 0x3C, std::uint32_t(e.size())); },
         false},
        {"e_lfanew huge", [](Bytes& e) { SetU32(e, 0x3C, 0xFFFFFFF0); }, false},
        {"e_lfanew near the end", [](Bytes& e) { SetU32(e, 0x3C, std::uint32_t(e.size() - 4)); },
         false},
        {"no PE signature", [](Bytes& e) { e[kPeHeaderOffset + 1] = 'X'; }, false},
        {"unknown optional header", [](Bytes& e) { SetU16(e, kOptional, 0x107); }, false},
        {"optional header too short for the resource entry",
         [](Bytes& e) { SetU16(e, kCoff + 16, 96); }, false},
        {"optional header longer than the file", [](Bytes& e) { SetU16(e, kCoff + 16, 0xFFFF); },
         false},
        {"two data directories only", [](Bytes& e) { SetU32(e, DataDirectory(e, 0) - 4, 2); },
         false},
        {"resource table RVA zero", [](Bytes& e) { SetU32(e, DataDirectory(e, 2), 0); }, false},
        {"resource table size zero", [](Bytes& e) { SetU32(e, DataDirectory(e, 2) + 4, 0); },
         false},
        {"resource table RVA beyond every section",
         [](Bytes& e) { SetU32(e, DataDirectory(e, 2), 0x7FFFFFF0); }, false},
        {"65535 sections", [](Bytes& e) { SetU16(e, kCoff + 2, 0xFFFF); }, false},
        {"no sections", [](Bytes& e) { SetU16(e, kCoff + 2, 0); }, false},
        {"resource section beyond the file",
         [](Bytes& e) { SetU32(e, SectionHeader(e, 1) + 20, 0xFFFFFE00); }, false},
        {"resource section longer than the file",
         [](Bytes& e) { SetU32(e, SectionHeader(e, 1) + 16, 0xFFFFFFFF); }, true},
        {"resource section shorter than its tree",
         [](Bytes& e) { SetU32(e, SectionHeader(e, 1) + 16, 0x40); }, false},
        {"root table claims 65535 entries", [](Bytes& e) { SetU16(e, kRoot + 14, 0xFFFF); }, false},
        {"no version type", [](Bytes& e) { SetU32(e, kRoot + 16, 24); }, false},
        {"version type is a data entry",
         [](Bytes& e) { SetU32(e, kRoot + 20, GetU32(e, kRoot + 20) & 0x7FFFFFFF); }, false},
        {"id entry points back at the root", [](Bytes& e) { SetU32(e, kIdTable + 20, 0x80000000); },
         false},
        {"id entry points at its own table",
         [](Bytes& e) { SetU32(e, kIdTable + 20, 0x80000000 | 24); }, false},
        {"language table empty", [](Bytes& e) { SetU16(e, kLanguageTable + 14, 0); }, false},
        {"language entry points at a table",
         [](Bytes& e) { SetU32(e, kLanguageTable + 20, 0x80000000 | 24); }, false},
        {"language entry points at the root table",
         [](Bytes& e) { SetU32(e, kLanguageTable + 20, 0); }, false},
        {"language entry beyond the section",
         [](Bytes& e) { SetU32(e, kLanguageTable + 20, 0x7FFFFFF0); }, false},
        {"data RVA beyond the file", [](Bytes& e) { SetU32(e, kDataEntry, 0xFFFFFFF0); }, false},
        {"data RVA in the header", [](Bytes& e) { SetU32(e, kDataEntry, 0x10); }, false},
        {"data size zero", [](Bytes& e) { SetU32(e, kDataEntry + 4, 0); }, false},
        {"data size smaller than the record", [](Bytes& e) { SetU32(e, kDataEntry + 4, 40); },
         false},
        {"data size huge", [](Bytes& e) { SetU32(e, kDataEntry + 4, 0xFFFFFFFF); }, true},
        {"root block longer than the section",
         [](Bytes& e) { SetU16(e, BlockOf(e, "VS_VERSION_INFO"), 0xFFFF); }, false},
        {"root block of length zero", [](Bytes& e) { SetU16(e, BlockOf(e, "VS_VERSION_INFO"), 0); },
         false},
        {"fixed part cut short", [](Bytes& e) { SetU16(e, BlockOf(e, "VS_VERSION_INFO") + 2, 48); },
         false},
        {"fixed part longer than the block",
         [](Bytes& e) { SetU16(e, BlockOf(e, "VS_VERSION_INFO") + 2, 0xFFFF); }, false},
        {"string table longer than its parent",
         [](Bytes& e) { SetU16(e, BlockOf(e, "080404B0"), 0xFFF0); }, false},
        {"string block of length zero", [](Bytes& e) { SetU16(e, BlockOf(e, "CompanyName"), 0); },
         false},
        {"string block shorter than its key",
         [](Bytes& e) { SetU16(e, BlockOf(e, "CompanyName"), 8); }, false},
        {"key without a terminator to the end of the record",
         [](Bytes& e) {
             const std::size_t root = BlockOf(e, "VS_VERSION_INFO");
             // The first field of the root block is its length, so this is where the record ends.
             const std::size_t end = root + GetU16(e, root);
             // Overwrites everything from the key's first character on, which removes every zero
             // that could end it. The block's own header stays, so the search for the terminator
             // has to stop at the end of the data. p + 1 < end keeps the last write inside the
             // record.
             for (std::size_t p = BlockOf(e, "StringFileInfo") + 6; p + 1 < end; p += 2)
                 SetU16(e, p, 'A');
         },
         false},
        {"translation value cut to 2 bytes",
         [](Bytes& e) { SetU16(e, BlockOf(e, "Translation") + 2, 2); }, false},
    };
    const Bytes record = VersionResourceBytes(GameVersionRecord(2052));
    for (bool pe64 : {false, true}) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(damage.name) + (pe64 ? " (64-bit)" : " (32-bit)"));
            // Built anew for each case, because the damage is done in place and would otherwise
            // add up.
            Bytes exe = PeExecutableBytes(record, pe64);
            // Checked before the damage: the language entry must hold 72, the distance from the
            // root table to the data entry. If the writer laid out the tree differently, the
            // offsets above would hit other bytes and a case could pass for the wrong reason.
            ASSERT_EQ(GetU32(exe, kLanguageTable + 20), kDataEntry - kRoot) << "layout changed";
            damage.apply(exe);
            VersionInfo info;
            // Going through Read, each damaged image is tried from memory and from a file, and the
            // two must agree on refusals as well.
            EXPECT_EQ(Read(exe, info), damage.stillReadable);
        }
    }
}

} // namespace
