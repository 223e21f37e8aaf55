// compatibility: entry points that still take the settings file's path, for the window layer
// until it hands in PictureOptions itself. Removed once no caller is left.
#include "common/ProgramSettings.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImgFun.h"

namespace visagist {

static_assert(std::uint64_t(settings::MaxPixels.Default) == DefaultMaxPixels);

namespace {

PictureOptions OptionsFromSettings(const std::string& iniPath, bool tgaPreview) {
    PictureOptions options;
    if (iniPath.empty()) return options;
    options.AlphaExtension = ReadSetting(iniPath, settings::JpgAlphaExtName);
    options.TgaPreview = tgaPreview && ReadSetting(iniPath, settings::TGAView) == 1;
    options.MaxPixels = ReadPixelBudget(iniPath);
    return options;
}

} // namespace

Bitmap LoadImageFile(const std::string& path, bool want32, const std::string& iniPath) {
    return LoadImageFile(path, want32, OptionsFromSettings(iniPath, true)).Picture;
}

bool SaveImageFile(const std::string& path, const Bitmap& image, const std::string& iniPath) {
    return SaveImageFile(path, image, OptionsFromSettings(iniPath, false));
}

// Reading a mask never writes a preview.
void MakeDefaultMask(Bitmap& target, const std::string& maskPath, const std::string& iniPath) {
    MakeDefaultMask(target, maskPath, OptionsFromSettings(iniPath, false));
}

void ApplyMask(Bitmap& target, const std::string& maskPath, const std::string& iniPath) {
    ApplyMask(target, maskPath, OptionsFromSettings(iniPath, false));
}

} // namespace visagist
