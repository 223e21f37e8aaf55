// Runs "visagist-cli convert" on small picture files written byte by byte here and checks the
// files it writes.

#include "CliRun.h"
#include "support/PictureBombs.h"
#include "support/PictureBytes.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using visagist::testing::Bytes;
using visagist::testing::ReadBytes;
using visagist::testing::RunCli;
using visagist::testing::TempFolder;
using visagist::testing::ToolResult;

// A 24-bit BMP, 2 × 2, rows bottom first and padded to 8 bytes: top row (1 2 3)(4 5 6),
// bottom row (7 8 9)(10 11 12), as blue, green, red.
Bytes Bmp2x2() {
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 2,
               0,   0,   0,  2, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  16, 0, 0, 0};
    b.resize(54, 0);
    b.insert(b.end(), {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
    return b;
}

Bytes Tga24(int width, int height) {
    return visagist::fixtures::Tga24Bytes(width, height);
}

class ConvertCommand : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(folder_ / "home"); }

    std::string Path(const std::string& name) const { return folder_ / name; }

    std::string Put(const std::string& name, const Bytes& bytes) {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Path(name);
    }

    void Settings(const std::string& text) {
        std::ofstream out(folder_ / "home/visagist.Ini", std::ios::binary);
        out << text;
    }

    int Run(const std::string& arguments, const std::string& options = "") {
        const ToolResult result = RunCli(options + " convert " + arguments, folder_ / "home");
        err_ = result.err;
        return result.status;
    }

    TempFolder folder_;
    std::string err_;
};

TEST_F(ConvertCommand, BmpToTgaGivesAnOpaque32BitPicture) {
    const std::string in = Put("in.bmp", Bmp2x2());
    ASSERT_EQ(Run("'" + in + "' '" + Path("out.TGA") + "'"), 0) << err_;
    const Bytes tga = ReadBytes(Path("out.TGA"));
    const Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0};
    ASSERT_EQ(tga.size(), 18u + 16u);
    EXPECT_EQ(Bytes(tga.begin(), tga.begin() + 18), header);
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.end()),
              (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(ConvertCommand, TgaToBmpPngAndJpegWithItsAlphaSideFile) {
    const std::string in = Put("in.tga", Tga24(3, 2));
    ASSERT_EQ(Run("'" + in + "' '" + Path("out.bmp") + "'"), 0) << err_;
    const Bytes bmp = ReadBytes(Path("out.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 3 * 2 * 4);
    EXPECT_EQ(bmp[28], 32);
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 58), (Bytes{40, 80, 120, 255}));

    ASSERT_EQ(Run("'" + in + "' '" + Path("out.png") + "'"), 0) << err_;
    const Bytes png = ReadBytes(Path("out.png"));
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(Bytes(png.begin() + 1, png.begin() + 4), (Bytes{'P', 'N', 'G'}));
    EXPECT_EQ(png[25], 2); // every pixel opaque: true colour without alpha

    ASSERT_EQ(Run("'" + in + "' '" + Path("out.jpg") + "'"), 0) << err_;
    EXPECT_EQ(ReadBytes(Path("out.jpg"))[0], 0xFF);
    EXPECT_TRUE(fs::exists(Path("out.Alpha.jpg")));
}

TEST_F(ConvertCommand, HonoursTheSettingsOfItsHome) {
    Settings("[option]\r\nJpgAlphaExtName=.Mask.jpg\r\ntgaview=1\r\n");
    const std::string in = Put("0001_x_3.tga", Tga24(512, 512));
    ASSERT_EQ(Run("'" + in + "' '" + Path("out.jpg") + "'"), 0) << err_;
    EXPECT_TRUE(fs::exists(Path("out.Mask.jpg")));
    EXPECT_FALSE(fs::exists(Path("out.Alpha.jpg")));
    // Reading writes nothing from the tool: no preview, and the texture is not cut.
    EXPECT_FALSE(fs::exists(Path("0001_x_3.TGA.JPG")));

    ASSERT_EQ(Run("'" + in + "' '" + Path("out.bmp") + "'"), 0) << err_;
    const Bytes bmp = ReadBytes(Path("out.bmp"));
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp[18] | (bmp[19] << 8), 512);
    EXPECT_EQ(bmp[22] | (bmp[23] << 8), 512);
}

TEST_F(ConvertCommand, FailuresSayWhyAndWriteNothing) {
    const std::string good = Put("good.bmp", Bmp2x2());
    const std::string text = Put("text.png", Bytes{'h', 'i'});
    const struct {
        std::string arguments;
        int status;
        std::string message;
        std::string output;
    } cases[] = {
        {"'" + Path("missing.bmp") + "' '" + Path("a.png") + "'", 1, "no such file", "a.png"},
        {"'" + text + "' '" + Path("b.png") + "'", 1, "is not a picture", "b.png"},
        {"'" + good + "' '" + Path("c.gif") + "'", 1, ".bmp, .png, .jpg or .tga", "c.gif"},
        {"'" + good + "' '" + Path("no/such/folder/d.png") + "'", 1, "cannot write",
         "no/such/folder/d.png"},
        {"'" + good + "'", 2, "usage", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
        if (!c.output.empty()) {
            EXPECT_FALSE(fs::exists(Path(c.output)));
        }
    }
}

TEST_F(ConvertCommand, PicturesBeyondThePixelBudgetAreRefusedWithTheirSize) {
    const std::string small = Put("small.tga", Tga24(40, 30)); // 1200 pixels
    const std::string bomb = Put("bomb.bmp", visagist::fixtures::RleBmpBomb(32768, 32768));
    const struct {
        std::string settings, options, in;
        int status;
        std::string message; // on stderr; "" for a picture written
    } cases[] = {
        {"", "--max-pixels 1199", small, 1, "too large (40 x 30 pixels"},
        {"", "--max-pixels 1200", small, 0, ""},
        {"[Option]\nMaxPixels=1199\n", "", small, 1, "more than the budget of 1199"},
        {"[Option]\nMaxPixels=1199\n", "--max-pixels 1200", small, 0, ""},
        {"[Option]\nMaxPixels=0\n", "", small, 0, ""}, // no usable value: the default
        {"", "", bomb, 1, "too large (32768 x 32768 pixels, more than the budget of 67108864"},
        {"", "--max-pixels 0", small, 2, "--max-pixels takes a number"},
        {"", "--max-pixels many", small, 2, "--max-pixels takes a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings + " " + c.options + " " + c.in);
        Settings(c.settings);
        fs::remove(Path("out.png"));
        EXPECT_EQ(Run("'" + c.in + "' '" + Path("out.png") + "'", c.options), c.status);
        if (c.message.empty()) {
            EXPECT_TRUE(fs::exists(Path("out.png"))) << err_;
        } else {
            EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
            EXPECT_FALSE(fs::exists(Path("out.png")));
        }
    }
}

} // namespace
