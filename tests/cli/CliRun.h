// visagist-cli run as a user runs it from a shell, with its program folder given by --home.
#pragma once

#include "support/TestFiles.h"

#include <string>

namespace visagist::testing {

// The path in single quotes, for a shell command line.
inline std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The tool's command line with the program folder and the arguments (quoted already).
inline std::string CliCommandLine(const std::string& home, const std::string& arguments) {
    return Quoted(VISAGIST_CLI) + " --home " + Quoted(home) + " " + arguments;
}

inline ToolResult RunCli(const std::string& arguments, const std::string& home) {
    return RunTool(CliCommandLine(home, arguments));
}

} // namespace visagist::testing
