// The filter text of the file dialogs for picture files.
#pragma once

#include <QString>

namespace visagist {

// "description|patterns|description|patterns…" over the four picture kinds in table order
// (BMP, PNG, JPEG, TGA), each "位图文件 (*.BMP)|*.BMP". withAllEntry puts
// "所有支持的图像|*.BMP;*.PNG;*.JPG;*.TGA" first, as the open dialogs show it; the save dialogs
// go without, so that the chosen entry i names kind i − 1.
QString BuildImageFilter(bool withAllEntry);

} // namespace visagist
