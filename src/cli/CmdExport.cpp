// export GAMEDIR OUTDIR: writes the portraits of the listed entries as picture files.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "game/Export.h"
#include "game/PortraitList.h"
#include "game/ProgramPaths.h"

#include "cli/NameDrawing.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace visagist::cli {
namespace {

constexpr const char* Command = "export";

// Holds the command line after ParseArguments. Kind stays an int because KindOption fills an int,
// and RunExport casts it back to ExportKind.
struct ExportArguments {
    std::string GameDir, OutputDir;
    // Bit n-1 stands for type n, so 15 (binary 1111) selects all four types when --types is not
    // given.
    unsigned Types = 15;
    int Kind = int(ExportKind::Png);
    ExportSize Size = ExportSize::Visible;
    bool Names = false;
    bool All = false;
    bool Force = false; // read a game whose interrupted change cannot be undone
    // Empty optional means no --entries was given and every listed row is exported; a set that is
    // present holds at least one number, because ParseEntryList refuses an empty one.
    std::optional<std::set<int>> Entries;
    unsigned Jobs = 0;
};

// "1-40,77": numbers and ascending ranges separated by commas.
bool ParseEntryList(const std::string& text, std::set<int>& entries) {
    // For "1-40,77" the first item is "1-40" (comma at 4), pos becomes 5, the second item is "77",
    // and pos becomes 8, past the size of 7, which ends the loop. The test is <= so that a
    // trailing comma still yields an empty last item for ParseNumber to judge instead of being
    // dropped silently.
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        // The split is at the first dash, so the first number never contains a minus sign, and
        // last < first then rules out a negative end as well.
        const std::size_t dash = item.find('-');
        long long first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!ParseNumber(item, first)) return false;
            last = first;
        } else if (!ParseNumber(item.substr(0, dash), first) ||
                   !ParseNumber(item.substr(dash + 1), last) || last < first) {
            return false;
        }
        // Checked before the loop, so a huge range can neither fill the set nor overflow the cast
        // to int below.
        if (last > 65535) return false; // no container holds more entries
        for (long long entry = first; entry <= last; ++entry)
            entries.insert(int(entry));
        pos = comma + 1;
    }
    return !entries.empty();
}

// "13": the digits 1 to 4, each naming a type.
bool ParseTypes(const std::string& text, unsigned& types) {
    // Clears the default of 15 first, so the digits replace the preset types instead of adding to
    // them. "13" sets bits 0 and 2, giving 5; a repeated digit sets the same bit again, and an
    // empty text leaves 0 and is refused.
    types = 0;
    for (char c : text) {
        if (c < '1' || c > '4') return false;
        types |= 1u << (c - '1');
    }
    return types != 0;
}

// Returns ExitOk, or the usage error already printed.
int ParseArguments(const std::vector<std::string>& args, ExportArguments& parsed) {
    bool original = false;
    const CommandOption types{
        "--types", true,
        [&parsed](const std::string& text) { return ParseTypes(text, parsed.Types); },
        "--types takes digits 1 to 4, e.g. 13"};
    const CommandOption entries{"--entries", true,
                                [&parsed](const std::string& text) {
                                    // Parsed into a local set, so parsed.Entries is touched only
                                    // when the whole list is good.
                                    std::set<int> list;
                                    if (!ParseEntryList(text, list)) return false;
                                    parsed.Entries = std::move(list);
                                    return true;
                                },
                                "--entries takes numbers and ranges such as 1-40,77"};
    std::vector<std::string> positional;
    if (int status =
            ParseOptions(Command, args,
                         {FlagOption("--original", original), FlagOption("--names", parsed.Names),
                          FlagOption("--all", parsed.All), FlagOption("--force", parsed.Force),
                          types, KindOption(parsed.Kind), entries, JobsOption(parsed.Jobs)},
                         positional))
        return status;
    // FlagOption fills a bool, so the flag goes through a local and becomes a size only after the
    // options are parsed.
    if (original) parsed.Size = ExportSize::Texture;
    if (positional.size() != 2)
        return UsageError(Command, "expects a game folder and an output folder");
    parsed.GameDir = positional[0];
    parsed.OutputDir = positional[1];
#ifndef VISAGIST_NAMES_MODULE
    // Refused while the arguments are read, before the game folder is opened or the output folder
    // made.
    if (parsed.Names) return UsageError(Command, "--names needs the build with Qt (fonts)");
#endif
    return ExitOk;
}

// Checks run from cheap to costly: arguments, game folder, portrait list, entry numbers, and only
// then the output folder and the export itself. A mistake in the arguments or the entry numbers
// therefore leaves no new folder behind.
int RunExport(const CliContext& context, const std::vector<std::string>& args) {
    ExportArguments parsed;
    if (int status = ParseArguments(args, parsed)) return status;
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(parsed.GameDir, gameDir, containerPath,
                                  parsed.Force ? Interrupted::ReadAsItIs : Interrupted::RollBack))
        return status;

    const PortraitList list = LoadPortraitList(ReadingListOptions(context, gameDir, parsed.All));
    if (list.Problem != ListProblem::None) return Fail(ListFailureText(list));
    // The set is sorted, so its last element is the largest and one comparison covers the whole
    // list. Entries count from 0: with an EntryCount of 100, entry 99 passes and 100 is refused.
    if (parsed.Entries && *parsed.Entries->rbegin() >= list.EntryCount)
        return Fail("entry " + std::to_string(*parsed.Entries->rbegin()) +
                    " is outside the container (" + std::to_string(list.EntryCount) + " entries)");

    ExportOptions options;
    options.ContainerPath = containerPath;
    // A requested entry that is inside the container but has no row in the list is passed over
    // here without a message. If nothing is left, the run ends in the NoRows branch below.
    for (const PortraitRow& row : list.Rows)
        if (!parsed.Entries || parsed.Entries->count(row.Entry))
            options.Rows.push_back({row.Entry, row.Name});
    options.Types = parsed.Types;
    options.Size = parsed.Size;
    options.Kind = ExportKind(parsed.Kind);
    options.Jobs = parsed.Jobs;
    options.Pictures = ToolPictureOptions(context);

    if (const std::string failure = MakeOutputFolder(parsed.OutputDir); !failure.empty())
        return Fail(failure);
    options.OutputDir = parsed.OutputDir;

    // Qt and its fonts are loaded only here, for the names.
    NameDrawing names;
    if (parsed.Names) {
        std::string reason;
        if (!names.Open(context.IniPath, reason)) return Fail("--names: " + reason);
        options.DrawName = [&names](Bitmap& halfBody, const std::string& owner) {
            names.Draw(halfBody, owner);
        };
    }

    ProgressLine progress("exporting: %d / %d entries");
    options.Progress = [&progress](int done, int total) {
        progress.Show(done, total);
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    const ExportResult result = ExportPortraits(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.End();
    // Tested before the general error check, which would otherwise turn an empty selection into a
    // failure.
    if (result.Error == ExportRunError::NoRows) {
        std::printf("no entry to export\n");
        return ExitOk;
    }
    if (result.Error != ExportRunError::None) return Fail(ExportFailureText(result));

    // Unreadable images are named and counted, but only the Failed list decides the exit status at
    // the end.
    for (const ExportProblem& problem : result.Unreadable)
        std::fprintf(stderr, "visagist-cli: %s, skipped\n", ExportFailureText(problem).c_str());
    for (const ExportProblem& problem : result.Failed)
        std::fprintf(stderr, "visagist-cli: %s\n", ExportFailureText(problem).c_str());
    std::printf("%zu files written, %zu skipped (blank), ", result.Written.size(),
                result.Skipped.size());
    if (!result.Unreadable.empty())
        std::printf("%zu skipped (unreadable), ", result.Unreadable.size());
    std::printf("%zu failed, %.3f seconds\n", result.Failed.size(), seconds);
    // Output is buffered, so a full disk or closed pipe may show only here; the status then
    // reports failure even though the pictures were written.
    if (std::fflush(stdout) != 0) return ExitFailed;
    return result.Failed.empty() ? ExitOk : ExitFailed;
}

} // namespace

// The help text lists the options by hand, so an option added to ParseArguments has to be added
// here too.
VISAGIST_CLI_COMMAND(Export, "export", "GAMEDIR OUTDIR [options]",
                     "write portraits as picture files (--types 1234 --kind png --original "
                     "--names --entries 1-40,77 --all --jobs N --force)",
                     RunExport);

} // namespace visagist::cli
