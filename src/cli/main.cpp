// visagist-cli [--home DIR] [--documents DIR] [--max-pixels N] COMMAND ...
#include "cli/Cli.h"
#include "common/TemporaryFiles.h"
#include "game/History.h"
#include "game/ProgramPaths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace visagist;
using namespace visagist::cli;

// The stream is the caller's choice: stdout when help was asked for, stderr when the command line
// was wrong. The command rows come from RegisteredCommands(), the same list main searches, so the
// help and the dispatch cannot drift apart.
static void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: visagist-cli [--home DIR] [--documents DIR] [--max-pixels N] "
                      "COMMAND ...\n\n"
                      "  --max-pixels N  refuse pictures of more than N pixels (width x height);\n"
                      "                  default: the MaxPixels setting, else 67108864\n\n"
                      "commands:\n");
    for (const CliCommand& command : RegisteredCommands())
        std::fprintf(out, "  %-10s %-28s %s\n", command.Name, command.Usage, command.Summary);
}

int main(int argc, char** argv) {
    std::string home, documents;
    long long maxPixels = 0; // 0: from the settings
    int i = 1;
    // Options count only ahead of the command: the first word that is not an option ends the loop
    // with i on it, and what follows is left for the command to read. A lone "-" also counts as
    // such a word.
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--home" || arg == "--documents") && i + 1 < argc) {
            (arg == "--home" ? home : documents) = argv[++i];
        } else if (arg == "--max-pixels" && i + 1 < argc) {
            // Zero is refused because it already means "not given"; negatives must not reach the
            // unsigned conversion below, where they would become huge limits.
            if (!ParseNumber(argv[++i], maxPixels) || maxPixels < 1) {
                std::fprintf(stderr, "visagist-cli: --max-pixels takes a number of pixels: %s\n",
                             argv[i]);
                return ExitUsage;
            }
        } else if (arg == "-h" || arg == "--help") {
            PrintUsage(stdout);
            return ExitOk;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "visagist-cli: unknown option %s\n", arg.c_str());
            PrintUsage(stderr);
            return ExitUsage;
        } else {
            break;
        }
    }
    if (i >= argc) {
        PrintUsage(stderr);
        return ExitUsage;
    }
    const std::string name = argv[i++];
    // With "--home /g CMD a b", i stops at 3, CMD is taken, and args holds a and b; with nothing
    // after the command both pointers meet and args is empty.
    const std::vector<std::string> args(argv + i, argv + argc);

    for (const CliCommand& command : RegisteredCommands()) {
        if (name != command.Name) continue;
        CliContext context;
        context.ProgramDir = ResolveProgramDir(home);
        // Joined without a separator, so ProgramDir has to end in one.
        context.IniPath = context.ProgramDir + "visagist.Ini";
        context.DocumentsDir = documents.empty() ? DocumentsOverride() : documents;
        context.MaxPixelsGiven = std::uint64_t(maxPixels);
        // An empty folder stays empty rather than turning into "/"; testing that first also keeps
        // back() off an empty string.
        if (!context.DocumentsDir.empty() && context.DocumentsDir.back() != '/')
            context.DocumentsDir += '/';
        // Every change the tool makes records its undo step.
        if (command.History == StepHistory::Recorded)
            UseChangeHistory(context.ProgramDir, context.IniPath);
        // An export or a convert stopped by Ctrl+C leaves no temporary files behind.
        RemoveTemporariesOnSignals();
        return command.Run(context, args);
    }
    std::fprintf(stderr, "visagist-cli: unknown command %s\n", name.c_str());
    PrintUsage(stderr);
    return ExitUsage;
}
