/*
 * Cuts the portrait images out of the composite of the maker's layers and builds the names and the
 * folder they are saved under. The composite is never made whole: a frame's rectangle is clipped
 * to it, only that part is composed, and the part is resampled with its offset corrected. The
 * half-body image comes first because the medium head is resampled from it, while the micro and
 * small heads share one composed head part. The naming functions work on strings alone; only the
 * folder choice looks at the disk.
 */
#include "maker/PortraitOutput.h"

#include "common/FileUtil.h"
#include "imaging/ImageFiles.h"
#include "imaging/PixelOps.h"
#include "maker/Compose.h"

#include <filesystem>

namespace visagist::maker {
namespace {

// CropScale(CompositeLayers(background, foreground, mask), source, destW × destH, Bgra32),
// composing only the part of the composite the source rectangle covers.
Bitmap CropScaleComposite(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                          const Rect& source, int destW, int destH) {
    const Bitmap part = ComposeRegion(background, foreground, mask, source);
    if (part.Empty()) {
        // Wholly beyond the composite: every pixel is the outside value, transparent white.
        Bitmap outside(destW, destH, PixelFormat::Bgra32);
        outside.FillRect(0, 0, destW, destH, MakeRgb(255, 255, 255));
        return outside;
    }
    // The part starts at the clipped corner, so the crop origin is counted from there. With a
    // composite beginning at x = 0, a source at x = -10 has covered.x = 0 and the crop starts at
    // -10, ten outside columns first; a source at x = 50 starts at 0.
    const Rect covered = source.Intersected(ComposedBounds(background, foreground));
    return CropScale(part, source.x - covered.x, source.y - covered.y, source.width, source.height,
                     destW, destH, PixelFormat::Bgra32);
}

// Only the last suffix goes and the folder stays: "out/face.v2.png" gives "out/face.v2".
std::string WithoutExtension(const std::string& path) {
    return std::filesystem::path(path).replace_extension().string();
}

} // namespace

Rect HalfBodySource(const MakerFrames& frames) {
    return frames.HalfBody();
}

Rect SmallHeadSource(const MakerFrames& frames) {
    const Rect head = frames.Head();
    return {head.x + SmallHeadOffset(head.width), head.y, SmallHeadWidth(head.width), head.height};
}

Rect MicroHeadSource(const MakerFrames& frames) {
    return frames.Head();
}

Bitmap GenerateHalfBody(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                        const MakerFrames& frames) {
    return CropScaleComposite(background, foreground, mask, HalfBodySource(frames), HalfBodyWidth,
                              HalfBodyHeight);
}

PortraitImages GeneratePortraits(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                                 const MakerFrames& frames) {
    PortraitImages images;
    images.halfBody = GenerateHalfBody(background, foreground, mask, frames);
    // The half-body image is the half-body rectangle of the composite pixel for pixel, so the
    // medium head is resampled from it.
    constexpr VisibleSize medium = VisibleSizeOf(PortraitType::MediumHead);
    images.mediumHead = CropScale(images.halfBody, 0, 0, HalfBodyWidth, HalfBodyHeight,
                                  medium.Width, medium.Height, PixelFormat::Bgra32);
    const Rect head = MicroHeadSource(frames);
    // One composition serves both head images, because the small-head rectangle lies within the
    // head frame.
    const Bitmap headPart = ComposeRegion(background, foreground, mask, head);
    const Rect covered = head.Intersected(ComposedBounds(background, foreground));
    // Offsets are taken from the covered corner of the whole head frame, not of the source passed
    // in. With the head at x = 100 and the small head at x = 120, the small head's crop starts at
    // 20. A source must stay inside the head frame, since nothing beyond it was composed.
    auto fromHead = [&](const Rect& source, PortraitType type) {
        const VisibleSize dest = VisibleSizeOf(type);
        // A head frame wholly beyond the composite leaves no part to cut from; CropScaleComposite
        // then supplies the plain outside image at the right size.
        if (headPart.Empty())
            return CropScaleComposite(background, foreground, mask, source, dest.Width,
                                      dest.Height);
        return CropScale(headPart, source.x - covered.x, source.y - covered.y, source.width,
                         source.height, dest.Width, dest.Height, PixelFormat::Bgra32);
    };
    images.microHead = fromHead(head, PortraitType::MicroHead);
    images.smallHead = fromHead(SmallHeadSource(frames), PortraitType::SmallHead);
    return images;
}

std::string ExtensionForFilter(int filterIndex) {
    // Filters count from 1, so filter 1 reads element 0. The range test comes before the cast,
    // which would turn a negative index into a huge one.
    if (filterIndex < 1 || filterIndex > int(ImageKindExtensions.size())) return {};
    return ImageKindExtensions[std::size_t(filterIndex - 1)];
}

std::string ProposedSaveName(bool fromGame, const std::optional<EntryLabel>& selectedRow,
                             int fromGameEntry, const std::string& sourceName) {
    if (fromGame) {
        if (selectedRow) return std::to_string(selectedRow->entry) + "_" + selectedRow->ownerName;
        return std::to_string(fromGameEntry);
    }
    return std::filesystem::path(sourceName).stem().string();
}

std::array<std::string, 4> AllTypesFileNames(const std::string& chosenPath,
                                             const std::string& extension) {
    const std::string base = WithoutExtension(chosenPath);
    // The order is part of the contract, as callers tell the files apart by position.
    // "out/face.bmp" with ".PNG" gives "out/face_3.PNG" first and "out/face_1.PNG" last.
    return {base + "_3" + extension, base + "_4" + extension, base + "_2" + extension,
            base + "_1" + extension};
}

std::string HalfBodyFileName(const std::string& chosenPath, const std::string& extension) {
    return WithoutExtension(chosenPath) + extension;
}

std::string SaveDialogFolder(const std::string& outputDirSetting, const std::string& programDir) {
    const std::string configured = ToNativeSeparators(outputDirSetting);
    if (!configured.empty() && DirectoryExists(configured))
        return ResolveCaseInsensitive(configured);
    // Plain joining, hence the separator programDir must end with: "/opt/app" would give
    // "/opt/appfaces".
    const std::string faces = programDir + "faces";
    if (DirectoryExists(faces)) return ResolveCaseInsensitive(faces);
    return programDir;
}

} // namespace visagist::maker
