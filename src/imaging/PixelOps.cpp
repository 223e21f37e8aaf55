#include "imaging/PixelOps.h"

#include "imaging/Resample.h"

#include <algorithm>

namespace visagist {

namespace {

constexpr std::uint8_t WhitePixel[4] = {255, 255, 255, 255};

bool ValidSize(int width, int height) {
    return width > 0 && height > 0 && width <= Bitmap::MaxEdge && height <= Bitmap::MaxEdge;
}

// The picture itself when it is Bgra32, otherwise a Bgra32 copy kept in `holder`.
const Bitmap& AsBgra32(const Bitmap& image, Bitmap& holder) {
    if (image.Format() == PixelFormat::Bgra32) return image;
    holder = image;
    holder.ConvertPixelFormat(PixelFormat::Bgra32);
    return holder;
}

} // namespace

std::uint8_t BlendChannel(std::uint8_t x, std::uint8_t y, std::uint8_t w) {
    const unsigned n = (255u - w) * x + unsigned(w) * y;
    return std::uint8_t((n + 127) / 255);
}

Bitmap& BlendOverColor(Bitmap& image, RgbColor color) {
    // A Bgr24 picture has no alpha to blend by: it is left as it is.
    if (image.Format() != PixelFormat::Bgra32) return image;
    const std::uint8_t blue = BlueOf(color), green = GreenOf(color), red = RedOf(color);
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += 4) {
            const std::uint8_t alpha = p[3];
            p[0] = BlendChannel(blue, p[0], alpha);
            p[1] = BlendChannel(green, p[1], alpha);
            p[2] = BlendChannel(red, p[2], alpha);
        }
    }
    return image;
}

// Reads the three layers in place of the copies the rule describes: beyond a layer's own
// pixels the background and foreground are white (SetSize's padding) and the mask is 0 (the
// padding inverted twice). Only the mask's blue byte is read.
Bitmap CompositeLayers(const Bitmap& background, const Bitmap& foreground, const Bitmap& mask) {
    const int width = std::max(background.Width(), foreground.Width());
    const int height = std::max(background.Height(), foreground.Height());
    Bitmap result(width, height, PixelFormat::Bgra32);
    const int backBpp = background.BytesPerPixel(), foreBpp = foreground.BytesPerPixel();
    const int maskBpp = mask.BytesPerPixel();
    for (int y = 0; y < result.Height(); ++y) {
        const std::uint8_t* backRow = y < background.Height() ? background.Row(y) : nullptr;
        const std::uint8_t* foreRow = y < foreground.Height() ? foreground.Row(y) : nullptr;
        const std::uint8_t* maskRow = y < mask.Height() ? mask.Row(y) : nullptr;
        const int backEnd = backRow ? background.Width() : 0;
        const int foreEnd = foreRow ? foreground.Width() : 0;
        const int maskEnd = maskRow ? std::min(mask.Width(), width) : 0;
        std::uint8_t* out = result.Row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* back =
                x < backEnd ? backRow + std::size_t(x) * backBpp : WhitePixel;
            const std::uint8_t* fore =
                x < foreEnd ? foreRow + std::size_t(x) * foreBpp : WhitePixel;
            const std::uint8_t m = x < maskEnd ? maskRow[std::size_t(x) * maskBpp] : 0;
            out[0] = BlendChannel(back[0], fore[0], m);
            out[1] = BlendChannel(back[1], fore[1], m);
            out[2] = BlendChannel(back[2], fore[2], m);
            out[3] = m;
        }
    }
    return result;
}

void MakeCheckerTile(Bitmap& target) {
    constexpr RgbColor lightGrey = MakeRgb(204, 204, 204);
    target = Bitmap(16, 16, target.Format());
    target.FillRect(0, 0, 16, 16, MakeRgb(255, 255, 255));
    target.FillRect(0, 0, 8, 8, lightGrey);
    target.FillRect(8, 8, 8, 8, lightGrey);
}

Bitmap MakeSolidImage(int width, int height, RgbColor color) {
    if (!ValidSize(width, height)) return Bitmap();
    Bitmap image(width, height, PixelFormat::Bgra32);
    image.FillRect(0, 0, width, height, color);
    return image;
}

// Pixels of the source rectangle outside the source picture count as transparent white:
// colour white (as SetSize pads) and alpha 0, so a frame dragged off the picture fades into
// transparency instead of smearing the picture's edge. Colour and alpha are resampled in one
// pass with one filter, channel by channel, which gives the same bytes as resampling the
// colour and the AlphaToGrey picture separately; colour is never weighted by alpha.
Bitmap CropScale(const Bitmap& source, int srcX, int srcY, int srcW, int srcH, int destW, int destH,
                 PixelFormat format) {
    if (source.Empty() || !ValidSize(srcW, srcH) || !ValidSize(destW, destH)) return Bitmap();
    Bitmap result(destW, destH, format);
    const int channels = format == PixelFormat::Bgra32 ? 4 : 3;
    resample::ResampleRect(result, 0, 0, destW, destH, channels, source, srcX, srcY, srcW, srcH,
                           {255, 255, 255, 0});
    return result;
}

void SetAlpha(Bitmap& image, std::uint8_t value) {
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += 4)
            p[3] = value;
    }
}

Bitmap GreyFromColor(const Bitmap& image) {
    Bitmap holder;
    const Bitmap& source = AsBgra32(image, holder);
    Bitmap grey(source.Width(), source.Height(), PixelFormat::Bgra32);
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* in = source.Row(y);
        std::uint8_t* out = grey.Row(y);
        for (int x = 0; x < source.Width(); ++x, in += 4, out += 4) {
            const auto level = std::uint8_t((11u * in[0] + 59u * in[1] + 30u * in[2]) / 100);
            out[0] = out[1] = out[2] = out[3] = level;
        }
    }
    return grey;
}

void InvertImage(Bitmap& image) {
    image.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* p = image.Row(y);
        for (std::size_t i = 0; i < image.Stride(); ++i)
            p[i] = std::uint8_t(255 - p[i]);
    }
}

Bitmap AlphaToGrey(const Bitmap& image) {
    Bitmap grey(image.Width(), image.Height(), PixelFormat::Bgra32);
    if (image.Format() != PixelFormat::Bgra32) return grey; // alpha reads as 0: black
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* in = image.Row(y);
        std::uint8_t* out = grey.Row(y);
        for (int x = 0; x < image.Width(); ++x, in += 4, out += 4)
            out[0] = out[1] = out[2] = out[3] = in[3];
    }
    return grey;
}

} // namespace visagist
