// info EXE: the version record of an executable, one "Name: value" line per field.
#include "cli/Cli.h"
#include "game/VersionInfo.h"

#include <cstdio>
#include <string>

namespace visagist::cli {
namespace {

// Control characters in a record's text would forge lines of their own; they print as \xNN.
std::string Printable(const std::string& text) {
    // Bytes are read as unsigned, so those from 0x80 up, such as UTF-8 sequences, pass unchanged
    // instead of comparing as negative. A line feed becomes the four characters \x0A, which with
    // the terminator fill the five-byte buffer.
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Takes an executable's path directly, with no game folder check. Fields without text still get
// their line, so the output has the same labels for each executable.
int RunInfo(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("info", "expects one executable");
    VersionInfo info;
    if (!ReadVersionInfo(args[0], info)) return Fail(args[0] + ": no readable version record");

    std::string fixed;
    for (std::uint32_t word : info.FixedInfo) {
        // Room for a space, eight hex digits and the terminator: the word 0x10000 gives "
        // 00010000".
        char hex[10];
        std::snprintf(hex, sizeof hex, " %08X", static_cast<unsigned>(word));
        fixed += hex;
    }
    std::printf("FixedInfo:%s\n", fixed.c_str());
    // The table points into info instead of copying the strings, so info must outlive it. Its
    // order is the order of the printed lines.
    const std::pair<const char*, const std::string*> texts[] = {
        {"CompanyName", &info.CompanyName},
        {"FileDescription", &info.FileDescription},
        {"FileVersion", &info.FileVersion},
        {"InternalName", &info.InternalName},
        {"LegalCopyright", &info.LegalCopyright},
        {"LegalTrademarks", &info.LegalTrademarks},
        {"OriginalFilename", &info.OriginalFilename},
        {"ProductName", &info.ProductName},
        {"ProductVersion", &info.ProductVersion},
        {"Comments", &info.Comments},
        {"LocalPort", &info.LocalPort},
    };
    for (const auto& [name, value] : texts)
        std::printf("%s: %s\n", name, Printable(*value).c_str());
    std::printf("LocaleLNG: %d\nLocaleCodePage: %d\n", static_cast<int>(info.Language),
                static_cast<int>(info.CodePage));
    // A failed flush means that part of the record may not have reached the reader, so it counts
    // as a failure.
    return std::fflush(stdout) == 0 ? ExitOk : Fail("cannot write the version record");
}

} // namespace
VISAGIST_CLI_COMMAND(Info, "info", "EXE", "print the version record of an executable", RunInfo,
                     StepHistory::Unused);
} // namespace visagist::cli
