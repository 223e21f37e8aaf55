/*
 * Loads a library with dlopen from beside the running program or from a second path, and looks up
 * symbols in it; a failed load is a ModuleLoad with a null handle, which ModuleEntry answers with
 * null.
 */
#include "common/ProgramModule.h"

#include <climits>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace visagist {

std::string ProgramFolder() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string folder(self, std::size_t(n));
    // Cuts after the last slash: "/opt/app/bin/tool" becomes "/opt/app/bin/".
    folder.erase(folder.find_last_of('/') + 1);
    return folder;
}

ModuleLoad LoadProgramModule(const std::string& besideProgram, const std::string& buildTreePath) {
    const std::string candidates[2] = {
        std::filesystem::path(ProgramFolder() + besideProgram).lexically_normal().string(),
        buildTreePath};
    ModuleLoad failed;
    bool failedExists = false;
    for (const std::string& path : candidates) {
        if (path.empty()) continue;
        // Local symbols: the module's copies of shared code stay its own.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return {handle, path, {}};
        // dlerror clears its message once read, so it is called a single time and kept.
        const char* said = ::dlerror();
        std::string reason = said ? said : "cannot be loaded";
        // The loader's words begin with the path, which Path already holds.
        if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
        const bool exists = ::access(path.c_str(), F_OK) == 0;
        // A missing first file must not hide why a second one that exists failed to load.
        if (failed.Path.empty() || (exists && !failedExists)) {
            failed.Path = path;
            failed.Reason = reason;
            failedExists = exists;
        }
    }
    return failed;
}

void* ModuleEntry(const ModuleLoad& module, const char* name) {
    return module.Handle ? ::dlsym(module.Handle, name) : nullptr;
}

} // namespace visagist
