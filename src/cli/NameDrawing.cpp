#include "cli/NameDrawing.h"

#include "common/ProgramModule.h"

// A build without the windows has no name drawing module: --names is refused before Open.
#ifdef VISAGIST_NAMES_MODULE
#include "text/NameDrawingModule.h"

namespace visagist::cli {

struct NameDrawing::Module {
    VisagistNamesDraw draw = nullptr;
    VisagistNamesClose close = nullptr;
    VisagistNameDrawing* names = nullptr;
};

NameDrawing::~NameDrawing() {
    if (module_) {
        // The module stays mapped: Qt's threads and handlers may outlive the application object.
        module_->close(module_->names);
        delete module_;
    }
}

bool NameDrawing::Open(const std::string& iniPath, std::string& error) {
    // VISAGIST_NAMES_MODULE is relative to the program's folder, in the build tree as where it
    // is installed.
    const ModuleLoad module = LoadProgramModule(VISAGIST_NAMES_MODULE);
    if (!module.Ok()) {
        error = "cannot load the name drawing module " + module.Path + ": " + module.Reason;
        return false;
    }
    const auto open = reinterpret_cast<VisagistNamesOpen>(ModuleEntry(module, NamesOpenSymbol));
    const auto draw = reinterpret_cast<VisagistNamesDraw>(ModuleEntry(module, NamesDrawSymbol));
    const auto close = reinterpret_cast<VisagistNamesClose>(ModuleEntry(module, NamesCloseSymbol));
    if (!open || !draw || !close) {
        error = module.Path + ": not the name drawing module of this program";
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

#else

namespace visagist::cli {

struct NameDrawing::Module {};

NameDrawing::~NameDrawing() {
    delete module_;
}

bool NameDrawing::Open(const std::string&, std::string& error) {
    error = "this build has no name drawing (it was built without Qt)";
    return false;
}

void NameDrawing::Draw(Bitmap&, const std::string&) {}

} // namespace visagist::cli

#endif
