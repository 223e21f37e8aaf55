#pragma once

// Procedural portraits for the demo game: a head-and-shoulders figure made of ellipses over a
// coloured background, different for every entry, drawn at each slot's own size so that the
// small, micro and medium heads are views of the half-body's head.

#include <cstdint>

namespace visagist::sample {

struct Rgb {
    std::uint8_t r, g, b;
};

struct Figure {
    Rgb backgroundTop, backgroundBottom, skin, hair, clothes, eyes, mouth;
    double headX, headY, headRadiusX, headRadiusY; // in half-body pixels (360 × 512 frame)
    double hairVolume, torsoRadiusX;
};

Figure DesignFigure(std::uint32_t seed, int entry);

// Paints slot `slot` (0 small, 1 micro, 2 half-body, 3 medium head) of the entry into the
// texture's pixels: edge × edge BGRA rows from the top, the visible area at the top-left with
// soft alpha edges, everything else transparent black. The half-body carries the entry number.
void PaintPortrait(const Figure& figure, int entry, int slot, std::uint8_t* pixels);

} // namespace visagist::sample
