// Owner names and built-in flags (the program's data.bin), the enable flags of the game's
// enable table, and the names of user-made officers (the game's edit data makedata.s12).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace visagist {

constexpr int NamedEntryCount = 2000; // data.bin has name places for entries 0 to 1999
constexpr int DataBinSize = 16250;    // 2000 × 8 name bytes + 250 bytes of built-in bits
constexpr int BuiltInTableOffset = 16000;
constexpr int OwnerNameRecordSize = 8; // four UTF-16 units
constexpr int EnableTableOffset = 12;

// The side file of the program folder: programDir + "data.bin".
std::string DataBinPath(const std::string& programDir);

// The entry's built-in flag from programDir's data.bin (true: one of the game's own portraits);
// nothing when the file is missing or cannot be opened, or the entry is negative.
std::optional<bool> ReadBuiltInFlag(const std::string& programDir, int entry);
// The entry's enable flag from gameDir's enable table (true: the game uses the entry); nothing
// when the table is missing or cannot be opened, or the entry is negative.
std::optional<bool> ReadEnableFlag(const std::string& gameDir, int entry);

// The two flag tables: the built-in flags of the program's data.bin and the enable flags of the
// game's enable table, one bit an entry, the first entry of a byte in its high bit.
enum class FlagKind { BuiltIn, Enabled };
// folder: the program's folder for BuiltIn, the game folder for Enabled.
std::optional<bool> ReadFlag(FlagKind kind, const std::string& folder, int entry);
std::string FlagTablePath(FlagKind kind, const std::string& folder);
std::int64_t FlagTableOffset(FlagKind kind);

// The stored owner name (trimmed), or the default when empty, unreadable or entry ≥ 2000.
std::string ReadOwnerName(const std::string& programDir, int entry, const std::string& defaultName);
class FileHandle;
// The same from data.bin opened by the caller.
std::string ReadOwnerName(const FileHandle& dataBin, int entry, const std::string& defaultName);
// The name of one 8-byte record (trimmed), or the default when it is empty.
std::string OwnerNameFromRecord(const std::uint8_t* record, const std::string& defaultName);
// A name keeps at most this many UTF-16 code units in data.bin.
constexpr int MaxOwnerNameUnits = 4;
// Stores the first four UTF-16 code units of the name; false when data.bin cannot be written or
// the entry has no name place (≥ 2000: the built-in table follows the names).
[[nodiscard]] bool WriteOwnerName(const std::string& programDir, int entry,
                                  const std::string& name);

// The edit data path for the documents folder, the setting MyDocPos and the game language.
std::string EditDataPath(const std::string& documentsDir, const std::string& iniPath,
                         int gameLanguage);

struct OfficerName {
    int Portrait;     // the face field shifted right by 2
    std::string Name; // decoded from the game's code page, in the script of the system's locale
};
// Every named user-made officer of the edit data in record order; empty when the file is missing
// or the language has no code page. systemLocale: 2052 converts names to simplified characters,
// 1028 to traditional ones, anything else keeps them.
std::vector<OfficerName> ReadOfficerNames(const std::string& documentsDir,
                                          const std::string& iniPath, int gameLanguage,
                                          int systemLocale);

} // namespace visagist
