// Picture files and the textures on disk for the editing tests: pictures are written with Qt's
// own image writers, textures are read back by the container's tables, independent of src/game.
#pragma once

#include "UiFixture.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace visagist::testing {

// A picture whose colours vary with x, y and a seed; every pixel has the given alpha.
inline QImage PatternPicture(int width, int height, int seed, std::uint8_t alpha) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((x + 3 * seed) % 256, (y + 5 * seed) % 256, 40 * seed, alpha));
    return image;
}

// Saves the picture (format from the extension) and returns its path.
inline std::string SavePicture(const std::string& folder, const std::string& name,
                               const QImage& image) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + name;
    if (!image.save(QString::fromStdString(path))) throw std::runtime_error("cannot write " + path);
    return path;
}

// Blue, green, red, alpha of a picture's pixel.
inline std::array<int, 4> ImagePixel(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return {qBlue(rgb), qGreen(rgb), qRed(rgb), qAlpha(rgb)};
}

// The entry's texture in a slot as the file holds it now: its item row gives the position
// relative to the set, the rows of pixels follow the 44-byte header.
inline Bitmap TextureOnDisk(const UiGame& game, int slot, int entry) {
    const Bytes file = ReadBytes(game.containerPath);
    const std::size_t itemRow = game.layout.itemRowOffsets[std::size_t(slot)][std::size_t(entry)];
    const std::size_t position =
        game.layout.blockOffsets[std::size_t(slot)] + fx::GetU32(file, itemRow);
    const std::uint32_t size = fx::GetU32(file, itemRow + 4);
    const int edge = fx::kStandardSlots[std::size_t(slot)].edge;
    if (size != fx::TextureSizeFor(edge) || position + size > file.size()) return {};
    Bitmap texture(edge, edge);
    std::memcpy(texture.Bits(), file.data() + position + 44, texture.ByteSize());
    return texture;
}

inline std::uint32_t ItemSizeOnDisk(const UiGame& game, int slot, int entry) {
    return fx::GetU32(ReadBytes(game.containerPath),
                      game.layout.itemRowOffsets[std::size_t(slot)][std::size_t(entry)] + 4);
}

// What the replace writes for a picture: its top-left part within the slot's visible size
// (the half-body: the whole texture), heads opaque when asked; opaque white elsewhere.
inline Bitmap ExpectedSlotTexture(int slot, const QImage& picture, bool opaqueHeads) {
    const auto& shape = fx::kStandardSlots[std::size_t(slot)];
    const int visibleWidth = slot == 2 ? shape.edge : shape.shownWidth;
    const int visibleHeight = slot == 2 ? shape.edge : shape.shownHeight;
    Bitmap texture(shape.edge, shape.edge);
    for (int y = 0; y < shape.edge; ++y)
        for (int x = 0; x < shape.edge; ++x) {
            std::array<int, 4> pixel{255, 255, 255, 255};
            if (x < visibleWidth && y < visibleHeight && x < picture.width() &&
                y < picture.height()) {
                pixel = ImagePixel(picture, x, y);
                if (opaqueHeads && slot != 2) pixel[3] = 255;
            }
            for (int channel = 0; channel < 4; ++channel)
                texture.Row(y)[4 * x + channel] = std::uint8_t(pixel[std::size_t(channel)]);
        }
    return texture;
}

// Places the picture on every type by double-clicks and writes it into the selected entry with
// the replace command.
inline void ReplaceAll(LoadedWindow& loaded, const QImage& picture) {
    const std::string path = SavePicture(loaded.faces, "new.png", picture);
    for (PortraitType type : PortraitTypes)
        loaded.Place(loaded->displayImage(type), path);
    Act(*loaded, "replaceAction")->trigger();
}

} // namespace visagist::testing
