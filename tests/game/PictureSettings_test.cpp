// The settings that choose how picture files are read and written, as picture options.
#include "game/PictureSettings.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace visagist {
namespace {

using testing::TempFolder;

// Each case puts its text into a settings file and reads it back as options. A number out of range
// is not clamped: MaxPixels=0 gives DefaultMaxPixels, not 1.
TEST(ReadPictureOptions, SettingsBecomeTheOptions) {
    const struct {
        const char* name;
        const char* settings;      // the settings file's text
        // Never overrules the file, so TGAView=1 still gives no preview; with AsSet the file
        // decides, and only the value 1 turns previews on.
        TgaPreviewWriting preview; // what the caller allows
        const char* alphaExtension;
        bool expectPreview;
        std::uint64_t expectBudget;
    } cases[] = {
        {"no settings", "", TgaPreviewWriting::AsSet, ".Alpha.jpg", false, DefaultMaxPixels},
        {"all set, keys in any case",
         "[option]\r\njpgalphaextname=.Mask.jpg\r\ntgaview=1\r\nmaxpixels=1000\r\n",
         TgaPreviewWriting::AsSet, ".Mask.jpg", true, 1000},
        // A mask, the import and the command-line tool never write a preview.
        {"preview not allowed", "[Option]\nTGAView=1\n", TgaPreviewWriting::Never, ".Alpha.jpg",
         false, DefaultMaxPixels},
        {"TGAView other than 1", "[Option]\nTGAView=2\n", TgaPreviewWriting::AsSet, ".Alpha.jpg",
         false, DefaultMaxPixels},
        {"budget below 1", "[Option]\nMaxPixels=0\n", TgaPreviewWriting::AsSet, ".Alpha.jpg", false,
         DefaultMaxPixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's settings from reaching the next.
        TempFolder folder;
        const std::string ini = folder / "visagist.Ini";
        testing::WriteText(ini, c.settings);
        const PictureOptions options = ReadPictureOptions(ini, c.preview);
        EXPECT_EQ(options.AlphaExtension, c.alphaExtension);
        EXPECT_EQ(options.TgaPreview, c.expectPreview);
        EXPECT_EQ(options.MaxPixels, c.expectBudget);
    }
}

TEST(ReadPictureOptions, NoSettingsFileGivesTheDefaults) {
    TempFolder folder;
    // An empty path and a path to an absent file must behave alike.
    for (const std::string& ini : {std::string(), folder / "missing.Ini"}) {
        SCOPED_TRACE(ini);
        const PictureOptions options = ReadPictureOptions(ini, TgaPreviewWriting::AsSet);
        // Compared with the constant here and with the literal ".Alpha.jpg" above, so changing the
        // default extension fails the table's cases until they are updated too.
        EXPECT_EQ(options.AlphaExtension, DefaultAlphaExtension);
        EXPECT_FALSE(options.TgaPreview);
        EXPECT_EQ(options.MaxPixels, DefaultMaxPixels);
    }
}

} // namespace
} // namespace visagist
