// Bitmap ⇄ QImage. A Bgra32 Bitmap has the byte order of QImage::Format_ARGB32 on a
// little-endian machine, so rows are copied as they are.
#pragma once

#include "imaging/Bitmap.h"

#include <QColor>
#include <QImage>

namespace visagist {

// The colour channels only, every pixel opaque: what the preview shows in its normal view.
QImage ToOpaqueImage(const Bitmap& bitmap);
// Straight alpha kept (Format_ARGB32).
QImage ToArgbImage(const Bitmap& bitmap);
// A Bgra32 Bitmap from any QImage.
Bitmap FromImage(const QImage& image);

inline RgbColor ToRgbColor(const QColor& color) {
    return MakeRgb(std::uint8_t(color.red()), std::uint8_t(color.green()),
                   std::uint8_t(color.blue()));
}
inline QColor ToQColor(RgbColor color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

} // namespace visagist
