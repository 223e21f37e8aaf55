/*
 * Draws a name with a one-pixel outline, centred near the bottom of a half-body image. Settings
 * become a NameStyle, the style becomes a bold font sized in pixels, and the WriteText that takes
 * raw rows does the painting for the Bitmap overloads and PrepareNameFont. The position comes from
 * the visible half-body size, not from the width and height of the buffer. Font substitutions are
 * process-wide and installed once. Qt needs its QGuiApplication to exist before fonts are used
 * here.
 */
#include "text/NameOverlay.h"

#include "common/PortraitTypes.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace visagist {

namespace {

// System colours 0 to 30 as red, green, blue.
constexpr std::array<std::uint32_t, 31> SystemColors{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

constexpr int VisibleWidth = VisibleSizeOf(PortraitType::HalfBody).Width;
// Despite the name, this is the row the text's top is measured up from, by the font's pixel size;
// the baseline given to Qt is that top plus the ascent.
constexpr int NameBaseLine = VisibleSizeOf(PortraitType::HalfBody).Height - 30;

} // namespace

RgbColor SystemColorRgb(int index) {
    // An index outside 0 to 30 gives 0, which a valid black entry may give too, so the result does
    // not reveal a bad index.
    if (index < 0 || index >= int(SystemColors.size())) return 0;
    const std::uint32_t rgb = SystemColors[std::size_t(index)];
    return MakeRgb(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

RgbColor ResolveStoredColor(std::int32_t stored) {
    const auto bits = std::uint32_t(stored);
    // A top byte of FF marks a system colour whose index is the low byte: 0xFF000005 takes entry
    // 5, white. With any other top byte, the lower 24 bits are the colour itself.
    if ((bits & 0xFF000000u) == 0xFF000000u) return SystemColorRgb(int(bits & 0xFF));
    return bits & 0x00FFFFFFu;
}

int FontPixelHeight(int points) {
    // points × 96 / 72, rounded half away from zero.
    const long long scaled = 96LL * points;
    // Division truncates toward zero, so half the divisor is added with the sign of the value: 11
    // points give (1056 + 36) / 72 = 15, and -11 give -15.
    return int(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
}

void InstallFontSubstitutions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The order is the preference: each list starts with the matching style and keeps the other as
    // a fallback.
    const QStringList serif{"Noto Serif CJK SC", "Noto Sans CJK SC"};
    const QStringList sans{"Noto Sans CJK SC", "Noto Serif CJK SC"};
    for (const char* name : {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "楷体"})
        QFont::insertSubstitutions(QString::fromUtf8(name), serif);
    for (const char* name : {"微软雅黑", "Microsoft YaHei", "黑体", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), sans);
}

NameStyle ReadNameStyle(const std::string& iniPath) {
    NameStyle style;
    style.FontName = QString::fromStdString(ReadSetting(iniPath, settings::NameFont));
    style.FontSize = ReadSetting(iniPath, settings::NameFontSize);
    style.Main = ResolveStoredColor(ReadSetting(iniPath, settings::NameColor));
    const std::int32_t outline = ReadSetting(iniPath, settings::NameOutlineColor);
    // This code is a marker for an automatic outline, so it is tested before being resolved as a
    // colour, and Main must already be set. A Main of red 200, green 50, blue 10 gives an outline
    // of red 245, green 205, blue 55.
    if (outline == SystemColorCode(SysColorBtnFace)) {
        // The complement with red and blue exchanged, as the program has always drawn it.
        style.Outline =
            MakeRgb(255 - BlueOf(style.Main), 255 - GreenOf(style.Main), 255 - RedOf(style.Main));
    } else {
        style.Outline = ResolveStoredColor(outline);
    }
    return style;
}

QFont NameFont(const NameStyle& style) {
    InstallFontSubstitutions();
    QFont font(style.FontName);
    // A size of 0 or less (or an absurd one) would give no usable font at all.
    font.setPixelSize(std::clamp(FontPixelHeight(style.FontSize), 1, 512));
    font.setBold(true);
    return font;
}

int NameLeft(int textWidth) {
    // Text wider than the image gets a negative left edge and overhangs both sides: 40 pixels too
    // wide starts at -20.
    return (VisibleWidth - textWidth) / 2;
}

int NameTop(const NameStyle& style) {
    // WriteText works out the same top for itself, so the two must change together.
    return NameBaseLine - std::abs(NameFont(style).pixelSize());
}

void WriteText(std::uint8_t* bgra, int width, int height, std::ptrdiff_t stride,
               const QString& text, const NameStyle& style) {
    if (!bgra || width <= 0 || height <= 0) return;
    // Painting through Format_RGB32 writes opaque pixels where the text lands and leaves the
    // alpha of every other pixel as it was.
    QImage canvas(bgra, width, height, qsizetype(stride), QImage::Format_RGB32);
    const QFont font = NameFont(style);
    const QFontMetrics metrics(font);
    const int x = NameLeft(metrics.horizontalAdvance(text));
    const int y = NameBaseLine - font.pixelSize();
    const int baseline = y + metrics.ascent();

    // The canvas wraps the caller's rows without copying, so each stroke lands directly in bgra.
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(QColor(RedOf(style.Outline), GreenOf(style.Outline), BlueOf(style.Outline)));
    painter.drawText(x + 1, baseline, text);
    painter.drawText(x - 1, baseline, text);
    painter.drawText(x, baseline - 1, text);
    painter.drawText(x, baseline + 1, text);
    // The main colour goes last, over the middle of the four shifted copies, leaving only their
    // edges visible as the outline.
    painter.setPen(QColor(RedOf(style.Main), GreenOf(style.Main), BlueOf(style.Main)));
    painter.drawText(x, baseline, text);
}

void WriteText(Bitmap& halfBody, const QString& text, const NameStyle& style) {
    if (halfBody.Empty()) return;
    // Converts the caller's bitmap in place, before its bits and stride are read, since the
    // painting expects four bytes a pixel.
    if (halfBody.Format() != PixelFormat::Bgra32) halfBody.ConvertPixelFormat(PixelFormat::Bgra32);
    WriteText(halfBody.Bits(), halfBody.Width(), halfBody.Height(),
              std::ptrdiff_t(halfBody.Stride()), text, style);
}

void WriteText(Bitmap& halfBody, const QString& text, const std::string& iniPath) {
    WriteText(halfBody, text, ReadNameStyle(iniPath));
}

void PrepareNameFont(const std::string& iniPath) {
    Bitmap scratch(VisibleWidth, VisibleSizeOf(PortraitType::HalfBody).Height);
    // The drawing is thrown away; it makes Qt load the font ahead of the first real name.
    WriteText(scratch, QStringLiteral("曹操"), ReadNameStyle(iniPath));
}

} // namespace visagist
