/*
 * Ties the typed settings to the text file: each overload passes its setting's key and default to
 * the Ini readers, or turns the value into text for WriteSettingText.
 */
#include "common/ProgramSettings.h"

namespace visagist {

std::string ReadSetting(const std::string& iniPath, const TextSetting& setting) {
    return IniReadString(iniPath, SettingsSection, setting.Key, setting.Default);
}

// setting.Default is ignored here; the caller's default takes its place.
std::string ReadSetting(const std::string& iniPath, const TextSetting& setting,
                        const std::string& defaultValue) {
    return IniReadString(iniPath, SettingsSection, setting.Key, defaultValue);
}

std::int32_t ReadSetting(const std::string& iniPath, const IntegerSetting& setting) {
    return IniReadInteger(iniPath, SettingsSection, setting.Key, setting.Default);
}

// The test comes before the conversion to unsigned, where -1 would become 18446744073709551615 and
// lift the limit instead of giving the default.
std::uint64_t ReadPixelBudget(const std::string& iniPath) {
    const std::int32_t pixels = ReadSetting(iniPath, settings::MaxPixels);
    return std::uint64_t(pixels >= 1 ? pixels : settings::MaxPixels.Default);
}

bool ReadSetting(const std::string& iniPath, const BoolSetting& setting) {
    return IniReadBool(iniPath, SettingsSection, setting.Key, setting.Default);
}

std::int32_t ReadSetting(const std::string& iniPath, const ColorSetting& setting) {
    return IniReadInteger(iniPath, SettingsSection, setting.Key, setting.Default);
}

SettingsResult WriteSetting(const std::string& iniPath, const TextSetting& setting,
                            const std::string& value) {
    return WriteSettingText(iniPath, SettingsSection, setting.Key, value);
}

SettingsResult WriteSetting(const std::string& iniPath, const IntegerSetting& setting,
                            std::int32_t value) {
    return WriteSettingText(iniPath, SettingsSection, setting.Key, std::to_string(value));
}

// Written as a digit because IniReadBool parses an integer: the word "true" would read back as the
// default.
SettingsResult WriteSetting(const std::string& iniPath, const BoolSetting& setting, bool value) {
    return WriteSettingText(iniPath, SettingsSection, setting.Key, value ? "1" : "0");
}

// Colours with the high byte set are negative here: 0xFF000018 is written as -16777192, which
// ParseInteger reads back as the same 32 bits.
SettingsResult WriteSetting(const std::string& iniPath, const ColorSetting& setting,
                            std::int32_t value) {
    return WriteSettingText(iniPath, SettingsSection, setting.Key, std::to_string(value));
}

} // namespace visagist
