// Files for the tests: a temporary folder, a file's bytes, and a shell command's output.
#pragma once

#include "support/ByteBuffer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

namespace visagist::testing {

using fixtures::Bytes;

// A fresh folder under the system's temporary folder, removed with its contents when the object
// goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "visagist-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; } // ends with '/'
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The whole file; empty when it cannot be read.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    std::array<char, 1 << 16> chunk;
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
    return bytes;
}

// The whole file as text; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The names of what the folder holds, files and folders alike.
inline std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Replaces the file's contents with the text.
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct ToolResult {
    int status = -1; // the exit status; -1 when the command did not exit normally
    std::string out, err;
};

// Runs a command line of the shell with stdin from /dev/null and collects what it writes.
inline ToolResult RunTool(const std::string& shellCommand) {
    TempFolder capture;
    const std::string errPath = capture / "err";
    // Braces apply the redirections to the whole command line, which may hold several commands.
    const std::string command = "{ " + shellCommand + "\n} 2>'" + errPath + "' </dev/null";
    ToolResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes err = ReadBytes(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}

} // namespace visagist::testing
