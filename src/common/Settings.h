// The settings file: classic sectioned key=value text. Section and key names match without
// regard to letter case. Every call reads or writes the file itself; nothing is cached, and a
// write is on disk (temporary file, fsync, rename) before the call returns.
#pragma once

#include "common/FileIo.h"

#include <cstdint>
#include <string>

namespace visagist {

enum class SettingsError {
    None,
    BadName,     // a section or key name that would not read back as itself
    BadValue,    // a value holding a line break
    Unreadable,  // the existing file cannot be read whole: it is left as it is
    WriteFailed, // the new file could not be written (Io says why); the old one is unchanged
};

struct [[nodiscard]] SettingsResult {
    SettingsError Error = SettingsError::None;
    IoResult Io;        // the file, and the system's reason for Unreadable and WriteFailed
    std::string Detail; // the refused name (BadName) or key (BadValue)
    bool Ok() const { return Error == SettingsError::None; }
};

// English text of a failure, for the command-line tool and the logs.
std::string DescribeSettingsFailure(const SettingsResult& result);

// Writes one value as text; nothing is thrown.
SettingsResult WriteSettingText(const std::string& path, const std::string& section,
                                const std::string& key, const std::string& value);

std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue);
// Decimal, or hexadecimal with the prefix 0x or $; anything else gives the default.
std::int32_t IniReadInteger(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t defaultValue);
// Read as an integer: any value other than 0 is true.
bool IniReadBool(const std::string& path, const std::string& section, const std::string& key,
                 bool defaultValue);

} // namespace visagist
