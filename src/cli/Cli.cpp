#include "cli/Cli.h"

#include <cstdlib>

namespace visagist::cli {

static std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

CommandRegistrar::CommandRegistrar(const CliCommand& command) { Registry().push_back(command); }

const std::vector<CliCommand>& RegisteredCommands() { return Registry(); }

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

} // namespace visagist::cli
