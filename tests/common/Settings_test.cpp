#include "common/FileUtil.h"
#include "common/Settings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace visagist;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // A test may leave the folder read-only; the folder's removal needs it writable.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Everything in the folder besides the settings file: leftovers of a failed write.
    std::size_t OtherFiles() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "visagist.Ini") ++count;
        return count;
    }

    visagist::testing::TempFolder folder_;
    fs::path dir_ = fs::path(folder_.Path()).parent_path(); // without the trailing '/'
    std::string path_ = (dir_ / "visagist.Ini").string();
};

struct IntegerCase {
    const char* file;
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    std::int32_t expected;
};

TEST_F(SettingsTest, ReadsIntegersInEveryAcceptedFormAndDefaultsOnAnythingElse) {
    const IntegerCase cases[] = {
        {"[Option]\nFontSize=18\n", "Option", "FontSize", 7, 18},
        {"[Option]\nFontSize=0x14\n", "option", "fontsize", 18, 20},
        {"[Option]\nFontSize=0X1f\n", "Option", "FontSize", 18, 31},
        {"[Option]\nFontSize=$14\n", "Option", "FontSize", 18, 20},
        {"[Option]\nFontSize=abc\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=12abc\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=0x\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=$\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=1 2\n", "Option", "FontSize", 18, 18},
        {"[Option]\nFontSize=  24  \n", "Option", "FontSize", 18, 24},
        {"[Option]\nFontColor1=-16777192\n", "Option", "FontColor1", 0, -16777192},
        {"[Option]\nFontColor1=0xFF000018\n", "Option", "FontColor1", 0, -16777192},
        {"[Option]\nN=-2147483648\n", "Option", "N", 5, -2147483647 - 1},
        {"[Option]\nN=2147483647\n", "Option", "N", 5, 2147483647},
        {"[Option]\nN=2147483648\n", "Option", "N", 5, 5},
        {"[Option]\nN=-2147483649\n", "Option", "N", 5, 5},
        {"[Option]\nN=0x100000000\n", "Option", "N", 5, 5},
        {"[Option]\nN=99999999999999999999999\n", "Option", "N", 5, 5},
        {"[Option]\nN=-0x10\n", "Option", "N", 5, 5},
        {"[Other]\nFontSize=30\n", "Option", "FontSize", 18, 18},
        {"[Option]\n;FontSize=30\n", "Option", "FontSize", 18, 18},
        {"FontSize=30\n[Option]\n", "Option", "FontSize", 18, 18},
    };
    for (const IntegerCase& c : cases) {
        WriteRaw(path_, c.file);
        EXPECT_EQ(IniReadInteger(path_, c.section, c.key, c.defaultValue), c.expected)
            << "file: " << c.file;
    }
}

TEST_F(SettingsTest, ReadsStringsAndBooleansWithoutRegardToLetterCase) {
    WriteRaw(path_, "\xEF\xBB\xBF[option]\r\n"
                    "SHOWWORD=0\r\n"
                    "  GamePath = C:\\Games\\San12\\  \r\n"
                    "Formula=a = b = c\r\n"
                    "FontName=\xE5\xAE\x8B\xE4\xBD\x93\r\n"
                    "UseMask=7\r\n"
                    "\r\n"
                    "[Other]\r\n"
                    "ShowWord=1");
    EXPECT_FALSE(IniReadBool(path_, "Option", "ShowWord", true));
    EXPECT_TRUE(IniReadBool(path_, "OPTION", "usemask", false));
    EXPECT_FALSE(IniReadBool(path_, "Option", "DefaultMask", false));
    EXPECT_TRUE(IniReadBool(path_, "Option", "DefaultMask", true));
    EXPECT_EQ(IniReadString(path_, "Option", "gamepath", ""), "C:\\Games\\San12\\");
    EXPECT_EQ(IniReadString(path_, "Option", "Formula", ""), "a = b = c");
    EXPECT_EQ(IniReadString(path_, "Option", "fontname", "x"), "宋体");
    EXPECT_EQ(IniReadString(path_, "Option", "Missing", "mask.bmp"), "mask.bmp");
    EXPECT_TRUE(IniReadBool(path_, "other", "showword", false));
}

TEST_F(SettingsTest, MissingOrUnreadableFileGivesDefaults) {
    const std::string missing = (dir_ / "none.Ini").string();
    EXPECT_EQ(IniReadString(missing, "Option", "GameFile", "San12.exe"), "San12.exe");
    EXPECT_EQ(IniReadInteger(missing, "Option", "FontSize", 18), 18);
    EXPECT_TRUE(IniReadBool(missing, "Option", "ShowWord", true));
    // A folder in place of the file.
    fs::create_directory(dir_ / "folder.Ini");
    EXPECT_EQ(IniReadInteger((dir_ / "folder.Ini").string(), "Option", "FontSize", 18), 18);
}

TEST_F(SettingsTest, FirstWriteCreatesFileSectionAndKey) {
    IniWriteString(path_, "Option", "GamePath", "C:\\Games\\San12\\");
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=C:\\Games\\San12\\\n");
    IniWriteBool(path_, "option", "UseMask", true);
    IniWriteBool(path_, "option", "showword", false);
    IniWriteInteger(path_, "Option", "FontColor1", -16777192);
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=C:\\Games\\San12\\\nUseMask=1\nshowword=0\n"
                              "FontColor1=-16777192\n");
    EXPECT_EQ(IniReadInteger(path_, "OPTION", "fontcolor1", 0), -16777192);
    EXPECT_FALSE(IniReadBool(path_, "Option", "ShowWord", true));
    EXPECT_EQ(OtherFiles(), 0u);
}

TEST_F(SettingsTest, OverwriteKeepsOneKeyItsSpellingAndTheRestOfTheFile) {
    const std::string before = "\xEF\xBB\xBF; settings of the portrait editor\r\n"
                               "[option]\r\n"
                               "  ShowWord = 1\r\n"
                               "FontName=\xE5\xAE\x8B\xE4\xBD\x93\r\n"
                               "; fonts end here\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "showword=5\r\n";
    WriteRaw(path_, before);
    IniWriteBool(path_, "Option", "showword", false);
    IniWriteInteger(path_, "OPTION", "FontSize", 20);
    IniWriteString(path_, "Third", "Key", "v");
    EXPECT_EQ(ReadRaw(path_), "\xEF\xBB\xBF; settings of the portrait editor\r\n"
                              "[option]\r\n"
                              "  ShowWord =0\r\n"
                              "FontName=\xE5\xAE\x8B\xE4\xBD\x93\r\n"
                              "FontSize=20\r\n"
                              "; fonts end here\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "showword=5\r\n"
                              "[Third]\r\n"
                              "Key=v\r\n");
    EXPECT_FALSE(IniReadBool(path_, "option", "ShowWord", true));
    EXPECT_EQ(IniReadInteger(path_, "Other", "ShowWord", 0), 5);
}

TEST_F(SettingsTest, AppendsToFileWithoutFinalLineEnding) {
    WriteRaw(path_, "[Option]\nSelSize=120");
    IniWriteInteger(path_, "Option", "FrmWidth", 800);
    IniWriteInteger(path_, "Option", "SelSize", 90);
    EXPECT_EQ(ReadRaw(path_), "[Option]\nSelSize=90\nFrmWidth=800\n");
}

TEST_F(SettingsTest, UnchangedValueLeavesFileAlone) {
    WriteRaw(path_, "[Option]\nTGAView=1\n");
    struct stat before;
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    IniWriteInteger(path_, "option", "tgaview", 1);
    struct stat after;
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SettingsTest, WriteThatCannotReachTheFileThrowsAndKeepsTheOldFile) {
    // A name so long that the temporary file beside it cannot be created (works as root too).
    const std::string longPath = (dir_ / (std::string(250, 'n') + ".Ini")).string();
    WriteRaw(longPath, "[Option]\nFontSize=18\n");
    try {
        IniWriteInteger(longPath, "Option", "FontSize", 24);
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find(longPath), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadRaw(longPath), "[Option]\nFontSize=18\n");

    // A folder that does not exist.
    const std::string nowhere = (dir_ / "missing" / "visagist.Ini").string();
    EXPECT_THROW(IniWriteString(nowhere, "Option", "GamePath", "x"), FileWriteError);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SettingsTest, WriteIntoReadOnlyFolderThrowsAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    WriteRaw(path_, "[Option]\nGamePath=old\n");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(IniWriteString(path_, "Option", "GamePath", "new"), FileWriteError);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=old\n");
    EXPECT_EQ(OtherFiles(), 0u);
}

TEST_F(SettingsTest, RefusesNamesAndValuesThatWouldForgeOtherLines) {
    WriteRaw(path_, "[Option]\nGamePath=old\n");
    EXPECT_THROW(IniWriteString(path_, "Option", "GamePath", "a\n[Option]\nGameFile=evil.exe"),
                 FileWriteError);
    EXPECT_THROW(IniWriteString(path_, "Option", "GamePath", "a\rb"), FileWriteError);
    EXPECT_THROW(IniWriteString(path_, "Option", "Game=Path", "x"), FileWriteError);
    EXPECT_THROW(IniWriteString(path_, "Option", "", "x"), FileWriteError);
    EXPECT_THROW(IniWriteString(path_, "Opt]ion", "GamePath", "x"), FileWriteError);
    EXPECT_THROW(IniWriteString(path_, "Option\n", "GamePath", "x"), FileWriteError);
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=old\n");
}

TEST_F(SettingsTest, FileThatCannotBeReadWholeIsNotReplaced) {
    // A settings path that is a folder: writing must not replace it by a one-key file.
    fs::create_directory(dir_ / "folder.Ini");
    fs::create_directory(dir_ / "folder.Ini" / "inside");
    EXPECT_THROW(IniWriteString((dir_ / "folder.Ini").string(), "Option", "K", "v"),
                 FileWriteError);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.Ini" / "inside"));
}

TEST_F(SettingsTest, WritesTheFileAnotherLetterCaseAlreadyNames) {
    // Files from Windows may arrive with another letter case; the settings stay one file.
    const std::string upper = (dir_ / "VISAGIST.INI").string();
    WriteRaw(upper, "[Option]\nFontSize=18\n");
    IniWriteInteger(path_, "Option", "FontSize", 24);
    EXPECT_EQ(ReadRaw(upper), "[Option]\nFontSize=24\n");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(IniReadInteger(path_, "Option", "FontSize", 0), 24);
}

} // namespace
