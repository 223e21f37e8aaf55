// The owner's name drawing as a module the command-line tool loads on first use: the tool starts
// without Qt, its fonts and ICU, and loads them only when a command draws names. Plain C entry
// points, so that the tool needs this header and nothing else of this layer.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VisagistNameDrawing;

// Starts the fonts (an offscreen QGuiApplication; the process may hold only one) and reads the
// name style from the settings file at iniPath; null when the fonts cannot be started.
using VisagistNamesOpen = VisagistNameDrawing* (*)(const char* iniPath);
// Draws the UTF-8 text on 32-bit BGRA rows (stride bytes apart), as WriteText does.
using VisagistNamesDraw = void (*)(VisagistNameDrawing* names, std::uint8_t* bgra, int width,
                                   int height, std::ptrdiff_t stride, const char* text);
using VisagistNamesClose = void (*)(VisagistNameDrawing* names);
}

namespace visagist {

// The module's file name, and the names of its entry points.
constexpr const char* NameDrawingModuleFile = "visagist-names.so";
constexpr const char* NamesOpenSymbol = "visagist_names_open";
constexpr const char* NamesDrawSymbol = "visagist_names_draw";
constexpr const char* NamesCloseSymbol = "visagist_names_close";

} // namespace visagist
