// The settings file: classic sectioned key=value text. Section and key names match without
// regard to letter case. Every call reads or writes the file itself; nothing is cached, and a
// write is on disk (temporary file, fsync, rename) before the call returns.
#pragma once

#include <cstdint>
#include <string>

namespace visagist {

std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue);
// Decimal, or hexadecimal with the prefix 0x or $; anything else gives the default.
std::int32_t IniReadInteger(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t defaultValue);
// Read as an integer: any value other than 0 is true.
bool IniReadBool(const std::string& path, const std::string& section, const std::string& key,
                 bool defaultValue);

// Writes fail by throwing FileWriteError (common/FileUtil.h); the window shows its text.
void IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
void IniWriteInteger(const std::string& path, const std::string& section, const std::string& key,
                     std::int32_t value);
void IniWriteBool(const std::string& path, const std::string& section, const std::string& key,
                  bool value);

} // namespace visagist
