// Runs "visagist-cli make" on real photos from Debian's packages and checks the portrait files
// it writes: their names, and their sizes read from the PNG header bytes.
#include "CliRun.h"
#include "support/RealPhotos.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using visagist::testing::AstronautPhoto;
using visagist::testing::Bytes;
using visagist::testing::FilesIn;
using visagist::testing::LandscapePhoto;
using visagist::testing::Quoted;
using visagist::testing::ReadBytes;
using visagist::testing::RunCli;
using visagist::testing::TempFolder;
using visagist::testing::ToolResult;

// Width and height from a PNG's IHDR chunk: big-endian at bytes 16 and 20.
std::pair<int, int> PngSize(const Bytes& png) {
    if (png.size() < 24) return {-1, -1};
    auto be32 = [&png](std::size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 | png[at + 3];
    };
    return {be32(16), be32(20)};
}

class MakeCommand : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(folder_ / "out"); }
    ToolResult Run(const std::string& arguments) {
        return RunCli("make " + arguments, home_.Path());
    }
    std::string Out() const { return folder_ / "out"; }

    TempFolder folder_, home_;
};

TEST_F(MakeCommand, WritesTheFourPortraitsOfAPhotoUnderTheMakersNames) {
    const ToolResult result = Run(Quoted(AstronautPhoto.path) + " " + Quoted(Out()));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(Out()), (std::set<std::string>{"astronaut_1.PNG", "astronaut_2.PNG",
                                                     "astronaut_3.PNG", "astronaut_4.PNG"}));
    const std::pair<int, int> sizes[] = {{48, 60}, {32, 32}, {360, 512}, {90, 128}};
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE(type);
        const Bytes png = ReadBytes(Out() + "/astronaut_" + std::to_string(type) + ".PNG");
        EXPECT_EQ(PngSize(png), sizes[type - 1]);
    }
    EXPECT_NE(result.out.find("1 faces, placed on face 1"), std::string::npos) << result.out;

    // With an entry number the names are those the bulk import reads; a missing folder is made,
    // as the export makes its own.
    const std::string made = Out() + "/made/here";
    const ToolResult numbered =
        Run(Quoted(AstronautPhoto.path) + " " + Quoted(made) + " --entry 12 --kind bmp");
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    for (const char* name : {"0012_astronaut_1.BMP", "0012_astronaut_2.BMP", "0012_astronaut_3.BMP",
                             "0012_astronaut_4.BMP"})
        EXPECT_EQ(FilesIn(made).count(name), 1u) << name;
}

TEST_F(MakeCommand, RefusesAndWritesNothingWithoutTheFaceAsked) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* said;
    };
    // A file where the output folder's parent would be: no folder can be made there.
    const std::string blocker = folder_ / "file";
    { std::ofstream(blocker) << "x"; }
    const Case cases[] = {
        {"no face", Quoted(LandscapePhoto.path) + " " + Quoted(Out()), 1, "no face found"},
        {"face beyond those found", Quoted(AstronautPhoto.path) + " " + Quoted(Out()) + " --face 2",
         1, "no face 2, only 1 found"},
        {"face 0", Quoted(AstronautPhoto.path) + " " + Quoted(Out()) + " --face 0", 2,
         "--face takes a face number"},
        {"folder under a file", Quoted(AstronautPhoto.path) + " " + Quoted(blocker + "/none"), 1,
         "cannot create the output folder"},
        {"missing picture", Quoted(Out() + "/none.png") + " " + Quoted(Out()), 1, "none.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_TRUE(FilesIn(Out()).empty());
    }
}

} // namespace
