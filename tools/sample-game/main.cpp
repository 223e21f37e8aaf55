// visagist-sample-game: writes a demo game folder for trying the program and for benchmarks.

#include "SampleGame.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: visagist-sample-game DIR [--entries N] [--blank-every K] "
                               "[--language 2052|1028|1041] [--documents DIR] [--seed S]\n";

// Returns 2 so that main can report and leave in one statement; 1 is kept for failures while
// writing.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "visagist-sample-game: %s\n%s", message.c_str(), kUsage);
    return 2;
}

template <typename Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to take up the whole text: "12x" stops early and is refused, as are empty
    // text, a leading plus and values outside the type's range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// Reads the options in one pass, then writes the game. A repeated option takes its last value,
// while a second folder is an error.
int main(int argc, char** argv) {
    visagist::sample::SampleGameOptions options;
    bool haveDir = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Whatever else does not begin with two dashes is the folder, even "-x", wherever it
        // stands among the options.
        if (argument.substr(0, 2) != "--") {
            if (haveDir) return UsageError("more than one folder given");
            options.gameDir = argv[index];
            haveDir = true;
            continue;
        }
        if (index + 1 >= argc) return UsageError(std::string(argument) + " needs a value");
        // The next argument is taken as the value even when it looks like an option, so "--entries
        // --seed 5" fails on the text "--seed".
        const std::string_view value = argv[++index];
        if (argument == "--entries") {
            const auto entries = ParseNumber<int>(value);
            if (!entries || *entries < 1 || *entries > 65535)
                return UsageError("--entries takes a number from 1 to 65535");
            options.entries = *entries;
        } else if (argument == "--blank-every") {
            const auto every = ParseNumber<int>(value);
            // 1 is accepted and makes every entry blank, since e % 1 is 0.
            if (!every || *every < 0)
                return UsageError("--blank-every takes a number of 0 (none) or more");
            options.blankEvery = *every;
        } else if (argument == "--language") {
            const auto language = ParseNumber<int>(value);
            if (!language || (*language != 2052 && *language != 1028 && *language != 1041))
                return UsageError("--language takes 2052, 1028 or 1041");
            options.language = *language;
        } else if (argument == "--documents") {
            if (value.empty()) return UsageError("--documents needs a folder");
            options.documentsDir = std::string(value);
        } else if (argument == "--seed") {
            const auto seed = ParseNumber<std::uint32_t>(value);
            if (!seed) return UsageError("--seed takes a number from 0 to 4294967295");
            options.seed = *seed;
        } else {
            return UsageError("unknown option " + std::string(argument));
        }
    }
    // An empty argument passes the folder branch and sets haveDir, so the name is checked as well.
    if (!haveDir || options.gameDir.empty()) return UsageError("no game folder given");

    try {
        const auto result = visagist::sample::WriteSampleGame(options);
        std::printf(
            "wrote %s: %d entries (%d blank), resfiles_01.bin %llu bytes, language %d%s%s\n",
            options.gameDir.c_str(), options.entries, result.blankEntries,
            static_cast<unsigned long long>(result.containerSize), options.language,
            result.editDataPath.empty() ? "" : ", edit data ", result.editDataPath.c_str());
        return 0;
    } catch (const std::length_error&) {
        // Caught ahead of the general handler because length_error is also a std::exception. The
        // entry count came from the command line, so it counts as a usage error with exit code 2.
        return UsageError(std::to_string(options.entries) +
                          " entries do not fit the container's 32-bit positions");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "visagist-sample-game: %s\n", error.what());
        return 1;
    }
}
