#include "cli/Cli.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Container.h"
#include "game/ProgramPaths.h"

#include <cstdlib>

namespace visagist::cli {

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

PictureOptions ToolPictureOptions(const CliContext& context) {
    PictureOptions options;
    options.MaxPixels = context.MaxPixels;
    options.AlphaExtension = ReadSetting(context.IniPath, settings::JpgAlphaExtName);
    options.TgaPreview = false;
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
    std::fprintf(stderr, "visagist-cli %s: %s\n", commandName, what.c_str());
    return ExitUsage;
}

bool ParseNumber(const std::string& text, long long& value) {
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

int CheckGameDir(const std::string& argument, std::string& gameDir, std::string& resPath) {
    gameDir = ResolveCaseInsensitive(argument);
    if (!DirectoryExists(gameDir)) return Fail(argument + ": no such folder");
    if (gameDir.back() != '/') gameDir += '/';
    if (!HoldsResourceFile(gameDir))
        return Fail(argument + ": the folder holds no resfiles_01.bin");
    resPath = ResolveCaseInsensitive(gameDir + "resfiles_01.bin");
    return ExitOk;
}

int CheckEntry(const char* commandName, const std::string& argument, const std::string& resPath,
               int& entry) {
    long long number = 0;
    if (!ParseNumber(argument, number))
        return UsageError(commandName, "not an entry number: " + argument);
    PortraitSlot located;
    const int count = LocateSlot(resPath, 0, 0, located);
    if (count == 0) return Fail(resPath + ": not a readable portrait container");
    if (number >= count)
        return Fail("entry " + argument + " is outside the container (" + std::to_string(count) +
                    " entries)");
    entry = int(number);
    return ExitOk;
}

} // namespace visagist::cli
