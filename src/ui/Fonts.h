// The windows' fonts are sized in pixels, as the game's tools lay them out, not in points.
#pragma once

#include <QFont>
#include <QString>

namespace visagist {

// family: a Windows font name such as "新宋体"; the name overlay's substitutions map it to an
// installed family.
inline QFont PixelFont(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace visagist
