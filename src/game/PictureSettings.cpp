/*
 * Copies the picture settings into one options value, with a build-time check that the two pixel
 * defaults agree.
 */
#include "game/PictureSettings.h"

#include "common/ProgramSettings.h"

#include <cstdint>

namespace visagist {

static_assert(std::uint64_t(settings::MaxPixels.Default) == DefaultMaxPixels);

PictureOptions ReadPictureOptions(const std::string& iniPath, TgaPreviewWriting preview) {
    PictureOptions options;
    if (iniPath.empty()) return options;
    options.AlphaExtension = ReadSetting(iniPath, settings::JpegAlphaSuffix);
    // Any stored value other than 1 leaves the preview off.
    options.TgaPreview =
        preview == TgaPreviewWriting::AsSet && ReadSetting(iniPath, settings::TgaPreview) == 1;
    options.MaxPixels = ReadPixelBudget(iniPath);
    return options;
}

} // namespace visagist
