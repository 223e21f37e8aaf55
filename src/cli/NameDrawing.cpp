#include "cli/NameDrawing.h"

#include "text/NameDrawingModule.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace visagist::cli {

struct NameDrawing::Module {
    VisagistNamesDraw draw = nullptr;
    VisagistNamesClose close = nullptr;
    VisagistNameDrawing* names = nullptr;
};

namespace {

// The module's path: VISAGIST_NAMES_MODULE is relative to the program's folder, in the build
// tree as where it is installed.
std::string ModulePath() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, std::size_t(n)) : std::string();
    folder.erase(folder.find_last_of('/') + 1);
    return folder + VISAGIST_NAMES_MODULE;
}

} // namespace

NameDrawing::~NameDrawing() {
    if (module_) {
        // The module stays mapped: Qt's threads and handlers may outlive the application object.
        module_->close(module_->names);
        delete module_;
    }
}

bool NameDrawing::Open(const std::string& iniPath, std::string& error) {
    const std::string path = ModulePath();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = "cannot load the name drawing module " + path +
                (reason ? ": " + std::string(reason) : "");
        return false;
    }
    const auto open = reinterpret_cast<VisagistNamesOpen>(::dlsym(handle, NamesOpenSymbol));
    const auto draw = reinterpret_cast<VisagistNamesDraw>(::dlsym(handle, NamesDrawSymbol));
    const auto close = reinterpret_cast<VisagistNamesClose>(::dlsym(handle, NamesCloseSymbol));
    if (!open || !draw || !close) {
        error = path + ": not the name drawing module of this program";
        return false;
    }
    VisagistNameDrawing* names = open(iniPath.c_str());
    if (!names) {
        error = "the fonts for the names cannot be started";
        return false;
    }
    module_ = new Module{draw, close, names};
    return true;
}

void NameDrawing::Draw(Bitmap& halfBody, const std::string& name) {
    if (!module_ || halfBody.Empty()) return;
    if (halfBody.Format() != PixelFormat::Bgra32) halfBody.ConvertPixelFormat(PixelFormat::Bgra32);
    module_->draw(module_->names, halfBody.Bits(), halfBody.Width(), halfBody.Height(),
                  std::ptrdiff_t(halfBody.Stride()), name.c_str());
}

} // namespace visagist::cli
