// import as a user runs it from a shell, on fixture game folders.
#include "../game/GameFolder.h"
#include "CliRun.h"
#include "support/BgraBmp.h"
#include "support/ContainerWriter.h"

#include <filesystem>

using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// Four entries, entry 1 blank, and a folder of pictures beside them.
struct ImportFixture {
    GameFolder game{fx::StandardContainer(4, 2)};
    // Needs game.root, so it comes after game. The closing slash lets Picture append a bare file
    // name.
    std::string faces = game.root / "faces/";

    ImportFixture() { fs::create_directories(faces); }
    void Picture(const std::string& name, int size) const {
        // Colours follow the position and wrap at 256: in a 512 picture, x = 300 gives blue 44.
        // The bytes are BMP whatever the name says, so a .png made here is good only for tests of
        // how names are picked.
        fx::WriteFileBytes(faces + name, fx::Bgra32BmpBytes(size, size, [](int x, int y) {
                               return fx::BgraPixel{std::uint8_t(x), std::uint8_t(y), 9, 200};
                           }));
    }
    ToolResult Import(const std::string& options) const {
        return RunCli("import " + Quoted(game.gameDir) + " " + Quoted(faces) + " " + options,
                      game.programDir);
    }
};

} // namespace

TEST(CliImport, RefusesBadArgumentsBeforeWritingAnything) {
    ImportFixture fixture;
    // A picture that could be imported, so that a run which ignored the bad argument would change
    // the container and be noticed.
    fixture.Picture("0000_1.bmp", 64);
    const Bytes before = fixture.game.Container();
    const std::string game = Quoted(fixture.game.gameDir), faces = Quoted(fixture.faces);
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 is for arguments that cannot be understood, 1 for folders that are absent or hold
    // no container. The last case passes the picture folder as the game.
    const Case cases[] = {
        {game, 2, "import: expects a game folder and a folder of pictures"},
        {game + " " + faces + " --kind gif", 2, "import: --kind takes bmp, png, jpg or tga: gif"},
        {game + " " + faces + " --jobs 0", 2, "import: --jobs takes a number from 1 to 256: 0"},
        {game + " " + faces + " --frobnicate", 2,
         "import: unknown option or missing value: --frobnicate"},
        {game + " " + faces + " --kind", 2, "import: unknown option or missing value: --kind"},
        {game + " " + Quoted(fixture.game.root / "none"), 1, "none: no such folder"},
        {Quoted(fixture.faces) + " " + faces, 1, "holds no resfiles_01.bin"}, // no container
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolResult result = RunCli("import " + c.args, fixture.game.programDir);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    EXPECT_TRUE(fixture.game.Container() == before);
}

TEST(CliImport, PicturesOfAnotherKindOnlyAreNamedWithTheOptionThatTakesThem) {
    ImportFixture fixture;
    fixture.Picture("0000_1.bmp", 64);
    fixture.Picture("0001_1.bmp", 64);
    const Bytes before = fixture.game.Container();
    // Both pictures are .bmp, so none is taken. This is no failure: the status stays 0 and the
    // hint counts the files that --kind bmp would match.
    const ToolResult result = fixture.Import(""); // PNG by default
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("is named DDDD_*_T.PNG"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("2 files are named so: add --kind bmp"), std::string::npos)
        << result.out;
    EXPECT_TRUE(fixture.game.Container() == before);
}

TEST(CliImport, DryRunPrintsThePlanAndWritesNothing) {
    ImportFixture fixture;
    // The names vary on purpose: four digits give the entry and the last digit the type, with free
    // text or a hyphen between them and the extension in either case. The .png is left out of the
    // plan and the total.
    fixture.Picture("0000_a_3.BMP", 512);
    fixture.Picture("0001-2.bmp", 32);
    fixture.Picture("0009_1.bmp", 64);
    fixture.Picture("0002_1.png", 64); // another kind
    const Bytes container = fixture.game.Container(), table = fixture.game.Table();

    const ToolResult result = fixture.Import("--kind bmp --dry-run --backup");
    ASSERT_EQ(result.status, 0) << result.err;
    // The last column tells what the container holds at that place: entry 0 is full, 1 is blank,
    // and 9 is missing as the entries end at 3. A missing entry does not fail a dry run, unlike
    // the real import in the next test.
    EXPECT_EQ(result.out, "0000_a_3.BMP\t0\t3\tfull\n"
                          "0001-2.bmp\t1\t2\tblank\n"
                          "0009_1.bmp\t9\t1\tmissing\n"
                          "dry run: 3 files; 1 full, 1 blank, 1 missing images; nothing written\n");
    EXPECT_TRUE(fixture.game.Container() == container);
    EXPECT_EQ(fixture.game.Table(), table);
    // --backup was given as well, and the dry run has to win over it.
    EXPECT_FALSE(fs::exists(fixture.game.programDir + "Backup"));
    EXPECT_FALSE(fs::exists(fixture.game.gameDir + "visagist.journal"));
}

TEST(CliImport, NamesEveryFailureAndExitsWithOne) {
    ImportFixture fixture;
    fixture.Picture("0000_1.bmp", 64);
    // Starts with the letters of a BMP but ends before the 14 bytes of its file header, so the
    // name is accepted and the reading fails.
    fx::WriteFileBytes(fixture.faces + "0002_broken_4.bmp", {'B', 'M', 0, 0});
    fixture.Picture("0007_3.bmp", 8);

    const ToolResult result = fixture.Import("--kind bmp --jobs 2");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("0002_broken_4.bmp: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("0007_3.bmp: the container has no entry 7"), std::string::npos)
        << result.err;
    // One good file among two failures is still imported, and the error output must not mention
    // it.
    EXPECT_EQ(result.err.find("0000_1.bmp"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("imported 1 of 3 files in "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(", 2 failed"), std::string::npos) << result.out;
}

TEST(CliImport, PicturesBeyondThePixelBudgetAreRefusedWithTheirSize) {
    ImportFixture fixture;
    fixture.Picture("0000_1.bmp", 64); // 4096 pixels
    const Bytes before = fixture.game.Container();
    const auto import = [&](const std::string& budget) {
        // --max-pixels stands before the command name, unlike the options of import itself.
        return RunCli("--max-pixels " + budget + " import " + Quoted(fixture.game.gameDir) + " " +
                          Quoted(fixture.faces) + " --kind bmp",
                      fixture.game.programDir);
    };
    // The limit is inclusive: 64 x 64 = 4096 is refused at 4095 and accepted at 4096.
    const ToolResult refused = import("4095");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("0000_1.bmp: is too large (64 x 64 pixels, more than the budget of "
                               "4095"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(fixture.game.Container() == before);

    const ToolResult accepted = import("4096");
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_NE(accepted.out.find("imported 1 of 1 files"), std::string::npos) << accepted.out;
}

// What the export writes at texture size comes back byte for byte.
TEST(CliImport, ExportedAtTextureSizeImportsBackUnchanged) {
    GameFolder game{fx::StandardContainer(3)};
    const std::string out = game.root / "out";
    // --original matters here: the default export narrows the half body to 360, and the lost
    // columns could not come back. Neither command needs --kind, as both use PNG by default.
    const ToolResult exported = RunCli(
        "export " + Quoted(game.gameDir) + " " + Quoted(out) + " --original", game.programDir);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Bytes before = game.Container();
    // The files hold the images as they are; change the container so that the import must
    // write every image back.
    Bytes scrambled = before;
    for (int set = 0; set < 4; ++set)
        for (int entry = 0; entry < 3; ++entry) {
            // Skips the first 44 bytes of the image and overwrites the next 64. A blank image, 48
            // bytes long, would be overrun by this, so the container is built without blanks.
            const std::size_t at = game.layout.imageOffsets[set][entry] + 44;
            std::fill(scrambled.begin() + std::ptrdiff_t(at),
                      scrambled.begin() + std::ptrdiff_t(at) + 64, 0x5A);
        }
    fx::WriteFileBytes(game.containerPath, scrambled);

    const ToolResult imported =
        RunCli("import " + Quoted(game.gameDir) + " " + Quoted(out), game.programDir);
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Three entries in four sets make 12 images.
    EXPECT_NE(imported.out.find("imported 12 of 12 files"), std::string::npos) << imported.out;
    EXPECT_TRUE(game.Container() == before);
}
