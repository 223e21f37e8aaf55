// Loading the program's modules: the place beside the program comes first, the build tree's
// second, and a failure names the file that is there to blame.
#include "common/ProgramModule.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <filesystem>

namespace visagist {
namespace {

// A library every program here has loaded, as a module that certainly loads.
std::string LoadableLibrary() {
    Dl_info info{};
    double (*cosine)(double) = std::cos;
    EXPECT_NE(::dladdr(reinterpret_cast<void*>(cosine), &info), 0);
    return std::filesystem::canonical(info.dli_fname).string();
}

// The path relative to the program's folder.
std::string BesideProgram(const std::string& path) {
    return std::filesystem::path(path).lexically_relative(ProgramFolder()).string();
}

TEST(ProgramModule, BesideTheProgramComesBeforeTheBuildTree) {
    testing::TempFolder folder;
    const std::string library = LoadableLibrary();
    const std::string notLibrary = folder / "not-a-library.so";
    testing::WriteText(notLibrary, "not a library");
    const std::string missing = folder / "missing.so";

    // besideProgram, buildTreePath → loaded, the path loaded or blamed
    struct Case {
        std::string beside, buildTree;
        bool loaded;
        std::string path;
    } cases[] = {
        {BesideProgram(library), notLibrary, true, library},
        {BesideProgram(missing), library, true, library},
        {BesideProgram(notLibrary), "", false, notLibrary},
        {BesideProgram(missing), notLibrary, false, notLibrary},
        {BesideProgram(notLibrary), missing, false, notLibrary},
        {BesideProgram(missing), folder / "also-missing.so", false, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beside + " | " + c.buildTree);
        const ModuleLoad module = LoadProgramModule(c.beside, c.buildTree);
        EXPECT_EQ(module.Ok(), c.loaded);
        EXPECT_EQ(module.Path, c.path);
        EXPECT_EQ(module.Reason.empty(), c.loaded) << module.Reason;
        EXPECT_EQ(module.Reason.find(c.path), std::string::npos) << "said twice: " << module.Reason;
        EXPECT_EQ(ModuleEntry(module, "cos") != nullptr, c.loaded);
    }
}

} // namespace
} // namespace visagist
