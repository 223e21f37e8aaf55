// export as a user runs it from a shell, on fixture game folders.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/ContainerWriter.h"

#include <filesystem>
#include <set>

using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// Three entries, entry 1 blank; data.bin names entry 0 张三 and entry 2 李四.
struct NamedGame {
    GameFolder game{fx::StandardContainer(3, 2)};
    // Built from game.root, so game has to be declared first. The folder is not created here,
    // which lets tests take its absence as proof that nothing was exported.
    std::string out = game.root / "out";

    NamedGame() {
        fx::WriteFileBytes(
            game.programDir + "data.bin",
            fx::DataBinBytes({{0, u"张三"}, {2, u"李四"}}, [](int) { return true; }));
    }
    // Options are passed on unquoted, so one string can hold several of them; only the two paths
    // are quoted for the shell.
    ToolResult Export(const std::string& options) const {
        return RunCli("export " + Quoted(game.gameDir) + " " + Quoted(out) + " " + options,
                      game.programDir);
    }
};

// Width and height of a BMP file, from its header.
std::pair<int, int> BmpSize(const std::string& path) {
    const Bytes b = ReadBytes(path);
    // The last byte read below is 22 + 3 = 25, so 26 bytes are needed. A shorter file gives a size
    // that no test expects.
    if (b.size() < 26) return {0, 0};
    // Joins four bytes, lowest first: 00 02 00 00 gives 2 << 8 = 512. The top byte is made
    // unsigned before its shift, because a value of 0x80 or more would not fit a signed int.
    auto u32 = [&](int at) {
        return int(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
    };
    // A BMP stored from the top row down has a negative height, so the sign is dropped.
    return {u32(18), std::abs(u32(22))};
}

} // namespace

TEST(CliExport, RefusesBadArgumentsBeforeWritingAnything) {
    NamedGame fixture;
    const std::string game = Quoted(fixture.game.gameDir), out = Quoted(fixture.out);
    // These prefixes end just before the text the tool quotes back, and each case appends its own:
    // types + "1x" expects the whole refused value, not the first bad character.
    const std::string types = "--types takes digits 1 to 4, e.g. 13: ";
    const std::string entries = "--entries takes numbers and ranges such as 1-40,77: ";
    const std::string jobs = "--jobs takes a number from 1 to 256: ";
    const std::string unknown = "unknown option or missing value: ";
    const std::string positional = "expects a game folder and an output folder";
    struct Case {
        std::string arguments;
        std::string says; // the line before the usage
    };
    const Case cases[] = {
        {"", positional},
        {game, positional},
        {game + " " + out + " extra", positional},
        {game + " " + out + " --types 5", types + "5"},
        {game + " " + out + " --types 1x", types + "1x"},
        {game + " " + out + " --types ''", types},
        {game + " " + out + " --types", unknown + "--types"},
        {game + " " + out + " --kind gif", "--kind takes bmp, png, jpg or tga: gif"},
        {game + " " + out + " --entries 3-1", entries + "3-1"},
        {game + " " + out + " --entries 1,,2", entries + "1,,2"},
        {game + " " + out + " --entries x", entries + "x"},
        {game + " " + out + " --entries -4", entries + "-4"},
        {game + " " + out + " --jobs 0", jobs + "0"},
        {game + " " + out + " --jobs many", jobs + "many"},
        {game + " " + out + " --colour", unknown + "--colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolResult result = RunCli("export " + c.arguments, fixture.game.programDir);
        EXPECT_EQ(result.status, 2) << result.err;
        // Message and usage are searched for as one text. The line break between them makes the
        // quoted value match to its end, so 3-1 followed by anything more would not pass.
        EXPECT_NE(
            result.err.find("visagist-cli export: " + c.says + "\nusage: visagist-cli export"),
            std::string::npos)
            << result.err;
        // The cases share one fixture, so a folder made by any of them would fail this check from
        // there on.
        EXPECT_FALSE(fs::exists(fixture.out));
    }
}

TEST(CliExport, WritesTheListedEntriesAndSaysWhatItDid) {
    NamedGame fixture;
    const ToolResult result = fixture.Export("");
    ASSERT_EQ(result.status, 0) << result.err;
    std::set<std::string> expected;
    // Two entries with four types each make the 8 files of the summary. The blank entry 1 is not
    // listed and therefore does not count as skipped either.
    for (const char* stem : {"0000_张三_", "0002_李四_"})
        for (int type = 1; type <= 4; ++type)
            expected.insert(stem + std::to_string(type) + ".PNG");
    EXPECT_EQ(FilesIn(fixture.out), expected);
    EXPECT_NE(result.out.find("8 files written, 0 skipped (blank), 0 failed, "), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err.find('\r'), std::string::npos); // no progress line off a terminal
}

TEST(CliExport, OptionsChooseEntriesTypesKindAndSize) {
    struct Case {
        std::string options;
        std::set<std::string> files;
        std::string summary;
    };
    // A jpg export puts the alpha in a second file, yet the summary counts images: four files on
    // disk, 2 written. In the range 0-1 the blank entry 1 is passed over silently, and only --all
    // brings it in and reports it as 1 skipped.
    const Case cases[] = {
        {"--types 13 --kind jpg --entries 2",
         {"0002_李四_1.JPG", "0002_李四_1.Alpha.jpg", "0002_李四_3.JPG", "0002_李四_3.Alpha.jpg"},
         "2 files written, 0 skipped"},
        {"--types 3 --kind bmp --entries 0-1 --jobs 1",
         {"0000_张三_3.BMP"},
         "1 files written, 0 skipped"},
        {"--types 3 --kind bmp --entries 0-1 --all",
         {"0000_张三_3.BMP"},
         "1 files written, 1 skipped"},
        {"--types 24 --kind tga --entries 0",
         {"0000_张三_2.TGA", "0000_张三_4.TGA"},
         "2 files written"},
    };
    for (const Case& c : cases) {
        NamedGame fixture;
        const ToolResult result = fixture.Export(c.options);
        ASSERT_EQ(result.status, 0) << c.options << "\n" << result.err;
        EXPECT_EQ(FilesIn(fixture.out), c.files) << c.options;
        EXPECT_NE(result.out.find(c.summary), std::string::npos) << c.options << result.out;
    }

    // By default the half body comes out 360 wide, with --original at the full 512; the height is
    // 512 both ways. The first option is spelled as std::string because it sets the type of the
    // list, and two plain literals could not be joined with + below.
    for (const auto& [options, width] : {std::pair{std::string("--original"), 512}, {"", 360}}) {
        NamedGame fixture;
        ASSERT_EQ(fixture.Export("--types 3 --kind bmp --entries 0 " + options).status, 0);
        EXPECT_EQ(BmpSize(fixture.out + "/0000_张三_3.BMP"), (std::pair{width, 512})) << options;
    }
}

TEST(CliExport, NamesEveryFileThatCouldNotBeWrittenAndFails) {
    NamedGame fixture;
    // A folder that already bears the file's name makes this one write fail whatever rights the
    // test runs with. Entry 0 must still be exported, which gives 1 written and 1 failed.
    fs::create_directories(fixture.out + "/0002_李四_4.PNG");
    const ToolResult result = fixture.Export("--types 4");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("0002_李四_4.PNG"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("1 files written, 0 skipped (blank), 1 failed"), std::string::npos)
        << result.out;
    EXPECT_TRUE(fs::exists(fixture.out + "/0000_张三_4.PNG"));
}

// An image the container cannot give is said once and skipped; the export still succeeds.
TEST(CliExport, AnUnreadableImageIsSkippedNotFailed) {
    NamedGame fixture;
    // Types count from 1 and sets from 0, so type 3 is set 2. The cut leaves 1000 bytes of entry
    // 2's half body, far too few for its texture, while entry 0's image stays whole and is the one
    // file written.
    fs::resize_file(fixture.game.containerPath, fixture.game.layout.imageOffsets[2][2] + 1000);
    const ToolResult result = fixture.Export("--types 3");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("entry 2, type 3: the texture cannot be read from the container, "
                              "skipped"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("1 files written, 0 skipped (blank), 1 skipped (unreadable), 0 "
                              "failed"),
              std::string::npos)
        << result.out;
}

TEST(CliExport, AnEntryOutsideTheContainerFailsBeforeWriting) {
    NamedGame fixture;
    // The container ends at entry 2, so the range is partly valid. The whole export is refused all
    // the same, with status 1 because the command line itself is well formed.
    const ToolResult result = fixture.Export("--entries 1-3");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("entry 3 is outside the container"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(fixture.out));
}

TEST(CliExport, NamesOnTheHalfBodyChangeItsColoursOnly) {
#ifndef VISAGIST_TEST_NAMES
    GTEST_SKIP() << "built without the name drawing module";
#endif
    // Two equal games with separate output folders, so the two pictures can differ only through
    // --names.
    NamedGame plain, named;
    ASSERT_EQ(plain.Export("--types 3 --kind bmp --entries 0").status, 0);
    const ToolResult result = named.Export("--types 3 --kind bmp --entries 0 --names");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, ""); // Qt's own notes (such as an unset XDG_RUNTIME_DIR) stay quiet
    const Bytes without = ReadBytes(plain.out + "/0000_张三_3.BMP");
    const Bytes with = ReadBytes(named.out + "/0000_张三_3.BMP");
    ASSERT_EQ(without.size(), with.size());
    ASSERT_GT(with.size(), 14u);
    const std::size_t pixels = with[10] | with[11] << 8 | with[12] << 16; // the pixel offset
    std::size_t colourChanges = 0, alphaChanges = 0;
    // Pixels take four bytes with alpha last, so remainder 3 counted from the pixel offset is
    // alpha and 0 to 2 are colour. Counting from the start of the file would mix them up if the
    // offset were not a multiple of four.
    for (std::size_t i = pixels; i < with.size(); ++i)
        if (with[i] != without[i]) ++((i - pixels) % 4 == 3 ? alphaChanges : colourChanges);
    EXPECT_GT(colourChanges, 100u);
    EXPECT_EQ(alphaChanges, 0u);
}

TEST(CliExport, OnlyTheNamesLoadQtAndNoCommandHereLoadsOpenCc) {
#ifndef VISAGIST_TEST_NAMES
    GTEST_SKIP() << "built without the name drawing module";
#endif
    // The dynamic loader names every library it maps on stderr with LD_DEBUG=files.
    NamedGame fixture;
    struct Case {
        std::string arguments;
        bool loadsQt;
    };
    const std::string game = Quoted(fixture.game.gameDir);
    // The last two commands differ only in --names, so a Qt library that shows up in the last one
    // alone was loaded for the names. The last run also writes over the file of the one before and
    // must still succeed.
    const Case cases[] = {
        {"--help", false},
        {"list " + game, false},
        {"export " + game + " " + Quoted(fixture.out) + " --types 3 --entries 0", false},
        {"export " + game + " " + Quoted(fixture.out) + " --types 3 --entries 0 --names", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolResult result =
            RunTool("LD_DEBUG=files " + CliCommandLine(fixture.game.programDir, c.arguments));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("file=libQt6Gui") != std::string::npos, c.loadsQt);
        EXPECT_EQ(result.err.find("file=libopencc"), std::string::npos);
    }
}
