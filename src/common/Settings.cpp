/*
 * Reads and writes single values of a sectioned key=value file, leaving its other lines as they
 * were. A read loads the file, splits it into lines, finds the key with FindKey and returns the
 * trimmed text after the '=', or the default. A write checks the names and the value, parses the
 * present file the same way, changes or adds one line and hands the whole text to
 * WriteFileAtomically. Failures are treated differently on the two paths: a read falls back to the
 * default, while a write stops and reports, since going on would lose the file's other settings.
 */
#include "common/Settings.h"

#include "common/FileUtil.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace visagist {
namespace {

// A settings file larger than this is not ours; reads give defaults and writes refuse it.
constexpr std::uint64_t MaxSettingsBytes = 16u << 20;

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Each line keeps its own ending, so a file that mixes "\r\n" and "\n" is written back unchanged.
struct Line {
    std::string text; // without the line ending
    std::string eol;  // "\r\n", "\n", or "" for a last line without one
};

// ParseIni followed by SerializeIni must give back the same bytes: WriteValue compares the two
// texts to see whether anything changed.
struct IniText {
    std::string bom; // kept as found
    std::vector<Line> lines;
    std::string eol = "\n"; // ending of new lines: that of the file's first line
};

// Folds A to Z alone, whatever the locale; the bytes of multibyte UTF-8 characters pass through,
// so names outside ASCII must match exactly.
char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Strips spaces and tabs only; text made of nothing else comes back empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

IniText ParseIni(const std::string& bytes) {
    IniText ini;
    std::size_t pos = 0;
    // The mark is split off because a "[section]" on the first line would otherwise not begin with
    // '[' and its keys would not be found.
    if (bytes.compare(0, 3, Utf8Bom) == 0) {
        ini.bom = Utf8Bom;
        pos = 3;
    }
    bool firstEnding = true;
    while (pos < bytes.size()) {
        const auto newline = bytes.find('\n', pos);
        Line line;
        // The last line has no ending: its eol stays empty and ini.eol is left alone.
        if (newline == std::string::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, newline - pos);
            line.eol = "\n";
            pos = newline + 1;
            // A '\r' counts as part of the ending only directly before the '\n'; elsewhere it
            // stays in the text.
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.eol = "\r\n";
            }
            // Only the first ending found counts: "a\r\nb\n" gives "\r\n" for new lines.
            if (firstEnding) ini.eol = line.eol;
            firstEnding = false;
        }
        ini.lines.push_back(std::move(line));
    }
    return ini;
}

std::string SerializeIni(const IniText& ini) {
    std::string out = ini.bom;
    for (const Line& line : ini.lines)
        out += line.text + line.eol;
    return out;
}

// The section named by a "[name]" line, or nothing for any other line.
std::optional<std::string> SectionName(const std::string& text) {
    // Spaces around the name and text after the ']' are ignored: " [ Option ] x" names "Option".
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
    const auto close = trimmed.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

// For a "key=value" line: the position of the '=' and the trimmed key.
std::optional<std::pair<std::size_t, std::string>> KeyOf(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return std::nullopt;
    // The position is in the untrimmed text, so callers can cut the line itself: "  Key = 5" gives
    // 6 and "Key". The first '=' ends the key, so a value may hold more of them.
    const auto equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::string key = Trim(text.substr(0, equals));
    if (key.empty()) return std::nullopt;
    return std::make_pair(equals, std::move(key));
}

// Index of the first line holding the key inside a section of that name (any letter case).
std::optional<std::size_t> FindKey(const IniText& ini, const std::string& section,
                                   const std::string& key) {
    // Keys above the first section never match. Sections that repeat a name are all searched, and
    // the first match wins; reads and writes share this search, so a write changes the very line a
    // read would use.
    bool inSection = false;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const std::string& text = ini.lines[i].text;
        if (const auto name = SectionName(text)) {
            inSection = EqualsIgnoringCase(*name, section);
        } else if (inSection) {
            const auto entry = KeyOf(text);
            if (entry && EqualsIgnoringCase(entry->second, key)) return i;
        }
    }
    return std::nullopt;
}

std::string ResolvedPath(const std::string& path) {
    return ResolveCaseInsensitive(path);
}

// The file's text for a read; a missing or unreadable file reads as empty. (ReadWholeFile finds
// the file in any letter case itself.)
IniText LoadForRead(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, MaxSettingsBytes).Ok()) return {};
    return ParseIni(std::string(bytes.begin(), bytes.end()));
}

std::optional<std::string> ReadRawValue(const std::string& path, const std::string& section,
                                        const std::string& key) {
    const IniText ini = LoadForRead(path);
    const auto index = FindKey(ini, section, key);
    if (!index) return std::nullopt;
    const std::string& text = ini.lines[*index].text;
    // FindKey returns only lines with an '=', so find succeeds here. "Key=" yields an empty
    // string, which differs from the nullopt of a missing key.
    return Trim(text.substr(text.find('=') + 1));
}

// A lone '\r' counts too: at the end of a value it would be taken for part of the line ending on
// the next read.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// For names and values turned down before the file is touched: Io carries just the path, and
// Detail the offending name.
SettingsResult Refused(SettingsError error, const std::string& path, std::string detail = {}) {
    SettingsResult result;
    result.Error = error;
    result.Io.Path = path;
    result.Detail = std::move(detail);
    return result;
}

SettingsResult IoFailed(SettingsError error, IoResult io) {
    SettingsResult result;
    result.Error = error;
    result.Io = std::move(io);
    return result;
}

SettingsResult WriteValue(const std::string& rawPath, const std::string& section,
                          const std::string& key, const std::string& value) {
    // Resolved once, so that the stat, the read and the write below all work on the same path.
    const std::string path = ResolvedPath(rawPath);
    // A line break or a bracket in a name, or a line break in a value, would turn into other
    // sections and keys when the file is read back.
    if (Trim(section).empty() || section != Trim(section) || HasLineBreak(section) ||
        section.find(']') != std::string::npos)
        return Refused(SettingsError::BadName, path, section);
    // Reading trims keys and cuts them at the first '=': "a=b" with value 1 would come back as key
    // "a". A leading ';' or '#' would make the line a comment, and a leading '[' could make it a
    // section.
    if (Trim(key).empty() || key != Trim(key) || HasLineBreak(key) ||
        key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';' || key[0] == '#')
        return Refused(SettingsError::BadName, path, key);
    if (HasLineBreak(value)) return Refused(SettingsError::BadValue, path, key);

    // Only a file that does not exist starts empty: one that exists but cannot be read whole
    // must not be replaced by our single key.
    std::string original;
    struct stat st;
    // A missing file leaves original empty and the write creates it; any other stat failure ends
    // the write.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return IoFailed(SettingsError::Unreadable, IoResult::Failed(IoError::NotAFile, path));
        std::vector<std::uint8_t> bytes;
        if (auto read = ReadWholeFile(path, bytes, MaxSettingsBytes); !read.Ok())
            return IoFailed(SettingsError::Unreadable, std::move(read));
        original.assign(bytes.begin(), bytes.end());
    } else if (errno != ENOENT) {
        return IoFailed(SettingsError::Unreadable, IoResult::FromErrno(errno, path));
    }

    IniText ini = ParseIni(original);
    if (const auto index = FindKey(ini, section, key)) {
        // Keep the key's spelling and everything before the '='.
        std::string& text = ini.lines[*index].text;
        // Everything after the '=' goes, spaces included: "Size = 5" set to 7 becomes "Size =7".
        text = text.substr(0, text.find('=') + 1) + value;
    } else {
        // After the section's last key, or a new section at the end of the file.
        std::optional<std::size_t> insertAfter;
        // insertAfter starts at the section's header, so a section without keys works too, and
        // moves to each key line. With "[Option]", "A=1", a blank line and "[Other]" it ends at 1,
        // and the new key goes in at index 2, above the blank line.
        bool inSection = false;
        for (std::size_t i = 0; i < ini.lines.size(); ++i) {
            const std::string& text = ini.lines[i].text;
            if (const auto name = SectionName(text)) {
                // Stops at the next header once the section was found, so the key joins the first
                // section of that name.
                if (insertAfter) break;
                inSection = EqualsIgnoringCase(*name, section);
                if (inSection) insertAfter = i;
            } else if (inSection && KeyOf(text)) {
                insertAfter = i;
            }
        }
        std::vector<Line> added;
        if (!insertAfter) added.push_back({"[" + section + "]", ini.eol});
        added.push_back({key + "=" + value, ini.eol});
        const std::size_t at = insertAfter ? *insertAfter + 1 : ini.lines.size();
        // Only a file's last line can lack an ending; without one "A=1" and a new "B=2" would run
        // together as "A=1B=2". An empty file has no line before the new one, hence the test of
        // at.
        if (at > 0 && ini.lines[at - 1].eol.empty()) ini.lines[at - 1].eol = ini.eol;
        ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    }

    const std::string updated = SerializeIni(ini);
    // The value is already there: success, and the file is not rewritten.
    if (updated == original) return {};
    if (auto written = WriteFileAtomically(path, updated.data(), updated.size()); !written.Ok())
        return IoFailed(SettingsError::WriteFailed, std::move(written));
    return {};
}

// Decimal with an optional sign, or hexadecimal with 0x or $ (up to 32 bits, taken as signed).
std::optional<std::int32_t> ParseInteger(const std::string& text) {
    std::size_t pos = 0;
    bool hex = false, negative = false;
    // A bare "0x" or "$" is too short for a prefix and fails below as a decimal. No sign may
    // precede a prefix: "-0x10" is refused at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        pos = 2;
    } else if (text.size() > 1 && text[0] == '$') {
        hex = true;
        pos = 1;
    } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        pos = 1;
    }
    // Empty text or a sign alone has no digits.
    if (pos >= text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(digit);
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal gives the bits: 0xFFFFFFFF is -1, while the same number in decimal, 4294967295,
    // is refused below.
    if (hex) return std::int32_t(std::uint32_t(magnitude));
    if (negative) {
        // The negative range reaches one further, to -2147483648; the negation is done in 64 bits
        // because 2147483648 does not fit in 32.
        if (magnitude > 0x80000000ull) return std::nullopt;
        return std::int32_t(-std::int64_t(magnitude));
    }
    if (magnitude > 0x7FFFFFFFull) return std::nullopt;
    return std::int32_t(magnitude);
}

} // namespace

std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue) {
    // A key that is present but empty returns the empty string; only a missing key gives the
    // default.
    return ReadRawValue(path, section, key).value_or(defaultValue);
}

std::int32_t IniReadInteger(const std::string& path, const std::string& section,
                            const std::string& key, std::int32_t defaultValue) {
    const auto text = ReadRawValue(path, section, key);
    if (!text) return defaultValue;
    // Here an empty value does give the default, since it does not parse as a number.
    return ParseInteger(*text).value_or(defaultValue);
}

bool IniReadBool(const std::string& path, const std::string& section, const std::string& key,
                 bool defaultValue) {
    // The default travels as 1 or 0, so text that is not a number, such as "yes", also ends up as
    // the default.
    return IniReadInteger(path, section, key, defaultValue ? 1 : 0) != 0;
}

SettingsResult WriteSettingText(const std::string& path, const std::string& section,
                                const std::string& key, const std::string& value) {
    return WriteValue(path, section, key, value);
}

// Refusals are worded here from Detail; for read and write failures DescribeIoFailure builds the
// text from Io.
std::string DescribeSettingsFailure(const SettingsResult& result) {
    const std::string file = "the settings file " + result.Io.Path;
    switch (result.Error) {
    case SettingsError::None:
        return {};
    case SettingsError::BadName:
        return "cannot write " + file + ": unusable section or key name \"" + result.Detail + "\"";
    case SettingsError::BadValue:
        return "cannot write " + file + ": the value of " + result.Detail + " holds a line break";
    case SettingsError::Unreadable:
        return DescribeIoFailure(result.Io, "cannot read");
    case SettingsError::WriteFailed:
        return DescribeIoFailure(result.Io, "cannot write");
    }
    // Reached only when Error holds none of the values listed above.
    return "cannot write " + file;
}

} // namespace visagist
