// The filter text of the file dialogs for picture files.
#pragma once

#include <QString>

#include <cstddef>

namespace visagist {

// The open dialogs put "所有支持的图像|*.BMP;*.PNG;*.JPG;*.TGA" first; the save dialogs go
// without, so that the chosen entry i names kind i − 1.
enum class FilterUse { Open, Save };

// "description|patterns|description|patterns…" over the four picture kinds in table order
// (BMP, PNG, JPEG, TGA), each "位图文件 (*.BMP)|*.BMP".
QString BuildImageFilter(FilterUse use);

// The caption of picture kind 0 to 3 (BMP, PNG, JPEG, TGA) in the windows' language.
QString ImageKindCaption(std::size_t kind);

} // namespace visagist
