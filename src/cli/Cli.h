// The command-line tool's shared pieces: the context every command gets, the exit statuses and
// the registration of commands.
#pragma once

#include "game/PortraitList.h"
#include "imaging/ImageFiles.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace visagist::cli {

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

struct CliContext {
    std::string ProgramDir;   // ends with '/'; from --home, VISAGIST_HOME or the default place
    std::string IniPath;      // ProgramDir + "visagist.Ini"
    std::string DocumentsDir; // from --documents or VISAGIST_DOCUMENTS; "" when not given
    std::uint64_t MaxPixelsGiven = 0; // from --max-pixels; 0: the MaxPixels setting
};

// The most pixels a picture read may hold: --max-pixels, else the MaxPixels setting, read when a
// command asks (a command that reads no picture never opens the settings for it).
std::uint64_t PixelBudget(const CliContext& context);

// The options every picture read and write of the tool uses: the pixel budget, the alpha side
// file's ending from the settings, and never a TGA preview (reading writes nothing here).
PictureOptions ToolPictureOptions(const CliContext& context);

using CommandRun = int (*)(const CliContext& context, const std::vector<std::string>& args);

// Whether a command changes the game in steps that the change history records; the history's
// settings are read before such a command runs, and not for one that only reads.
enum class StepHistory { Recorded, Unused };

struct CliCommand {
    const char* Name;
    const char* Usage; // arguments after the command name, e.g. "GAMEDIR ENTRY on|off"
    const char* Summary;
    CommandRun Run;
    StepHistory History = StepHistory::Recorded;
};

// Registers a command at start-up; used through VISAGIST_CLI_COMMAND in each Cmd*.cpp.
struct CommandRegistrar {
    explicit CommandRegistrar(const CliCommand& command);
};
const std::vector<CliCommand>& RegisteredCommands();

// "visagist-cli: <what>" on stderr; returns ExitFailed.
int Fail(const std::string& what);
// The command's usage line on stderr; returns ExitUsage.
int UsageError(const char* commandName, const std::string& what);

// A count redrawn in place on stderr when it is a terminal; nothing otherwise, where the
// command's summary suffices. The format takes the count done and the total, e.g.
// "exporting: %d / %d entries".
class ProgressLine {
public:
    explicit ProgressLine(const char* format);
    void Show(int done, int total);
    void End(); // ends the line when one was drawn

private:
    const char* format_;
    bool terminal_;
    bool shown_ = false;
};

// Parses a non-negative decimal number; false on anything else.
bool ParseNumber(const std::string& text, long long& value);
// The value of --jobs: a number of worker threads from 1 to 256; false on anything else.
bool ParseJobCount(const std::string& text, unsigned& jobs);

// One option of a command: its name, whether a value follows it, what it does with the value
// (false refuses the value) and what a refused value is told ("--jobs takes a number from 1 to
// 256", followed by ": " and the value).
struct CommandOption {
    const char* Name;
    bool TakesValue;
    std::function<bool(const std::string& value)> Apply;
    const char* Refusal = "";
};
// An option without a value that sets the flag.
CommandOption FlagOption(const char* name, bool& flag);
// --kind bmp|png|jpg|jpeg|tga: the picture kind, 0 BMP, 1 PNG, 2 JPEG, 3 TGA.
// --kind: the picture kind's index in ImageKindExtensions, by its name here ("jpeg" too).
extern const std::array<const char*, 4> KindOptionNames;
CommandOption KindOption(int& kind);
// --jobs N: the number of worker threads.
CommandOption JobsOption(unsigned& jobs);

// Reads a command's arguments: the options of the table with their values, and the rest as
// positional arguments ("-" alone among them). An option not in the table, or one without its
// value, is a usage error. Returns ExitOk, or the usage error already printed.
int ParseOptions(const char* commandName, const std::vector<std::string>& args,
                 const std::vector<CommandOption>& options, std::vector<std::string>& positional);

// What a command does with a game whose last change was interrupted.
enum class Interrupted {
    RollBack,   // roll it back first (said on stderr); refuse when that cannot be done
    ReadAsItIs, // roll it back when possible, else warn and read the half-done state (--force)
    LeaveAlone, // touch nothing (the check reports it)
};

// A game folder argument: an existing folder holding resfiles_01.bin (any letter case).
// Fills gameDir (ending with '/') and containerPath, or prints the reason and returns ExitFailed.
int CheckGameDir(const std::string& argument, std::string& gameDir, std::string& containerPath,
                 Interrupted interrupted = Interrupted::RollBack);
// What reading a game's list for a command needs: the program's and the game's folders, every
// entry or only those in use (all), and no change to any file (an enable table that disagrees
// with the names is left as it is).
PortraitListOptions ReadingListOptions(const CliContext& context, const std::string& gameDir,
                                       bool all);
// An output folder argument: made with its parents when missing. "" when it is there, else why
// not ("<dir>: cannot create the output folder: <reason>").
std::string MakeOutputFolder(const std::string& folder);
// An entry argument: a number below the container's entry count. Prints the reason and returns
// ExitUsage for text that is no number, ExitFailed for an entry outside the container.
int CheckEntry(const char* commandName, const std::string& argument,
               const std::string& containerPath, int& entry);

} // namespace visagist::cli

#define VISAGIST_CLI_COMMAND(ident, ...)                                                           \
    static const ::visagist::cli::CommandRegistrar ident##Registrar {                              \
        ::visagist::cli::CliCommand {                                                              \
            __VA_ARGS__                                                                            \
        }                                                                                          \
    }
