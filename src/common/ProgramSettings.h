// Every setting of the program, with its type and default, in the settings file's one section.
// Reads give the default for a missing key, a missing file or (for numbers) a value that is not
// one; writes return a result and throw nothing. Keys match without regard to letter case; a
// key not yet in the file is written in the spelling given here.
#pragma once

#include "common/Settings.h"

#include <cstdint>
#include <string>

namespace visagist {

inline constexpr const char* SettingsSection = "Option";

struct TextSetting {
    const char* Key;
    const char* Default;
};
struct IntegerSetting {
    const char* Key;
    std::int32_t Default;
};
struct BoolSetting {
    const char* Key;
    bool Default;
};
// A colour: 0x00BBGGRR, or 0xFF0000nn for system colour nn of the desktop scheme.
struct ColorSetting {
    const char* Key;
    std::int32_t Default;
};

namespace settings {

// The game: its folder (ending with a separator) and its executable's name in it.
inline constexpr TextSetting GameFolder{"GamePath", ""};
inline constexpr TextSetting GameExecutable{"GameFile", "San12.exe"};
// The game's user-data folder below the documents folder; its default depends on the game's
// language (see DefaultUserDataFolder in game/OwnerNames.h), so readers pass it.
inline constexpr TextSetting UserDataFolder{"MyDocPos", ""};

// The windows' language: "zh_CN" or "en"; anything else follows the desktop's language.
inline constexpr TextSetting Language{"Language", ""};

// The main window's options.
inline constexpr BoolSetting ShowOwnerName{"showword", true};  // the owner's name on the half-body
inline constexpr BoolSetting MaskHalfBody{"UseMask", false};   // mask the half-body when replacing
inline constexpr BoolSetting BuiltInMask{"DefaultMask", true}; // the built-in mask, not a file
inline constexpr TextSetting MaskFile{"MaskBitmap", "mask.bmp"};

// The owner's name drawn on the half-body: font, size in points, colour and outline colour.
inline constexpr TextSetting NameFont{"FontName", "宋体"};
inline constexpr IntegerSetting NameFontSize{"FontSize", 18};
inline constexpr ColorSetting NameColor{"fontcolor1", std::int32_t(0xFF000018u)}; // tooltip
// The default (the button face) stands for the inverse of the name's colour.
inline constexpr ColorSetting NameOutlineColor{"FontColor2", std::int32_t(0xFF00000Fu)};

// Picture files: 1 = reading a TGA 512 rows high also writes a medium-head preview JPEG beside
// it; the ending of the side file holding a JPEG's alpha channel.
inline constexpr IntegerSetting TgaPreview{"TGAView", 0};
inline constexpr TextSetting JpegAlphaSuffix{"JpgAlphaExtName", ".Alpha.jpg"};
// The largest picture read, in pixels (width × height; the default is 64 megapixels, 8192 ×
// 8192): a larger one is refused before any pixel memory is allocated. Read it through
// ReadPixelBudget, which gives the default for a value below 1.
inline constexpr IntegerSetting MaxPixels{"MaxPixels", 64 << 20};

// The maker window: head frame size, window size.
inline constexpr IntegerSetting HeadFrameSide{"SelSize", 120};
inline constexpr IntegerSetting MakerWidth{"FrmWidth", 800};
inline constexpr IntegerSetting MakerHeight{"FrmHeight", 600};
// Opening or pasting a picture places the maker's frames on its largest face.
inline constexpr BoolSetting AutoFace{"AutoFace", true};

// Batch export and import. The folders' defaults depend on the program's folder (the maker's
// "faces", the export's and import's "Faces\"), so readers pass them.
inline constexpr TextSetting ExportFolder{"OutputDir", ""};
inline constexpr IntegerSetting ExportTypes{"OutputType", 15};   // bit T − 1 for portrait type T
inline constexpr IntegerSetting ExportFormat{"DefOutputFmt", 0}; // 0 BMP, 1 PNG, 2 JPEG, 3 TGA
inline constexpr TextSetting ImportFolder{"InputDir", ""};

// The change history: the newest steps kept (0 keeps none: no undo) and the megabytes they may
// take; the oldest steps go first.
inline constexpr IntegerSetting HistorySteps{"HistorySteps", 200};
inline constexpr IntegerSetting HistoryMegabytes{"HistoryMegabytes", 1024};

} // namespace settings

std::string ReadSetting(const std::string& iniPath, const TextSetting& setting);
// With a default that depends on where the value is used.
std::string ReadSetting(const std::string& iniPath, const TextSetting& setting,
                        const std::string& defaultValue);
std::int32_t ReadSetting(const std::string& iniPath, const IntegerSetting& setting);
bool ReadSetting(const std::string& iniPath, const BoolSetting& setting);
std::int32_t ReadSetting(const std::string& iniPath, const ColorSetting& setting);

// The MaxPixels setting as a pixel count, its default for a missing value or one below 1.
std::uint64_t ReadPixelBudget(const std::string& iniPath);

SettingsResult WriteSetting(const std::string& iniPath, const TextSetting& setting,
                            const std::string& value);
SettingsResult WriteSetting(const std::string& iniPath, const IntegerSetting& setting,
                            std::int32_t value);
SettingsResult WriteSetting(const std::string& iniPath, const BoolSetting& setting, bool value);
SettingsResult WriteSetting(const std::string& iniPath, const ColorSetting& setting,
                            std::int32_t value);

} // namespace visagist
