/*
 * Copies pixels between Bitmap and QImage a row at a time. Both directions go through 32-bit
 * pixels, and a picture without alpha is first expanded to Bgra32 with every alpha byte at 255. An
 * empty Bitmap gives a null QImage, and a null QImage an empty Bitmap.
 */
#include "text/QtBitmap.h"

#include <cstring>

namespace visagist {

namespace {

// A Bgr24 picture has no alpha: it counts as opaque.
Bitmap OpaqueBgra32(const Bitmap& bgr) {
    // Works on a copy, so the caller's picture keeps its format.
    Bitmap copy = bgr;
    copy.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < copy.Height(); ++y)
        for (int x = 0; x < copy.Width(); ++x)
            copy.Row(y)[4 * x + 3] = 255;
    return copy;
}

QImage CopyRows(const Bitmap& bgra, QImage::Format format) {
    QImage image(bgra.Width(), bgra.Height(), format);
    // Goes row by row because each class finds its own row starts.
    for (int y = 0; y < bgra.Height(); ++y)
        std::memcpy(image.scanLine(y), bgra.Row(y), bgra.Stride());
    return image;
}

} // namespace

QImage ToOpaqueImage(const Bitmap& bitmap) {
    if (bitmap.Empty()) return {};
    QImage image = bitmap.Format() == PixelFormat::Bgra32
                       ? CopyRows(bitmap, QImage::Format_RGB32)
                       : CopyRows(OpaqueBgra32(bitmap), QImage::Format_RGB32);
    // Format_RGB32 expects 0xFF in the alpha byte.
    for (int y = 0; y < image.height(); ++y) {
        // Only the top byte changes: 0x80102030 becomes 0xFF102030.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return image;
}

QImage ToArgbImage(const Bitmap& bitmap) {
    if (bitmap.Empty()) return {};
    if (bitmap.Format() == PixelFormat::Bgra32) return CopyRows(bitmap, QImage::Format_ARGB32);
    return CopyRows(OpaqueBgra32(bitmap), QImage::Format_ARGB32);
}

Bitmap FromImage(const QImage& image) {
    if (image.isNull()) return {};
    // Converting first lets palette, premultiplied and other formats arrive as straight-alpha
    // 32-bit pixels.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(bitmap.Row(y), argb.constScanLine(y), bitmap.Stride());
    return bitmap;
}

} // namespace visagist
