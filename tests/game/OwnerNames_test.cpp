/*
 * Checks the per-entry flags, the stored owner names, the officer names from the game's edit data
 * and the text conversions beneath them. The file tests write small data files into temporary
 * folders and read them back through the functions under test, so a wrong offset or code page
 * shows up as a wrong name or flag. Readers are also pointed at absent files, where they must
 * answer with a default, an empty list or no value. Paths are joined by plain concatenation, which
 * relies on a folder's path ending in a separator.
 */
#include "game/OwnerNames.h"

#include "GameFolder.h"
#include "common/ProgramSettings.h"
#include "game/TextEncoding.h"
#include "support/ContainerWriter.h"
#include "support/SettingsCheck.h"

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// `dir` is initialised from `root`, so `root` has to stay declared first. Unless a test passes its
// own rule, even entries are flagged as built in.
struct ProgramFolder {
    TempFolder root;
    std::string dir = root.Path();
    explicit ProgramFolder(
        const std::map<int, std::u16string>& names,
        std::function<bool(int)> builtIn = [](int e) { return e % 2 == 0; }) {
        fx::WriteFileBytes(DataBinPath(dir), fx::DataBinBytes(names, builtIn));
    }
};

fx::Bytes Encoded(const std::string& utf8, int codePage) {
    const std::string bytes = EncodeCodePage(utf8, codePage);
    return fx::Bytes(bytes.begin(), bytes.end());
}

} // namespace

TEST(Flags, ReadBuiltInAndEnableFlags) {
    // 0 and 1999 are the two ends of the table, where an offset wrong by one would show.
    ProgramFolder program({}, [](int e) { return e == 0 || e == 1999; });
    TempFolder game;
    fx::WriteFileBytes(game.Path() + "DATA/kaodata.s12",
                       fx::EnableTableBytes(16, [](int e) { return e == 9; }));
    EXPECT_EQ(ReadBuiltInFlag(program.dir, 0), true);
    EXPECT_EQ(ReadBuiltInFlag(program.dir, 1), false);
    EXPECT_EQ(ReadBuiltInFlag(program.dir, 1999), true);
    EXPECT_EQ(ReadEnableFlag(game.Path(), 9), true);
    EXPECT_EQ(ReadEnableFlag(game.Path(), 8), false);
    // A byte beyond the end of the file reads as 0; a missing file as nothing.
    EXPECT_EQ(ReadEnableFlag(game.Path(), 500), false);
    EXPECT_EQ(ReadBuiltInFlag(program.dir + "nowhere/", 0), std::nullopt);
    EXPECT_EQ(ReadEnableFlag(game.Path() + "nowhere/", 9), std::nullopt);
}

TEST(OwnerNames, ReadAndWriteTheEightBytePlaces) {
    // Entry 2 fills its eight bytes with four two-byte units, so reading has to stop at the end of
    // the place; looking for a terminator would run on into entry 3. Entry 5 has no name in the
    // fixture and falls back to the default.
    ProgramFolder program({{1, u"曹操"}, {2, u"ABCD"}, {3, u"  x\t"}, {4, u"    "}});
    EXPECT_EQ(ReadOwnerName(program.dir, 1, "1"), "曹操");
    EXPECT_EQ(ReadOwnerName(program.dir, 2, "2"), "ABCD") << "four units, no terminator";
    EXPECT_EQ(ReadOwnerName(program.dir, 3, "3"), "x") << "spaces and controls trimmed";
    EXPECT_EQ(ReadOwnerName(program.dir, 4, "4"), "4") << "only spaces: the default";
    EXPECT_EQ(ReadOwnerName(program.dir, 5, "5"), "5");
    EXPECT_EQ(ReadOwnerName(program.dir, 2000, "2000"), "2000");
    EXPECT_EQ(ReadOwnerName(program.dir + "nowhere/", 1, "1"), "1");

    // Five units for a place that holds four: the X is dropped and the neighbouring place is not
    // written.
    ASSERT_TRUE(WriteOwnerName(program.dir, 5, "司马懿懿X"));
    EXPECT_EQ(ReadOwnerName(program.dir, 5, "5"), "司马懿懿") << "cut to four units";
    ASSERT_TRUE(WriteOwnerName(program.dir, 2, ""));
    EXPECT_EQ(ReadOwnerName(program.dir, 2, "2"), "2");
    const Bytes bytes = ReadBytes(DataBinPath(program.dir));
    // 2000 places of 8 bytes make 16000; the remaining 250 bytes hold 2000 bits, one flag for each
    // entry.
    EXPECT_EQ(bytes.size(), 16250u);
    // Entry 2's place starts at 2 * 8 = 16, and an empty name must zero all eight bytes of it.
    EXPECT_TRUE(std::all_of(bytes.begin() + 16, bytes.begin() + 24, [](auto b) { return b == 0; }));
}

TEST(OwnerNames, AnEntryWithoutANamePlaceNeverTouchesTheBuiltInTable) {
    ProgramFolder program({});
    const Bytes before = ReadBytes(DataBinPath(program.dir));
    // Counted as a place, entry 2000 would start at byte 16000, the first byte after the names.
    // Entry 2031 would start at 16248, on the last two bytes of the file.
    EXPECT_FALSE(WriteOwnerName(program.dir, 2000, "X"));
    EXPECT_FALSE(WriteOwnerName(program.dir, 2031, "XY"));
    EXPECT_FALSE(WriteOwnerName(program.dir, -1, "X"));
    EXPECT_EQ(ReadBytes(DataBinPath(program.dir)), before);
    TempFolder empty;
    EXPECT_FALSE(WriteOwnerName(empty.Path(), 1, "X"));
    EXPECT_FALSE(std::filesystem::exists(DataBinPath(empty.Path()))) << "never created";
}

TEST(OfficerNames, DecodedFromTheGamesCodePage) {
    struct Case {
        int language;
        const char* folder; // where the game keeps its edit data below the documents folder
        int codePage;
        std::string first, second, expected;
    };
    // The language picks both the folder and the code page. The last two rows expect the same name
    // from different bytes, so decoding with the wrong page fails.
    const Case cases[] = {
        {2052, "", 936, "诸葛", "亮", "诸葛亮"},
        {1028, "TecmoKoei/San12 tc/", 950, "諸葛", "亮", "諸葛亮"},
        {1041, "TecmoKoei/San12/", 932, "諸葛", "亮", "諸葛亮"},
    };
    for (const Case& c : cases) {
        TempFolder documents;
        fx::WriteFileBytes(documents.Path() + c.folder + "Edit/makedata.s12",
                           fx::EditDataBytes({
                               {Encoded(c.first, c.codePage), Encoded(c.second, c.codePage), 4801},
                               {{}, {}, 4 * 7},         // both parts empty: skipped
                               {{' ', ' '}, {}, 4 * 8}, // only spaces: skipped
                               {{'A', 'b'}, {'c'}, 4 * 9 + 3},
                           }));
        // Locale 1033 asks for no change of script, so the traditional names come back as stored.
        const auto names = ReadOfficerNames(documents.Path(), "", c.language, 1033);
        ASSERT_EQ(names.size(), 2u) << c.language;
        // The portrait is the face number divided by four, remainder dropped: 4801 / 4 = 1200 and
        // 39 / 4 = 9.
        EXPECT_EQ(names[0].Portrait, 1200) << "face 4801 names portrait 1200";
        EXPECT_EQ(names[0].Name, c.expected);
        EXPECT_EQ(names[1].Portrait, 9);
        EXPECT_EQ(names[1].Name, "Abc");
    }
}

TEST(OfficerNames, MissingFileUnknownLanguageAndSettingsFolder) {
    TempFolder documents;
    EXPECT_TRUE(ReadOfficerNames(documents.Path(), "", 2052, 1033).empty());
    fx::WriteFileBytes(documents.Path() + "Mine/EDIT/MAKEDATA.S12",
                       fx::EditDataBytes({{{'A'}, {'B'}, 40}}));
    const std::string ini = documents.Path() + "visagist.Ini";
    // Language 2052 would otherwise look directly below the documents folder, where no file
    // exists, so a name can only come from the folder set here.
    ASSERT_TRUE(Stored(WriteSetting(ini, settings::UserDataFolder, "Mine\\")));
    const auto names = ReadOfficerNames(documents.Path(), ini, 2052, 1033);
    ASSERT_EQ(names.size(), 1u) << "MyDocPos with a Windows separator, file names in any case";
    EXPECT_EQ(names[0].Name, "AB");
    EXPECT_TRUE(ReadOfficerNames(documents.Path(), ini, 0, 1033).empty()) << "no code page";
    EXPECT_TRUE(ReadOfficerNames("", ini, 2052, 1033).empty()) << "no documents folder";
}

TEST(OfficerNames, ConvertedToTheScriptOfTheSystemLocale) {
    TempFolder documents;
    fx::WriteFileBytes(documents.Path() + "TecmoKoei/San12 tc/Edit/makedata.s12",
                       fx::EditDataBytes({{Encoded("馬", 950), Encoded("騰", 950), 40}}));
    // The game's language stays 1028 in both reads; only the system locale decides the script.
    EXPECT_EQ(ReadOfficerNames(documents.Path(), "", 1028, 2052)[0].Name, "马腾");
    EXPECT_EQ(ReadOfficerNames(documents.Path(), "", 1028, 1028)[0].Name, "馬騰");
}

TEST(TextEncoding, CodePagesAndScripts) {
    // The length is passed because a plain literal would end at the zero byte: 4 bytes of text,
    // the zero and 4 of junk make 9. Decoding has to stop at that zero by itself.
    EXPECT_EQ(DecodeCodePage(std::string("\xB2\xDC\xB2\xD9\0junk", 9), 936), "曹操");
    EXPECT_EQ(DecodeCodePage("\xB2", 936), "") << "an incomplete character";
    EXPECT_EQ(DecodeCodePage("abc", 1252), "") << "unknown code page";
    EXPECT_EQ(ToTraditionalChinese("曹操发"), "曹操發");
    EXPECT_EQ(ToSimplifiedChinese("諸葛亮"), "诸葛亮");
    // Some of these characters have more than one counterpart in the other script. Whichever is
    // chosen, one character must become exactly one.
    for (const std::string name : {"头发", "干", "皇后", "ABC", ""}) {
        EXPECT_EQ(CountCodePoints(ToTraditionalChinese(name)), CountCodePoints(name)) << name;
        EXPECT_EQ(CountCodePoints(ToSimplifiedChinese(name)), CountCodePoints(name)) << name;
    }
    // The emoji takes two UTF-16 units, so the round trip fails if surrogate pairs are split.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("a曹😀")), "a曹😀");
}
