/*
 * Paints an invented portrait for an entry number into the BGRA texture of a slot. DesignFigure
 * turns a seed and an entry into colours and sizes in a half-body frame, and PaintPortrait draws
 * that figure through the crop that ViewOf picks, so one entry shows the same face in its
 * different slots. Each shown row is built in a buffer from back to front: gradient, shapes, then
 * the number where it applies. The row is then copied out with alpha from EdgeRamp. No state
 * survives a call, so equal arguments give equal pixels.
 */
#include "PortraitPainter.h"

#include "support/ContainerWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace visagist::sample {
namespace {

// Unsigned arithmetic wraps, and each step can be undone, so two different inputs never give the
// same result. The addition comes first because zero would otherwise pass through unchanged.
std::uint32_t Mix(std::uint32_t value) {
    value += 0x9E3779B9u;
    value = (value ^ (value >> 16)) * 0x85EBCA6Bu;
    value = (value ^ (value >> 13)) * 0xC2B2AE35u;
    return value ^ (value >> 16);
}

// Hue is in degrees and must not be negative; saturation and value run from 0 to 1. For (90, 0.5,
// 0.8) chroma is 0.4, sector 1.5 and second 0.2, so case 1 applies; adding the base of 0.4 gives
// the bytes 153, 204, 102.
Rgb FromHsv(double hue, double saturation, double value) {
    const double chroma = value * saturation;
    const double sector = std::fmod(hue / 60.0, 6.0);
    const double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
    case 0:
        r = chroma, g = second;
        break;
    case 1:
        r = second, g = chroma;
        break;
    case 2:
        g = chroma, b = second;
        break;
    case 3:
        g = second, b = chroma;
        break;
    case 4:
        r = second, b = chroma;
        break;
    default:
        r = chroma, b = second;
        break;
    }
    const double base = value - chroma;
    auto level = [base](double channel) {
        return static_cast<std::uint8_t>(std::lround(255 * (channel + base)));
    };
    return {level(r), level(g), level(b)};
}

// Needs t from 0 to 1, or a channel could leave the byte range. The difference is taken as int, so
// falling channels work too: 200 to 100 at 0.25 gives 175.
Rgb Mixed(Rgb from, Rgb to, double t) {
    auto channel = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

// A shape of the figure in half-body coordinates; `maxY` cuts it off below that line.
struct Shape {
    bool box;
    double cx, cy, rx, ry;
    Rgb colour;
    double maxY = std::numeric_limits<double>::infinity();
};

// The part of the half-body frame that a slot shows, in half-body pixels.
struct View {
    double left, top, scale; // scale = frame pixels per slot pixel
};

// Crops are multiples of the head's radius, so large and small heads fill the same share of a
// slot; the default keeps the whole frame. Only the height sets the scale, and the width follows
// around the head's centre. With headY 205, radius 100 and slot 0, the frame is 260 high from 75
// down; a 100 by 130 slot then has scale 2 and left edge 180 - 100 = 80.
View ViewOf(const Figure& figure, int slot, int width, int height) {
    const double ry = figure.headRadiusY;
    double frameHeight = 512, frameTop = 0;
    switch (slot) {
    case 0:
        frameHeight = ry * 2.6, frameTop = figure.headY - ry * 1.3;
        break;
    case 1:
        frameHeight = ry * 2.3, frameTop = figure.headY - ry * 1.2;
        break;
    case 3:
        frameHeight = ry * 2.9, frameTop = figure.headY - ry * 1.4;
        break;
    default:
        break;
    }
    const double scale = frameHeight / height;
    return {figure.headX - scale * width / 2, frameTop, scale};
}

// 5 × 7 digits, one byte per row, the leftmost pixel in bit 4.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigits{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

// Draws the row `y` of the number, whose top-left corner is (left, top), scaled by `scale`.
void DrawNumberRow(std::vector<Rgb>& row, const std::string& digits, int left, int top, int scale,
                   int y, Rgb colour) {
    const int fontRow = (y - top) / scale;
    // The test on y is needed as well, because division truncates towards zero and rows just above
    // the number would also give font row 0.
    if (y < top || fontRow >= 7) return;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        const std::uint8_t bits = kDigits[digits[index] - '0'][fontRow];
        // Six font columns per digit leave one blank between neighbours: at scale 6 the digits
        // start 36 pixels apart.
        const int digitLeft = left + static_cast<int>(index) * 6 * scale;
        for (int column = 0; column < 5; ++column)
            if (bits & (0x10 >> column))
                for (int x = digitLeft + column * scale;
                     x < digitLeft + (column + 1) * scale && x < static_cast<int>(row.size()); ++x)
                    if (x >= 0) row[x] = colour;
    }
}

// Fills the span of the shape on this row, blending the two edge pixels by their coverage.
void DrawShapeRow(std::vector<Rgb>& row, const Shape& shape, const View& view, double worldY) {
    if (worldY > shape.maxY) return;
    const double dy = (worldY - shape.cy) / shape.ry;
    // Also keeps the square root below real, and drops rows that only touch the tip of an ellipse.
    if (dy <= -1 || dy >= 1) return;
    const double halfWidth = shape.box ? shape.rx : shape.rx * std::sqrt(1 - dy * dy);
    const double from = (shape.cx - halfWidth - view.left) / view.scale;
    const double to = (shape.cx + halfWidth - view.left) / view.scale;
    const int width = static_cast<int>(row.size());
    // Clamping keeps a shape that overhangs the slot inside the row; one wholly outside gives last
    // < first and draws nothing.
    const int first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(width - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int x = first; x <= last; ++x) {
        // For a span from 2.25 to 5.5, pixel 2 is covered by 0.75, pixels 3 and 4 fully, and pixel
        // 5 by 0.5. A span inside a single pixel gets its own width as coverage.
        const double coverage = std::min<double>(x + 1, to) - std::max<double>(x, from);
        row[x] =
            coverage >= 1 ? shape.colour : Mixed(row[x], shape.colour, std::max(0.0, coverage));
    }
}

std::vector<std::uint8_t> EdgeRamp(int length) {
    // The fade takes a twentieth of the length at each end, measured from pixel centres. A length
    // of 200 has a band of 10: pixel 0 gets 13, pixel 9 gets 242 and pixel 10 gets 255. The
    // minimum of 1.5 keeps a soft outer pixel on short sides.
    const double band = std::max(1.5, length / 20.0);
    std::vector<std::uint8_t> ramp(length);
    for (int i = 0; i < length; ++i) {
        const double distance = std::min(i + 0.5, length - i - 0.5);
        ramp[i] = static_cast<std::uint8_t>(std::lround(255 * std::min(1.0, distance / band)));
    }
    return ramp;
}

} // namespace

Figure DesignFigure(std::uint32_t seed, int entry) {
    // One hash supplies the varied traits, each read from a different starting bit, so changing a
    // shift or a modulus changes the faces drawn for existing seeds.
    const std::uint32_t bits = Mix(Mix(seed) ^ static_cast<std::uint32_t>(entry));
    static constexpr std::array<Rgb, 5> kSkins{
        {{241, 204, 170}, {224, 178, 140}, {198, 148, 108}, {160, 112, 80}, {250, 220, 196}}};
    static constexpr std::array<Rgb, 6> kHair{{{30, 24, 20},
                                               {70, 44, 28},
                                               {120, 80, 40},
                                               {190, 160, 110},
                                               {130, 130, 136},
                                               {20, 30, 60}}};
    // The golden angle keeps neighbouring entries far apart in hue.
    const double hue = std::fmod(entry * 137.508 + (seed % 360), 360.0);
    const double saturation = 0.40 + (bits & 0xF) / 60.0;
    Figure figure{};
    figure.backgroundTop = FromHsv(hue, saturation, 0.90);
    figure.backgroundBottom = FromHsv(hue, saturation, 0.55);
    figure.skin = kSkins[(bits >> 4) % kSkins.size()];
    figure.hair = kHair[(bits >> 8) % kHair.size()];
    // Turned 150 to 209 degrees from the background's hue, so the clothes stand out against it.
    figure.clothes = FromHsv(std::fmod(hue + 150 + (bits >> 12) % 60, 360.0), 0.65, 0.55);
    figure.eyes = {25, 20, 20};
    figure.mouth = {150, 50, 50};
    // The head's centre is the same for every figure; only the sizes around it vary, with radii of
    // 64 to 79 across and 86 to 99 down.
    figure.headX = 180;
    figure.headY = 205;
    figure.headRadiusX = 64 + (bits >> 16) % 16;
    figure.headRadiusY = 86 + (bits >> 20) % 14;
    figure.hairVolume = 1.0 + ((bits >> 24) % 4) * 0.06;
    figure.torsoRadiusX = 150 + (bits >> 26) % 30;
    return figure;
}

// The caller provides edge * edge * 4 bytes, and the whole square is written, padding included.
// The shown width must not exceed the edge, since each shown row is written to its full width.
void PaintPortrait(const Figure& figure, int entry, int slot, std::uint8_t* pixels) {
    const fixtures::SlotShape& shape = fixtures::kStandardSlots.at(slot);
    const int edge = shape.edge, width = shape.shownWidth, height = shape.shownHeight;
    const View view = ViewOf(figure, slot, width, height);

    const double hx = figure.headX, hy = figure.headY;
    const double rx = figure.headRadiusX, ry = figure.headRadiusY;
    const double torsoTop = hy + ry + 35;
    const double volume = figure.hairVolume;
    // Later shapes cover earlier ones, so the order matters: neck, torso, back hair, face, fringe,
    // eyes, mouth. The neck box runs from the head's centre to 20 below the top of the torso,
    // which hides both its ends and leaves no gap. The fringe stops above the eyes.
    const std::array<Shape, 8> shapes{{
        {true, hx, (hy + torsoTop) / 2 + 10, rx * 0.38, (torsoTop - hy) / 2 + 10, figure.skin},
        {false, hx, torsoTop + 200, figure.torsoRadiusX, 200, figure.clothes},
        {false, hx, hy - ry * 0.15, rx * 1.08 * volume, ry * 0.95 * volume, figure.hair,
         hy + ry * 0.3},
        {false, hx, hy, rx, ry, figure.skin},
        {false, hx, hy - ry * 0.35, rx * 1.0, ry * 0.72 * volume, figure.hair, hy - ry * 0.45},
        {false, hx - rx * 0.38, hy - ry * 0.05, rx * 0.11, ry * 0.07, figure.eyes},
        {false, hx + rx * 0.38, hy - ry * 0.05, rx * 0.11, ry * 0.07, figure.eyes},
        {false, hx, hy + ry * 0.5, rx * 0.25, ry * 0.05, figure.mouth},
    }};

    // The entry number at the bottom left of the half-body, white over a dark shadow.
    const std::string number = std::to_string(entry);
    constexpr int kDigitScale = 6;
    // Leaves 22 pixels under the seven font rows: a height of 300 puts the top at 236 and the last
    // row at 277.
    const int numberLeft = 22, numberTop = height - 22 - 7 * kDigitScale;
    const int shadow = kDigitScale / 2;

    const std::vector<std::uint8_t> columnAlpha = EdgeRamp(width), rowAlpha = EdgeRamp(height);
    std::vector<Rgb> row(width);
    const std::size_t stride = 4 * static_cast<std::size_t>(edge);
    for (int y = 0; y < edge; ++y) {
        std::uint8_t* out = pixels + stride * y;
        // Rows below the shown height are cleared here, before rowAlpha, which has only `height`
        // entries, is read.
        if (y >= height) {
            std::fill(out, out + stride, 0);
            continue;
        }
        // Samples the row at its centre, hence the half pixel.
        const double worldY = view.top + (y + 0.5) * view.scale;
        std::fill(row.begin(), row.end(),
                  Mixed(figure.backgroundTop, figure.backgroundBottom,
                        std::clamp(worldY / 512, 0.0, 1.0)));
        for (const Shape& part : shapes)
            DrawShapeRow(row, part, view, worldY);
        // The shadow goes first, three pixels right and down, so that the white digits cover it
        // where they overlap.
        if (slot == 2) {
            DrawNumberRow(row, number, numberLeft + shadow, numberTop + shadow, kDigitScale, y,
                          {20, 20, 24});
            DrawNumberRow(row, number, numberLeft, numberTop, kDigitScale, y, {255, 255, 255});
        }
        for (int x = 0; x < width; ++x) {
            out[4 * x] = row[x].b;
            out[4 * x + 1] = row[x].g;
            out[4 * x + 2] = row[x].r;
            // The smaller ramp wins, so a corner is no fainter than the fainter of its two edges.
            // The colours are stored without being multiplied by alpha.
            out[4 * x + 3] = std::min(columnAlpha[x], rowAlpha[y]);
        }
        std::fill(out + 4 * width, out + stride, 0);
    }
}

} // namespace visagist::sample
