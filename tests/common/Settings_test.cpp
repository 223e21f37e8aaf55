/*
 * Exercises the INI reader and writer down to the byte: a test puts raw bytes into a file, reads
 * or writes settings, and compares the value or the complete new file. The failure tests check
 * that the old content survives, and some also that no other file is left in the folder. The
 * SettingsTest fixture supplies a temporary folder and one settings path; its WriteRaw and ReadRaw
 * bypass the code under test, so an error in the reader cannot hide the same error in the writer.
 */
#include "common/Settings.h"
#include "support/SettingsCheck.h"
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
using visagist::testing::Stored;

namespace {

// path_ is only a name at the start of a test: no file exists there until the test or the code
// under test writes one.
class SettingsTest : public ::testing::Test {
protected:
    // A test may leave the folder read-only; the folder's removal needs it writable.
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, which puts this ahead of the
        // folder's removal by folder_. The error_code overload keeps a failed change of
        // permissions from throwing out of the teardown.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    // Binary mode keeps \r\n and \n exactly as given. Truncation matters where one test writes
    // path_ again for each case, and the stream closes on return, so the bytes are in the file
    // before the next call reads it.
    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened gives an empty string, so a comparison with expected content
    // fails instead of the helper.
    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    SettingsResult Write(const std::string& section, const std::string& key,
                         const std::string& value) const {
        return WriteSettingText(path_, section, key, value);
    }
    // Everything in the folder besides the settings file: leftovers of a failed write.
    std::size_t OtherFiles() const {
        // The name is compared exactly, so a settings file in another letter case would count as
        // well. A result of 0 does not prove that the settings file exists.
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "visagist.Ini") ++count;
        return count;
    }

    // The order of these three members matters: dir_ is computed from folder_ and path_ from dir_,
    // and members are initialised in the order of their declaration.
    visagist::testing::TempFolder folder_;
    fs::path dir_ = fs::path(folder_.Path()).parent_path(); // without the trailing '/'
    std::string path_ = (dir_ / "visagist.Ini").string();
};

// Where the text is accepted, expected differs from defaultValue, so a fallback cannot pass for a
// successful parse. Equal values mark text that is refused or a key that is not found.
struct IntegerCase {
    const char* file;
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    std::int32_t expected;
};

TEST_F(SettingsTest, ReadsIntegersInEveryAcceptedFormAndDefaultsOnAnythingElse) {
    // A prefix of 0x, 0X or $ means hexadecimal, as in 0X1f = 16 + 15 = 31. Hexadecimal may fill
    // all 32 bits and then wraps: 0xFF000018 is 4278190104, less 4294967296 gives -16777192.
    // Decimal has to lie between -2147483648 and 2147483647. Anything longer, a sign before a
    // prefix, a prefix without digits or trailing text gives the default. A key above the first
    // section heading belongs to no section.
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
    // The leading three bytes are a UTF-8 byte order mark; a reader that kept them would not
    // recognise the [option] heading behind them. The last line has no line ending and must be
    // read all the same.
    WriteRaw(path_, "\xEF\xBB\xBF[option]\r\n"
                    "SHOWWORD=0\r\n"
                    "  GamePath = C:\\Games\\San12\\  \r\n"
                    "Formula=a = b = c\r\n"
                    "FontName=\xE5\xAE\x8B\xE4\xBD\x93\r\n"
                    "UseMask=7\r\n"
                    "\r\n"
                    "[Other]\r\n"
                    "ShowWord=1");
    // Both the default and the ShowWord in [Other] would give true, so false can only come from
    // the right section.
    EXPECT_FALSE(IniReadBool(path_, "Option", "ShowWord", true));
    // The stored value is 7: a number other than 1 also reads as true.
    EXPECT_TRUE(IniReadBool(path_, "OPTION", "usemask", false));
    // The key is absent, and asking with both defaults shows that the given one comes back rather
    // than a fixed answer.
    EXPECT_FALSE(IniReadBool(path_, "Option", "DefaultMask", false));
    EXPECT_TRUE(IniReadBool(path_, "Option", "DefaultMask", true));
    // Blanks around the key and the value are dropped, while the final backslash is ordinary text
    // and does not join the next line.
    EXPECT_EQ(IniReadString(path_, "Option", "gamepath", ""), "C:\\Games\\San12\\");
    // Only the first '=' separates key from value; later ones belong to the value, together with
    // the blanks around them.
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
    // Linux lets a folder be opened for reading and fails at the read itself, so a failure at
    // either step has to lead to the default.
    EXPECT_EQ(IniReadInteger((dir_ / "folder.Ini").string(), "Option", "FontSize", 18), 18);
}

TEST_F(SettingsTest, FirstWriteCreatesFileSectionAndKey) {
    ASSERT_TRUE(Stored(Write("Option", "GamePath", "C:\\Games\\San12\\")));
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=C:\\Games\\San12\\\n");
    // The section is matched without regard to letter case, so no second heading appears. A new
    // key takes the caller's spelling, hence showword in the file.
    ASSERT_TRUE(Stored(Write("option", "UseMask", "1")));
    ASSERT_TRUE(Stored(Write("option", "showword", "0")));
    ASSERT_TRUE(Stored(Write("Option", "FontColor1", "-16777192")));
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
    ASSERT_TRUE(Stored(Write("Option", "showword", "0")));
    ASSERT_TRUE(Stored(Write("OPTION", "FontSize", "20")));
    ASSERT_TRUE(Stored(Write("Third", "Key", "v")));
    // Only what follows the '=' is replaced: the indentation, the spelling and the blank before it
    // stay, the blank after it goes. FontSize lands behind the last key of its section, ahead of
    // the closing comment and the blank line, and the unknown section goes to the end. Added lines
    // take the file's \r\n endings.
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
    // The unfinished last line has to be ended first; otherwise the new key would run into the
    // value as SelSize=120FrmWidth=800.
    WriteRaw(path_, "[Option]\nSelSize=120");
    ASSERT_TRUE(Stored(Write("Option", "FrmWidth", "800")));
    ASSERT_TRUE(Stored(Write("Option", "SelSize", "90")));
    EXPECT_EQ(ReadRaw(path_), "[Option]\nSelSize=90\nFrmWidth=800\n");
}

TEST_F(SettingsTest, UnchangedValueLeavesFileAlone) {
    WriteRaw(path_, "[Option]\nTGAView=1\n");
    struct stat before;
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(Stored(Write("option", "tgaview", "1")));
    struct stat after;
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    // Equal content could not tell a skipped write from a rewrite. A new file moved into place
    // would have another inode number, because both files exist at the same time.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SettingsTest, WriteThatCannotReachTheFileFailsAndKeepsTheOldFile) {
    // A name so long that the temporary file beside it cannot be created (works as root too).
    const std::string longPath = (dir_ / (std::string(250, 'n') + ".Ini")).string();
    // The name has 250 + 4 = 254 characters, just within the usual limit of 255. The file itself
    // can be created, but a name with a suffix added cannot.
    WriteRaw(longPath, "[Option]\nFontSize=18\n");
    const SettingsResult tooLong = WriteSettingText(longPath, "Option", "FontSize", "24");
    EXPECT_EQ(tooLong.Error, SettingsError::WriteFailed);
    EXPECT_NE(DescribeSettingsFailure(tooLong).find(longPath), std::string::npos)
        << DescribeSettingsFailure(tooLong);
    EXPECT_EQ(ReadRaw(longPath), "[Option]\nFontSize=18\n");

    // A folder that does not exist.
    const std::string nowhere = (dir_ / "missing" / "visagist.Ini").string();
    const SettingsResult missing = WriteSettingText(nowhere, "Option", "GamePath", "x");
    EXPECT_EQ(missing.Error, SettingsError::WriteFailed);
    EXPECT_EQ(missing.Io.Error, IoError::NotFound);
    // A failed write must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SettingsTest, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    WriteRaw(path_, "[Option]\nGamePath=old\n");
    // Without write permission on the folder the old file can still be read, but no temporary file
    // can be created beside it.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const SettingsResult result = Write("Option", "GamePath", "new");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(result.Error, SettingsError::WriteFailed);
    EXPECT_EQ(result.Io.Error, IoError::NoPermission);
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=old\n");
    EXPECT_EQ(OtherFiles(), 0u);
}

TEST_F(SettingsTest, RefusesNamesAndValuesThatWouldForgeOtherLines) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        SettingsError error;
        const char* detail; // the refused name, or the key of a refused value
    };
    // A \n or a lone \r in a value would start a new line, an '=' would end the key early, and a
    // ']' would close the heading early. An empty key is refused too. Bad names and bad values
    // have separate errors, and Detail gives the key when the value is at fault.
    const Case cases[] = {
        {"Option", "GamePath", "a\n[Option]\nGameFile=evil.exe", SettingsError::BadValue,
         "GamePath"},
        {"Option", "GamePath", "a\rb", SettingsError::BadValue, "GamePath"},
        {"Option", "Game=Path", "x", SettingsError::BadName, "Game=Path"},
        {"Option", "", "x", SettingsError::BadName, ""},
        {"Opt]ion", "GamePath", "x", SettingsError::BadName, "Opt]ion"},
        {"Option\n", "GamePath", "x", SettingsError::BadName, "Option\n"},
    };
    WriteRaw(path_, "[Option]\nGamePath=old\n");
    for (const Case& c : cases) {
        const SettingsResult result = Write(c.section, c.key, c.value);
        EXPECT_EQ(result.Error, c.error) << c.section << " " << c.key;
        EXPECT_EQ(result.Detail, c.detail) << c.section << " " << c.key;
    }
    // One comparison after the loop covers all the cases, since none of them may change a byte.
    EXPECT_EQ(ReadRaw(path_), "[Option]\nGamePath=old\n");
}

TEST_F(SettingsTest, FileThatCannotBeReadWholeIsNotReplaced) {
    // A settings path that is a folder: writing must not replace it by a one-key file.
    fs::create_directory(dir_ / "folder.Ini");
    // The inner folder lets the last check tell an untouched folder from one that was emptied or
    // created anew.
    fs::create_directory(dir_ / "folder.Ini" / "inside");
    const SettingsResult result =
        WriteSettingText((dir_ / "folder.Ini").string(), "Option", "K", "v");
    // Writing needs the old content to carry the other settings over. A missing file counts as
    // empty, but one that exists and cannot be read stops the write.
    EXPECT_EQ(result.Error, SettingsError::Unreadable);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.Ini" / "inside"));
}

TEST_F(SettingsTest, WritesTheFileAnotherLetterCaseAlreadyNames) {
    // Files from Windows may arrive with another letter case; the settings stay one file.
    const std::string upper = (dir_ / "VISAGIST.INI").string();
    WriteRaw(upper, "[Option]\nFontSize=18\n");
    ASSERT_TRUE(Stored(Write("Option", "FontSize", "24")));
    EXPECT_EQ(ReadRaw(upper), "[Option]\nFontSize=24\n");
    // On a file system that distinguishes letter case, a file here would be a second one, with the
    // two holding different values.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(IniReadInteger(path_, "Option", "FontSize", 0), 24);
}

} // namespace
