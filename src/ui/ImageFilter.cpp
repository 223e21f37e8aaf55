#include "ui/ImageFilter.h"

#include "imaging/ImageFiles.h"

#include <QStringList>

namespace visagist {

QString BuildImageFilter(FilterUse use) {
    QStringList patterns;
    QStringList entries;
    for (std::size_t i = 0; i < ImageKindExtensions.size(); ++i) {
        const QString pattern = QLatin1Char('*') + QString::fromLatin1(ImageKindExtensions[i]);
        patterns << pattern;
        entries
            << QStringLiteral("%1 (%2)|%2").arg(QString::fromUtf8(ImageKindCaptions[i]), pattern);
    }
    const QString kinds = entries.join(QLatin1Char('|'));
    if (use == FilterUse::Save) return kinds;
    return QStringLiteral("所有支持的图像|") + patterns.join(QLatin1Char(';')) + QLatin1Char('|') +
           kinds;
}

} // namespace visagist
