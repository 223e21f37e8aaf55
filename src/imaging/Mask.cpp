// The half-body mask: the built-in soft rounded-rectangle ramp or a mask picture
// file, and its multiplication into a grey picture.
#include "common/PortraitTypes.h"
#include "imaging/ImageFiles.h"
#include "imaging/PixelOps.h"

#include <algorithm>
#include <filesystem>

namespace visagist {

namespace {

// A mask covers the visible part of the half-body texture.
constexpr int MaskWidth = VisibleSizeOf(PortraitType::HalfBody).Width;
constexpr int MaskHeight = VisibleSizeOf(PortraitType::HalfBody).Height;
constexpr int RampSteps = 40;
constexpr int CornerEllipse = 15;

// Columns left uncovered at each end of a row that lies `rowFromEdge` rows inside the nearer
// top or bottom edge. The corner ellipse (width ew, height eh) fills the ew × eh box in the
// corner; a pixel is covered when its centre lies inside or on the ellipse. In doubled
// coordinates from the ellipse's centre, pixel k of the corner box has its centre at
// X = 2k + 1 − ew and row m at Y = 2m + 1 − eh, and it is covered when
// X²·eh² + Y²·ew² ≤ ew²·eh². Integer arithmetic only; the shape is symmetric in both axes.
// For the 15 × 15 ellipse the first rows lose 5, 3, 2, 1, 1, 0, 0 columns.
int CornerInset(int rowFromEdge, int ew, int eh) {
    const std::int64_t rowOffset = 2 * std::int64_t(rowFromEdge) + 1 - eh;
    if (rowOffset >= 0) return 0;
    const std::int64_t a2 = std::int64_t(ew) * ew, b2 = std::int64_t(eh) * eh;
    int inset = 0;
    for (; inset < ew; ++inset) {
        const std::int64_t colOffset = 2 * std::int64_t(inset) + 1 - ew;
        if (colOffset >= 0 || colOffset * colOffset * b2 + rowOffset * rowOffset * a2 <= a2 * b2)
            break;
    }
    return inset;
}

// Round half to even of i / 2.
int HalfRoundedEven(int i) {
    const int half = i / 2;
    if (i % 2 == 0) return half;
    return half % 2 == 0 ? half : half + 1;
}

} // namespace

void FillRoundRect(Bitmap& image, int left, int top, int right, int bottom, int ellipseW,
                   int ellipseH, RgbColor color) {
    if (right <= left || bottom <= top) return;
    const int ew = std::clamp(ellipseW, 0, right - left);
    const int eh = std::clamp(ellipseH, 0, bottom - top);
    const int rowBegin = std::max(top, 0), rowEnd = std::min(bottom, image.Height());
    for (int y = rowBegin; y < rowEnd; ++y) {
        const int rowFromEdge = std::min(y - top, bottom - 1 - y);
        const int inset = (ew > 1 && eh > 1) ? CornerInset(rowFromEdge, ew, eh) : 0;
        image.FillRect(left + inset, y, (right - inset) - (left + inset), 1, color);
    }
}

void MakeDefaultMask(Bitmap& target, const std::string& maskPath, const PictureOptions& options) {
    std::error_code error;
    if (!maskPath.empty() && std::filesystem::is_regular_file(maskPath, error)) {
        // An unreadable file gives an empty picture, which SetSize turns all white.
        target = LoadImageFile(maskPath, ReadFormat::AsStored, options).Picture;
        target.SetSize(MaskWidth, MaskHeight);
        return;
    }
    target = Bitmap(MaskWidth, MaskHeight, PixelFormat::Bgra32);
    target.FillRect(0, 0, MaskWidth, MaskHeight, MakeRgb(0, 0, 0));
    for (int i = 0; i < RampSteps; ++i) {
        // i·255/39 rounded: 39 is odd, so no quotient ends in exactly .5.
        const auto grey = std::uint8_t((i * 255 + 19) / 39);
        const int inset = HalfRoundedEven(i);
        FillRoundRect(target, inset, inset, MaskWidth - inset, MaskHeight - i, CornerEllipse,
                      CornerEllipse, MakeRgb(grey, grey, grey));
    }
}

void ApplyMask(Bitmap& target, const std::string& maskPath, const PictureOptions& options) {
    Bitmap mask;
    MakeDefaultMask(mask, maskPath, options);
    mask.SetSize(target.Width(), target.Height());
    mask.ConvertPixelFormat(PixelFormat::Bgra32);
    target.ConvertPixelFormat(PixelFormat::Bgra32);
    for (int y = 0; y < target.Height(); ++y) {
        const std::uint8_t* factor = mask.Row(y);
        std::uint8_t* p = target.Row(y);
        for (int x = 0; x < target.Width(); ++x, p += 4, factor += 4) {
            // target·mask / 255 rounded: no ties, since 255 is odd.
            const auto value = std::uint8_t((unsigned(p[0]) * factor[0] + 127) / 255);
            p[0] = p[1] = p[2] = value;
        }
    }
}

} // namespace visagist
