// Runs the demo game generator and checks the folder it writes against sizes worked out from the
// texture table: 64, 32, 512 and 128 pixel edges, 44-byte headers.

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using visagist::testing::ReadBytes;
using visagist::testing::RunTool;
using visagist::testing::TempFolder;

int RunGenerator(const std::string& arguments) {
    return RunTool(std::string("'") + VISAGIST_SAMPLE_GAME + "' " + arguments).status;
}

class SampleGameTool : public testing::Test {
protected:
    TempFolder folder_;
    fs::path root_ = fs::path(folder_.Path()).parent_path(); // without the trailing '/'
};

TEST_F(SampleGameTool, WritesTheGameFolder) {
    const fs::path game = root_ / "game";
    ASSERT_EQ(RunGenerator("'" + game.string() + "' --entries 30 --blank-every 5"), 0);

    // Entries 4, 9, ..., 29 are blank: 24 textures per set, each followed by 4 zero bytes, and
    // 6 blank images of 48 bytes. Each set: 32-byte header, 8-byte item and 12-byte info rows,
    // a 4-byte trailer. Header 16 + 5 block rows; the last block (4096 bytes) is not a set.
    const std::uint64_t textureSizes[4] = {44 + 4 * 64 * 64, 44 + 4 * 32 * 32, 44 + 4 * 512 * 512,
                                           44 + 4 * 128 * 128};
    std::uint64_t expected = 16 + 5 * 8 + 4096;
    for (std::uint64_t size : textureSizes)
        expected += 32 + 20 * 30 + 24 * (size + 4) + 6 * 48 + 4;
    EXPECT_EQ(fs::file_size(game / "resfiles_01.bin"), expected);

    const auto enable = ReadBytes(game / "Data" / "KAODATA.S12");
    ASSERT_GE(enable.size(), 12u + 4u);
    EXPECT_EQ(enable[12], 0xF7); // entries 0..7 with entry 4 off
    EXPECT_EQ(enable[13], 0xBD); // entries 8..15 with 9 and 14 off

    const auto exe = ReadBytes(game / "San12.exe");
    ASSERT_GE(exe.size(), 2u);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    EXPECT_FALSE(fs::exists(root_ / "Edit"));
}

TEST_F(SampleGameTool, EditDataInTheLanguagesUserFolder) {
    const fs::path game = root_ / "game", documents = root_ / "docs";
    ASSERT_EQ(RunGenerator("'" + game.string() +
                           "' --entries 30 --blank-every 5 --language 1041 "
                           "--documents '" +
                           documents.string() + "'"),
              0);
    const auto edit = ReadBytes(documents / "TecmoKoei" / "San12" / "Edit" / "makedata.s12");
    ASSERT_EQ(edit.size(), 24u + 150u * 264u);
    // The first officer, 高橋 翔 in Shift_JIS: the given name at 0, the family name at 5.
    const std::vector<std::uint8_t> name(edit.begin() + 24, edit.begin() + 24 + 10);
    EXPECT_EQ(name, (std::vector<std::uint8_t>{0xE3, 0xC4, 0, 0, 0, 0x8D, 0x82, 0x8B, 0xB4, 0}));
    const int face = edit[24 + 56] | edit[24 + 57] << 8;
    EXPECT_LT(face >> 2, 30);
    EXPECT_NE((face >> 2) % 5, 4); // an entry with images

    ASSERT_EQ(RunGenerator("'" + (root_ / "tc").string() +
                           "' --entries 8 --language 1028 "
                           "--documents '" +
                           documents.string() + "'"),
              0);
    EXPECT_TRUE(fs::exists(documents / "TecmoKoei" / "San12 tc" / "Edit" / "makedata.s12"));
}

TEST_F(SampleGameTool, ExitCodes) {
    EXPECT_EQ(RunGenerator(""), 2);
    EXPECT_EQ(RunGenerator("'" + (root_ / "a").string() + "' --language 1033"), 2);
    EXPECT_EQ(RunGenerator("'" + (root_ / "a").string() + "' --entries x"), 2);
    EXPECT_EQ(RunGenerator("'" + (root_ / "a").string() + "' --colour red"), 2);

    std::ofstream(root_ / "file") << "not a folder";
    EXPECT_EQ(RunGenerator("'" + (root_ / "file").string() + "' --entries 2"), 1);
}

} // namespace
