/*
 * Holds what the commands share: their registry, argument parsing, error output and the checks of
 * game folder and entry. Static registrars in the command files fill the registry at start-up, and
 * UsageError looks commands up in it. A command on one entry first lets CheckGameDir turn the
 * folder argument into gameDir and containerPath, then passes containerPath to CheckEntry. Both
 * checks print their own reason and return an exit status, so a caller just returns a non-zero
 * one; printing again would repeat the message.
 */
#include "cli/Cli.h"

#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Container.h"
#include "game/Journal.h"
#include "game/PictureSettings.h"
#include "game/ProgramPaths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist::cli {

// The list lives inside the function so that it is built on first use. Registrars are static
// objects in several source files, whose initialization order across files the language leaves
// open; a plain static vector could still be unconstructed when the first registrar pushes into
// it.
static std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

CommandRegistrar::CommandRegistrar(const CliCommand& command) {
    Registry().push_back(command);
}

const std::vector<CliCommand>& RegisteredCommands() {
    return Registry();
}

std::uint64_t PixelBudget(const CliContext& context) {
    return context.MaxPixelsGiven > 0 ? context.MaxPixelsGiven : ReadPixelBudget(context.IniPath);
}

PictureOptions ToolPictureOptions(const CliContext& context) {
    PictureOptions options =
        ReadPictureOptions(context.IniPath, TgaPreviewWriting::Never); // never writes a preview
    // Set after the settings are read, so that a given --max-pixels wins over them.
    options.MaxPixels = PixelBudget(context);
    return options;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "visagist-cli: %s\n", what.c_str());
    return ExitFailed;
}

int UsageError(const char* commandName, const std::string& what) {
    for (const CliCommand& command : Registry()) {
        if (std::string(command.Name) == commandName) {
            std::fprintf(stderr, "visagist-cli %s: %s\nusage: visagist-cli %s %s\n", commandName,
                         what.c_str(), command.Name, command.Usage);
            return ExitUsage;
        }
    }
    // A name that is not registered still gets its message, only without a usage line.
    std::fprintf(stderr, "visagist-cli %s: %s\n", commandName, what.c_str());
    return ExitUsage;
}

// Keeps the pointer, not a copy, so the format must outlive the object; a string literal does.
ProgressLine::ProgressLine(const char* format)
    : format_(format), terminal_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(int done, int total) {
    if (!terminal_) return;
    std::fputc('\r', stderr);
    std::fprintf(stderr, format_, done, total);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::End() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
}

bool ParseNumber(const std::string& text, long long& value) {
    // Twelve digits at most keep the number far below the limit of long long, so the loop needs no
    // overflow check. After a refusal in the loop, value may hold the digits read so far: "12x"
    // leaves 12.
    if (text.empty() || text.size() > 12) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseJobCount(const std::string& text, unsigned& jobs) {
    long long number = 0;
    if (!ParseNumber(text, number) || number < 1 || number > 256) return false;
    jobs = unsigned(number);
    return true;
}

CommandOption FlagOption(const char* name, bool& flag) {
    // The assignment's value, true, is also the answer that accepts the option. The lambda refers
    // to the caller's flag, which must live until ParseOptions has run.
    return {name, false, [&flag](const std::string&) { return flag = true; }};
}

const std::array<const char*, 4> KindOptionNames = {"bmp", "png", "jpg", "tga"};

CommandOption KindOption(int& kind) {
    return {"--kind", true,
            [&kind](const std::string& text) {
                // Only the spelling is mapped; the result is the position in KindOptionNames, so
                // "jpeg" and "jpg" both give 2.
                const std::string name = text == "jpeg" ? "jpg" : text;
                for (int i = 0; i < int(KindOptionNames.size()); ++i)
                    if (name == KindOptionNames[std::size_t(i)]) {
                        kind = i;
                        return true;
                    }
                return false;
            },
            "--kind takes bmp, png, jpg or tga"};
}

CommandOption JobsOption(unsigned& jobs) {
    return {"--jobs", true, [&jobs](const std::string& text) { return ParseJobCount(text, jobs); },
            "--jobs takes a number from 1 to 256"};
}

int ParseOptions(const char* commandName, const std::vector<std::string>& args,
                 const std::vector<CommandOption>& options, std::vector<std::string>& positional) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        const CommandOption* option = nullptr;
        // An option that needs a value does not match as the last argument, and so falls to the
        // error below. A value may start with a dash: "--jobs -1" takes "-1", which ParseJobCount
        // then refuses.
        for (const CommandOption& candidate : options)
            if (arg == candidate.Name && (hasValue || !candidate.TakesValue)) option = &candidate;
        if (option) {
            // The ++i steps over the value, so the loop does not see it again: with "--jobs 4
            // GAME", i goes from 0 to 1 here and the next round reads GAME.
            const std::string value = option->TakesValue ? args[++i] : std::string();
            if (!option->Apply(value))
                return UsageError(commandName, std::string(option->Refusal) + ": " + value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(commandName, "unknown option or missing value: " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    return ExitOk;
}

std::string MakeOutputFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder's presence decides, not the error code, which only supplies the reason.
    if (DirectoryExists(folder)) return {};
    return folder + ": cannot create the output folder" +
           (error ? ": " + error.message() : std::string());
}

PortraitListOptions ReadingListOptions(const CliContext& context, const std::string& gameDir,
                                       bool all) {
    PortraitListOptions options;
    options.ProgramDir = context.ProgramDir;
    options.IniPath = context.IniPath;
    options.DocumentsDir = GetDocumentsFolder(gameDir, context.DocumentsDir);
    options.GameDir = gameDir;
    options.ShowAllImages = all;
    options.ApplyEnableChanges = false;
    return options;
}

int CheckGameDir(const std::string& argument, std::string& gameDir, std::string& containerPath,
                 Interrupted interrupted) {
    // Each path is found in any letter case once, then looked at once.
    struct stat st;
    gameDir = ResolveCaseInsensitive(argument);
    if (gameDir.empty() || ::stat(gameDir.c_str(), &st) != 0)
        return Fail(argument + ": no such folder");
    // The container itself, given for its folder, is what a newcomer tries first.
    if (!S_ISDIR(st.st_mode))
        return Fail(argument + ": a file, not a folder: give the game folder that holds "
                               "resfiles_01.bin");
    if (gameDir.back() != '/') gameDir += '/';
    containerPath = ContainerPath(gameDir);
    if (::stat(containerPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(argument + ": the folder holds no resfiles_01.bin");
    // Both paths are filled by now, so the check command gets them while an interrupted change
    // stays as it is for its report.
    if (interrupted == Interrupted::LeaveAlone) return ExitOk;

    // Nothing reads half a change: one that a crash interrupted is rolled back first.
    const ReadingRecovery recovery = RollBackBeforeReading(gameDir);
    if (recovery.RolledBack())
        std::fprintf(stderr,
                     "visagist-cli: %s: the last change was interrupted and has been "
                     "undone (%zu ranges restored)\n",
                     argument.c_str(), recovery.Recovery.Ranges);
    if (!recovery.HalfDone()) return ExitOk;
    const std::string state =
        argument +
        ": the game is in the middle of an interrupted change that cannot be undone "
        "now (" +
        ChangeFailureText(recovery.Failure) + ")";
    if (interrupted == Interrupted::RollBack)
        return Fail(state + "; nothing was read. Give --force to read the half-done files");
    std::fprintf(stderr, "visagist-cli: %s; reading the half-done files as --force asks\n",
                 state.c_str());
    return ExitOk;
}

int CheckEntry(const char* commandName, const std::string& argument,
               const std::string& containerPath, int& entry) {
    long long number = 0;
    if (!ParseNumber(argument, number))
        return UsageError(commandName, "not an entry number: " + argument);
    // The image at 0, 0 is looked up only for its SetEntries, the container's entry count.
    const std::optional<LocatedImage> located = LocateSlot(containerPath, 0, 0);
    if (!located) return Fail(containerPath + ": not a readable portrait container");
    const std::int64_t count = located->SetEntries;
    // Entries count from 0: with 5 entries, 4 is accepted and 5 refused. A negative number does
    // not get this far, as ParseNumber takes digits only. The narrowing to int waits until this
    // test has passed.
    if (number >= count)
        return Fail("entry " + argument + " is outside the container (" + std::to_string(count) +
                    " entries)");
    entry = int(number);
    return ExitOk;
}

} // namespace visagist::cli
