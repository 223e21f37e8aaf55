// The program's own libraries that are loaded on first use (dlopen), so that the programs start
// without what those libraries link (Qt's fonts, OpenCV). A module lies at the same place
// relative to the program in the build tree as where it is installed; the tests, whose programs
// lie elsewhere in the build tree, find it where the build tree puts it.
#pragma once

#include <string>

namespace visagist {

struct ModuleLoad {
    void* Handle = nullptr; // the loaded module (never unloaded), or null
    std::string Path;       // the file loaded, or the one that could not be
    std::string Reason;     // the loader's words when it could not be loaded
    bool Ok() const { return Handle != nullptr; }
};

// Loads the module at besideProgram (relative to the running program's folder), else at
// buildTreePath (absolute; empty for none). When neither loads, Path and Reason are those of the
// first of the two that exists, or of besideProgram when neither does.
[[nodiscard]] ModuleLoad LoadProgramModule(const std::string& besideProgram,
                                           const std::string& buildTreePath = {});

// The address of the module's entry point, or null.
void* ModuleEntry(const ModuleLoad& module, const char* name);

// The running program's folder, with its trailing '/' (empty when it cannot be told).
std::string ProgramFolder();

} // namespace visagist
