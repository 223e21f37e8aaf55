/*
 * Decodes fixed-layout records by position: UTF-16 owner names, packed flag bits and the code-page
 * names of user-made officers. Both flag readers end in ReadFlag, which takes path and table
 * offset from the flag kind. Both ReadOwnerName forms end in OwnerNameFromRecord, so trimming and
 * the fallback to the default are the same however the file was opened. No state is kept between
 * calls. An unreadable source gives an empty result or the default name, while a failed name write
 * is reported as false.
 */
#include "game/OwnerNames.h"

#include "common/ByteOrder.h"
#include "common/FileHandle.h"
#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"
#include "game/Container.h"
#include "game/TextEncoding.h"

#include <cstring>

namespace visagist {

namespace {

constexpr int OfficerRecordCount = 150;
constexpr int OfficerRecordSize = 264;
constexpr int OfficerTableOffset = 24;

// Bytes of multi-byte UTF-8 characters are 0x80 or more, so they never match and byte-wise
// trimming cannot cut into one. The wide space U+3000 does not match either and stays in a name.
bool IsSpaceOrControl(char32_t c) {
    return c <= 0x20 || c == 0x7F;
}

// Leading and trailing spaces and control characters removed (bytes of other characters kept).
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceOrControl(static_cast<unsigned char>(text[begin])))
        ++begin;
    // Stopping at begin makes a text of nothing but spaces come out empty.
    while (end > begin && IsSpaceOrControl(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::u16string TrimmedUtf16(const std::u16string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceOrControl(text[begin]))
        ++begin;
    while (end > begin && IsSpaceOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The bytes up to the first zero byte.
std::string ZeroTerminated(const std::uint8_t* bytes, std::size_t count) {
    // The search is bounded because a name that fills its field has no zero byte after it.
    const void* zero = std::memchr(bytes, 0, count);
    const std::size_t length =
        zero ? std::size_t(static_cast<const std::uint8_t*>(zero) - bytes) : count;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

std::string DataBinPath(const std::string& programDir) {
    return programDir + "data.bin";
}

std::optional<bool> ReadBuiltInFlag(const std::string& programDir, int entry) {
    return ReadFlag(FlagKind::BuiltIn, programDir, entry);
}

std::optional<bool> ReadEnableFlag(const std::string& gameDir, int entry) {
    return ReadFlag(FlagKind::Enabled, gameDir, entry);
}

std::optional<bool> ReadFlag(FlagKind kind, const std::string& folder, int entry) {
    const std::string path = FlagTablePath(kind, folder);
    // A negative entry must stop here: the remainder of −1 by 8 is −1, which would make the shift
    // below 8 instead of 0 to 7.
    if (entry < 0 || !FileExists(path)) return std::nullopt;
    FileHandle file = OpenGameFile(path, ModeRead);
    if (!file.IsOpen()) return std::nullopt;
    std::uint8_t byte = 0; // a byte beyond the end of the file reads as 0
    if (!file.ReadAt(FlagTableOffset(kind) + entry / 8, &byte, 1)) byte = 0;
    // Entry 10 lies in byte 1 of the table (10 / 8) at bit 5 (7 − 10 % 8), so the mask there is
    // 0x20.
    return ((byte >> (7 - entry % 8)) & 1) != 0;
}

std::string FlagTablePath(FlagKind kind, const std::string& folder) {
    return kind == FlagKind::BuiltIn ? DataBinPath(folder) : EnableTablePath(folder);
}

std::int64_t FlagTableOffset(FlagKind kind) {
    return kind == FlagKind::BuiltIn ? BuiltInTableOffset : EnableTableOffset;
}

// Opens data.bin for this one name; a caller that needs many names can open it once and use the
// overload below.
std::string ReadOwnerName(const std::string& programDir, int entry,
                          const std::string& defaultName) {
    FileHandle file = OpenGameFile(DataBinPath(programDir), ModeRead);
    return ReadOwnerName(file, entry, defaultName);
}

std::string ReadOwnerName(const FileHandle& file, int entry, const std::string& defaultName) {
    // The upper limit matters as much as the lower: entry 2000 would start at byte 16000, where
    // flag bits would be taken for a name.
    if (entry < 0 || entry >= NamedEntryCount || !file.IsOpen()) return defaultName;
    std::uint8_t bytes[OwnerNameRecordSize] = {}; // a short file leaves the rest zero
    file.ReadUpTo(OwnerNameRecordSize * std::int64_t(entry), bytes, sizeof bytes);
    return OwnerNameFromRecord(bytes, defaultName);
}

std::string OwnerNameFromRecord(const std::uint8_t* record, const std::string& defaultName) {
    std::u16string name;
    // Four units fill the record with no terminator, so the loop ends at the record's size as well
    // as at a zero.
    for (int unit = 0; unit < OwnerNameRecordSize / 2; ++unit) {
        const char16_t c = char16_t(LoadLE16(record + 2 * unit));
        if (c == 0) break;
        name += c;
    }
    name = TrimmedUtf16(name);
    return name.empty() ? defaultName : Utf16ToUtf8(name);
}

bool WriteOwnerName(const std::string& programDir, int entry, const std::string& name) {
    // Names end where the built-in table begins; entries from 2000 on have no place.
    if (entry < 0 || entry >= NamedEntryCount) return false;
    // The limit counts UTF-16 units, not characters: three letters and an emoji are 5 units, cut
    // to 4, and then to 3 because the fourth is the first half of a pair.
    std::u16string units = Utf8ToUtf16(name);
    constexpr std::size_t most = MaxOwnerNameUnits;
    if (units.size() > most) units.resize(most);
    // Never store half of a surrogate pair.
    if (units.size() == most && units[most - 1] >= 0xD800 && units[most - 1] < 0xDC00)
        units.resize(most - 1);
    // Starts as zeros so that a shorter name overwrites the whole old record, and an empty name
    // clears it.
    std::uint8_t bytes[8] = {};
    for (std::size_t i = 0; i < units.size(); ++i)
        StoreLE16(bytes + 2 * i, units[i]);
    FileHandle file = OpenGameFile(DataBinPath(programDir), ModeWrite);
    const bool written = file.WriteAt(8 * std::int64_t(entry), bytes, sizeof bytes);
    // Close comes first in the condition so that it runs even after a failed write.
    return file.Close() && written;
}

std::string EditDataPath(const std::string& documentsDir, const std::string& iniPath,
                         int gameLanguage) {
    if (documentsDir.empty()) return {};
    // The default depends on the game's language; for other languages it is empty, which puts Edit
    // directly under the documents folder.
    const char* defaultFolder = gameLanguage == LangTraditionalChinese ? "TecmoKoei\\San12 tc\\"
                                : gameLanguage == LangJapanese         ? "TecmoKoei\\San12\\"
                                                                       : "";
    std::string folder =
        ToNativeSeparators(ReadSetting(iniPath, settings::UserDataFolder, defaultFolder));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The parts are joined without a separator, so documentsDir must already end with '/'.
    return ResolveCaseInsensitive(documentsDir + folder + "Edit/makedata.s12");
}

std::vector<OfficerName> ReadOfficerNames(const std::string& documentsDir,
                                          const std::string& iniPath, int gameLanguage,
                                          int systemLocale) {
    std::vector<OfficerName> names;
    const int codePage = CodePageForLanguage(gameLanguage);
    const std::string path = EditDataPath(documentsDir, iniPath, gameLanguage);
    if (path.empty() || codePage == 0 || !FileExists(path)) return names;
    FileHandle file = OpenGameFile(path, ModeRead);
    if (!file.IsOpen()) return names;
    for (int k = 0; k < OfficerRecordCount; ++k) {
        // Only the first 58 of the 264 bytes are needed: they reach just past the face field at
        // bytes 56 and 57.
        std::uint8_t record[58];
        // The first record that cannot be read ends the list, and the names found before it are
        // kept.
        if (!file.ReadAt(OfficerTableOffset + std::int64_t(OfficerRecordSize) * k, record,
                         sizeof record))
            break;
        // The field at byte 5 goes before the one at byte 0, each at most 4 bytes. They are joined
        // before decoding, as both use the same code page.
        const std::string bytes = ZeroTerminated(record + 5, 4) + ZeroTerminated(record, 4);
        if (Trimmed(bytes).empty()) continue;
        // The low two bits are not part of the portrait number: a field of 4803 gives entry 1200.
        const int portrait = LoadLE16(record + 56) >> 2;
        std::string name = DecodeCodePage(bytes, codePage);
        // The script follows the system's locale, not the game's language. A locale of 0 converts
        // nothing here, so a caller wanting the system's own must look it up first, as the list
        // loading does.
        if (systemLocale == LangSimplifiedChinese)
            name = ToSimplifiedChinese(name);
        else if (systemLocale == LangTraditionalChinese)
            name = ToTraditionalChinese(name);
        name = Trimmed(name);
        if (!name.empty()) names.push_back({portrait, name});
    }
    return names;
}

} // namespace visagist
