// The owner's name on exported half-bodies, through the name drawing module loaded on first use
// (text/NameDrawingModule.h): the tool itself links no Qt.
#pragma once

#include "imaging/Bitmap.h"

#include <string>

namespace visagist::cli {

class NameDrawing {
public:
    NameDrawing() = default;
    NameDrawing(const NameDrawing&) = delete;
    NameDrawing& operator=(const NameDrawing&) = delete;
    ~NameDrawing();

    // Loads the module installed beside the program and starts its fonts with the name style of
    // the settings at iniPath. False with the reason in error when it cannot.
    bool Open(const std::string& iniPath, std::string& error);
    // Draws the name on the half-body (made 32-bit first); nothing before a successful Open.
    void Draw(Bitmap& halfBody, const std::string& name);

private:
    struct Module;
    Module* module_ = nullptr;
};

} // namespace visagist::cli
