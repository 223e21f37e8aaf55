/*
 * Checks typed settings against INI files in a temporary folder: ReadSetting turns stored text
 * into the setting's type or falls back to a default, and WriteSetting stores text that reads back
 * as the same value. Each test has its own file path. The write tests also compare the whole file
 * text, so a changed spelling, a moved key or a stray line shows up. Refused or failed writes are
 * examined through the SettingsResult they return.
 */
#include "common/ProgramSettings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace visagist;
using visagist::testing::ReadText;
using visagist::testing::TempFolder;
using visagist::testing::WriteText;

namespace {

TEST(ProgramSettingsTest, MissingFileGivesEveryDefault) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    EXPECT_EQ(ReadSetting(ini, settings::GameFolder), "");
    EXPECT_EQ(ReadSetting(ini, settings::GameExecutable), "San12.exe");
    // The fallback is the caller's third argument here, and with no file it comes back unchanged,
    // final backslash included.
    EXPECT_EQ(ReadSetting(ini, settings::UserDataFolder, "TecmoKoei\\San12\\"),
              "TecmoKoei\\San12\\");
    EXPECT_TRUE(ReadSetting(ini, settings::ShowOwnerName));
    EXPECT_FALSE(ReadSetting(ini, settings::MaskHalfBody));
    EXPECT_TRUE(ReadSetting(ini, settings::BuiltInMask));
    EXPECT_EQ(ReadSetting(ini, settings::MaskFile), "mask.bmp");
    EXPECT_EQ(ReadSetting(ini, settings::NameFont), "宋体");
    EXPECT_EQ(ReadSetting(ini, settings::NameFontSize), 18);
    // The cast compares bit patterns: 0xFF000018 lies above the signed 32-bit range and is held as
    // -16777192.
    EXPECT_EQ(std::uint32_t(ReadSetting(ini, settings::NameColor)), 0xFF000018u);
    EXPECT_EQ(std::uint32_t(ReadSetting(ini, settings::NameOutlineColor)), 0xFF00000Fu);
    EXPECT_EQ(ReadSetting(ini, settings::TgaPreview), 0);
    EXPECT_EQ(ReadSetting(ini, settings::JpegAlphaSuffix), ".Alpha.jpg");
    EXPECT_EQ(ReadSetting(ini, settings::HeadFrameSide), 120);
    EXPECT_EQ(ReadSetting(ini, settings::MakerWidth), 800);
    EXPECT_EQ(ReadSetting(ini, settings::MakerHeight), 600);
    EXPECT_EQ(ReadSetting(ini, settings::ExportTypes), 15);
    EXPECT_EQ(ReadSetting(ini, settings::ExportFormat), 0);
}

TEST(ProgramSettingsTest, KeysInAnyLetterCaseAreOneSetting) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    // Spellings other than the ones the program writes.
    WriteText(ini, "[option]\nSHOWWORD=0\nfontsize=0x14\noutputdir=/x/\nMASKBITMAP=m.bmp\n"
                   "FONTCOLOR1=255\n");
    EXPECT_FALSE(ReadSetting(ini, settings::ShowOwnerName));
    // The stored 0x14 is hexadecimal: 1 * 16 + 4 = 20.
    EXPECT_EQ(ReadSetting(ini, settings::NameFontSize), 20);
    EXPECT_EQ(ReadSetting(ini, settings::ExportFolder, "/default/"), "/x/");
    EXPECT_EQ(ReadSetting(ini, settings::MaskFile), "m.bmp");
    EXPECT_EQ(ReadSetting(ini, settings::NameColor), 255);

    // A write keeps the spelling it finds and adds nothing.
    ASSERT_TRUE(WriteSetting(ini, settings::ShowOwnerName, true).Ok());
    // Only the key's spelling is kept, not the number's notation: the hexadecimal 0x14 gives way
    // to a decimal 24.
    ASSERT_TRUE(WriteSetting(ini, settings::NameFontSize, 24).Ok());
    EXPECT_EQ(ReadText(ini), "[option]\nSHOWWORD=1\nfontsize=24\noutputdir=/x/\nMASKBITMAP=m.bmp\n"
                             "FONTCOLOR1=255\n");
}

TEST(ProgramSettingsTest, WritesReadBackInTheirType) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    ASSERT_TRUE(WriteSetting(ini, settings::GameFolder, "/games/San12/").Ok());
    ASSERT_TRUE(WriteSetting(ini, settings::MaskHalfBody, true).Ok());
    ASSERT_TRUE(WriteSetting(ini, settings::MakerWidth, -5).Ok());
    ASSERT_TRUE(WriteSetting(ini, settings::NameOutlineColor, 0x00336699).Ok());
    EXPECT_EQ(ReadSetting(ini, settings::GameFolder), "/games/San12/");
    EXPECT_TRUE(ReadSetting(ini, settings::MaskHalfBody));
    EXPECT_EQ(ReadSetting(ini, settings::MakerWidth), -5);
    EXPECT_EQ(ReadSetting(ini, settings::NameOutlineColor), 0x00336699);
    // The first write creates the section, and later keys follow in the order written. A true is
    // stored as 1 and the colour in decimal: 0x33 * 65536 + 0x66 * 256 + 0x99 = 3342336 + 26112 +
    // 153 = 3368601.
    EXPECT_EQ(ReadText(ini),
              "[Option]\nGamePath=/games/San12/\nUseMask=1\nFrmWidth=-5\nFontColor2=3368601\n");
}

TEST(ProgramSettingsTest, FailedWritesReturnTheirReasonAndThrowNothing) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    WriteText(ini, "[Option]\nGamePath=old\n");

    // Stored as given, this value would open another [Option] section and add a key x, so it is
    // refused and the file keeps its bytes.
    const SettingsResult lineBreak = WriteSetting(ini, settings::GameFolder, "a\n[Option]\nx=1");
    EXPECT_EQ(lineBreak.Error, SettingsError::BadValue);
    EXPECT_EQ(ReadText(ini), "[Option]\nGamePath=old\n");

    // The parent folder has to exist already. Error tells that the write failed, while Io carries
    // the cause that the description puts into words.
    const std::string nowhere = folder / "missing/visagist.Ini";
    const SettingsResult missing = WriteSetting(nowhere, settings::MaskHalfBody, true);
    EXPECT_EQ(missing.Error, SettingsError::WriteFailed);
    EXPECT_EQ(missing.Io.Error, IoError::NotFound);
    EXPECT_EQ(DescribeSettingsFailure(missing),
              "cannot write " + nowhere + ": no such file or folder");

    // With an '=' in the key, the line would read back as key Game with the value Path=x. The
    // description has to quote the refused name.
    const SettingsResult badName = WriteSettingText(ini, "Option", "Game=Path", "x");
    EXPECT_EQ(badName.Error, SettingsError::BadName);
    EXPECT_NE(DescribeSettingsFailure(badName).find("Game=Path"), std::string::npos);
}

} // namespace
