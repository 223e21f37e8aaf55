// The entry points of the name drawing module (NameDrawingModule.h).
#include "text/NameDrawingModule.h"
#include "text/NameOverlay.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

#include <memory>
#include <type_traits>

using visagist::NameStyle;

struct VisagistNameDrawing {
    int argc = 1;
    char name[16] = "visagist-cli";
    char* argv[2] = {name, nullptr};
    QtMessageHandler previousHandler = nullptr;
    std::unique_ptr<QGuiApplication> fonts;
    NameStyle style;
};

namespace {

// Qt's own notes (no XDG_RUNTIME_DIR, a font substituted) are no output of the tool: only its
// errors reach the tool's standard error.
void KeepQtNotesQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

#define VISAGIST_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

VISAGIST_MODULE_ENTRY VisagistNameDrawing* visagist_names_open(const char* iniPath) {
    // No window is ever shown: the fonts need a GUI application object, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto names = std::make_unique<VisagistNameDrawing>();
    names->previousHandler = qInstallMessageHandler(KeepQtNotesQuiet);
    names->fonts = std::make_unique<QGuiApplication>(names->argc, names->argv);
    visagist::InstallFontSubstitutions();
    names->style = visagist::ReadNameStyle(iniPath);
    return names.release();
}

VISAGIST_MODULE_ENTRY void visagist_names_draw(VisagistNameDrawing* names, std::uint8_t* bgra,
                                               int width, int height, std::ptrdiff_t stride,
                                               const char* text) {
    if (!names || !text) return;
    visagist::WriteText(bgra, width, height, stride, QString::fromUtf8(text), names->style);
}

VISAGIST_MODULE_ENTRY void visagist_names_close(VisagistNameDrawing* names) {
    if (!names) return;
    const QtMessageHandler previous = names->previousHandler;
    delete names;
    qInstallMessageHandler(previous);
}

// The module's entry points must match the types the tool loads them as.
static_assert(std::is_same_v<decltype(&visagist_names_open), VisagistNamesOpen>);
static_assert(std::is_same_v<decltype(&visagist_names_draw), VisagistNamesDraw>);
static_assert(std::is_same_v<decltype(&visagist_names_close), VisagistNamesClose>);
