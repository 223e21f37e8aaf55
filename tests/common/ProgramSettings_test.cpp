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
    EXPECT_EQ(ReadSetting(ini, settings::GamePath), "");
    EXPECT_EQ(ReadSetting(ini, settings::GameFile), "San12.exe");
    EXPECT_EQ(ReadSetting(ini, settings::MyDocPos, "TecmoKoei\\San12\\"), "TecmoKoei\\San12\\");
    EXPECT_TRUE(ReadSetting(ini, settings::ShowWord));
    EXPECT_FALSE(ReadSetting(ini, settings::UseMask));
    EXPECT_TRUE(ReadSetting(ini, settings::DefaultMask));
    EXPECT_EQ(ReadSetting(ini, settings::MaskBitmap), "mask.bmp");
    EXPECT_EQ(ReadSetting(ini, settings::FontName), "宋体");
    EXPECT_EQ(ReadSetting(ini, settings::FontSize), 18);
    EXPECT_EQ(std::uint32_t(ReadSetting(ini, settings::FontColor1)), 0xFF000018u);
    EXPECT_EQ(std::uint32_t(ReadSetting(ini, settings::FontColor2)), 0xFF00000Fu);
    EXPECT_EQ(ReadSetting(ini, settings::TGAView), 0);
    EXPECT_EQ(ReadSetting(ini, settings::JpgAlphaExtName), ".Alpha.jpg");
    EXPECT_EQ(ReadSetting(ini, settings::SelSize), 120);
    EXPECT_EQ(ReadSetting(ini, settings::FrmWidth), 800);
    EXPECT_EQ(ReadSetting(ini, settings::FrmHeight), 600);
    EXPECT_EQ(ReadSetting(ini, settings::OutputType), 15);
    EXPECT_EQ(ReadSetting(ini, settings::DefOutputFmt), 0);
}

TEST(ProgramSettingsTest, KeysInAnyLetterCaseAreOneSetting) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    // Spellings other than the ones the program writes.
    WriteText(ini, "[option]\nSHOWWORD=0\nfontsize=0x14\noutputdir=/x/\nMASKBITMAP=m.bmp\n"
                   "FONTCOLOR1=255\n");
    EXPECT_FALSE(ReadSetting(ini, settings::ShowWord));
    EXPECT_EQ(ReadSetting(ini, settings::FontSize), 20);
    EXPECT_EQ(ReadSetting(ini, settings::OutputDir, "/default/"), "/x/");
    EXPECT_EQ(ReadSetting(ini, settings::MaskBitmap), "m.bmp");
    EXPECT_EQ(ReadSetting(ini, settings::FontColor1), 255);

    // A write keeps the spelling it finds and adds nothing.
    ASSERT_TRUE(WriteSetting(ini, settings::ShowWord, true));
    ASSERT_TRUE(WriteSetting(ini, settings::FontSize, 24));
    EXPECT_EQ(ReadText(ini), "[option]\nSHOWWORD=1\nfontsize=24\noutputdir=/x/\nMASKBITMAP=m.bmp\n"
                             "FONTCOLOR1=255\n");
}

TEST(ProgramSettingsTest, WritesReadBackInTheirType) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    ASSERT_TRUE(WriteSetting(ini, settings::GamePath, "/games/San12/"));
    ASSERT_TRUE(WriteSetting(ini, settings::UseMask, true));
    ASSERT_TRUE(WriteSetting(ini, settings::FrmWidth, -5));
    ASSERT_TRUE(WriteSetting(ini, settings::FontColor2, 0x00336699));
    EXPECT_EQ(ReadSetting(ini, settings::GamePath), "/games/San12/");
    EXPECT_TRUE(ReadSetting(ini, settings::UseMask));
    EXPECT_EQ(ReadSetting(ini, settings::FrmWidth), -5);
    EXPECT_EQ(ReadSetting(ini, settings::FontColor2), 0x00336699);
    EXPECT_EQ(ReadText(ini),
              "[Option]\nGamePath=/games/San12/\nUseMask=1\nFrmWidth=-5\nFontColor2=3368601\n");
}

TEST(ProgramSettingsTest, FailedWritesReturnTheirReasonAndThrowNothing) {
    TempFolder folder;
    const std::string ini = folder / "visagist.Ini";
    WriteText(ini, "[Option]\nGamePath=old\n");

    const SettingsResult lineBreak = WriteSetting(ini, settings::GamePath, "a\n[Option]\nx=1");
    EXPECT_EQ(lineBreak.Error, SettingsError::BadValue);
    EXPECT_EQ(ReadText(ini), "[Option]\nGamePath=old\n");

    const std::string nowhere = folder / "missing/visagist.Ini";
    const SettingsResult missing = WriteSetting(nowhere, settings::UseMask, true);
    EXPECT_EQ(missing.Error, SettingsError::WriteFailed);
    EXPECT_EQ(missing.Io.Error, IoError::NotFound);
    EXPECT_EQ(DescribeSettingsFailure(missing),
              "cannot write " + nowhere + ": no such file or folder");

    const SettingsResult badName = WriteSettingText(ini, "Option", "Game=Path", "x");
    EXPECT_EQ(badName.Error, SettingsError::BadName);
    EXPECT_NE(DescribeSettingsFailure(badName).find("Game=Path"), std::string::npos);
}

} // namespace
