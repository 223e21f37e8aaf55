/*
 * Composes the filter text for picture files out of ImageKindExtensions and the translated
 * captions kept here. BuildImageFilter gathers patterns and entries in one pass and takes each
 * caption by the same index, so both tables must share one order.
 */
#include "ui/ImageFilter.h"

#include "imaging/ImageFiles.h"

#include <QCoreApplication>
#include <QStringList>

namespace visagist {

QString ImageKindCaption(std::size_t kind) {
    // The captions of ImageKindCaptions, in the same order.
    static const char* const captions[] = {
        QT_TRANSLATE_NOOP("visagist::ImageFilter", "位图文件"),
        QT_TRANSLATE_NOOP("visagist::ImageFilter", "PNG 文件"),
        QT_TRANSLATE_NOOP("visagist::ImageFilter", "JPEG 文件"),
        QT_TRANSLATE_NOOP("visagist::ImageFilter", "TGA 文件"),
    };
    // This catches a kind missing from the captions, not a wrong order.
    static_assert(std::size(captions) == ImageKindCaptions.size());
    // kind is used unchecked and must be below 4.
    return QCoreApplication::translate("visagist::ImageFilter", captions[kind]);
}

QString BuildImageFilter(FilterUse use) {
    QStringList patterns;
    QStringList entries;
    for (std::size_t i = 0; i < ImageKindExtensions.size(); ++i) {
        const QString pattern = QLatin1Char('*') + QString::fromLatin1(ImageKindExtensions[i]);
        patterns << pattern;
        // %2 occurs twice, and arg() fills in both places.
        entries << QStringLiteral("%1 (%2)|%2").arg(ImageKindCaption(i), pattern);
    }
    const QString kinds = entries.join(QLatin1Char('|'));
    if (use == FilterUse::Save) return kinds;
    return QCoreApplication::translate("visagist::ImageFilter", "所有支持的图像") +
           QLatin1Char('|') + patterns.join(QLatin1Char(';')) + QLatin1Char('|') + kinds;
}

} // namespace visagist
