// The owner's name written on a half-body picture: centred, bold, outlined, near the bottom of
// the 360 × 512 visible part. Used by the main window's preview, the batch export and the
// command-line tool. Needs a QGuiApplication (fonts), not widgets.
#pragma once

#include "imaging/Bitmap.h"

#include <QFont>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace visagist {

// Colours stored in the settings: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
constexpr std::int32_t SystemColorCode(int index) {
    return std::int32_t(0xFF000000u | std::uint32_t(index));
}
constexpr int SysColorBtnFace = 15;
constexpr int SysColorInfoBk = 24; // the tooltip background
// Our fixed desktop scheme (the classic light one), so every window and the command-line tool
// resolve system colours alike.
RgbColor SystemColorRgb(int index);
// A stored colour as red, green, blue: system colour codes are looked up, plain colours kept.
RgbColor ResolveStoredColor(std::int32_t stored);

// Points to pixels at 96 dots per inch, rounded like the desktop does it: 18 pt is 24 px.
int FontPixelHeight(int points);

// Maps the Windows font names the program's windows and settings use (宋体, 新宋体, 微软雅黑 …)
// to the installed CJK families. Idempotent.
void InstallFontSubstitutions();

struct NameStyle {
    QString FontName = QStringLiteral("宋体");
    int FontSize = 18;    // points
    RgbColor Main = 0;    // the name
    RgbColor Outline = 0; // its one-pixel outline
};
// The style from the settings fontname, fontsize, FontColor1 and FontColor2 (section "Option").
// FontColor2 at its default stands for the complement of the main colour with red and blue
// exchanged.
NameStyle ReadNameStyle(const std::string& iniPath);
QFont NameFont(const NameStyle& style);

// Left edge of a name of the given width: (360 − width) / 2, truncated toward zero.
int NameLeft(int textWidth);
// Top edge of the text: 482 − the font's pixel height (458 for 18 pt).
int NameTop(const NameStyle& style);

// Draws the text four times in the outline colour (x ± 1, y ± 1) and once in the main colour.
// The picture is made Bgra32; drawn pixels become opaque, all others keep their alpha.
void WriteText(Bitmap& halfBody, const QString& text, const NameStyle& style);
// The same on 32-bit BGRA rows held elsewhere (stride bytes apart).
void WriteText(std::uint8_t* bgra, int width, int height, std::ptrdiff_t stride,
               const QString& text, const NameStyle& style);
// The same with the style read from the settings at this call.
void WriteText(Bitmap& halfBody, const QString& text, const std::string& iniPath);

// Loads the name font of the settings' style by drawing a name where no one sees it: the first
// name drawn in a process otherwise pays for loading the font, which costs far more than the
// drawing (a window does this while it waits for the user).
void PrepareNameFont(const std::string& iniPath);

} // namespace visagist
