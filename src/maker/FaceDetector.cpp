#include "maker/FaceDetector.h"

#include "maker/FaceDetectionModule.h"

#include <algorithm>
#include <mutex>

namespace visagist::maker {
namespace {

// Grey (ITU-R BT.601 weights) averaged over factor × factor blocks, rows width bytes apart; the
// right and bottom remainders that fill no whole block are left out.
std::vector<std::uint8_t> GreyDownscaled(const Bitmap& picture, int factor, int width, int height) {
    std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height));
    const int bpp = picture.BytesPerPixel();
    std::vector<std::uint32_t> sums(std::size_t(width), 0);
    const std::uint32_t divisor = std::uint32_t(factor) * std::uint32_t(factor) * 256;
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = y * factor; row < (y + 1) * factor; ++row) {
            const std::uint8_t* in = picture.Row(row);
            for (int x = 0; x < width; ++x) {
                std::uint32_t sum = 0;
                for (int i = 0; i < factor; ++i, in += bpp)
                    sum += 29u * in[0] + 150u * in[1] + 77u * in[2]; // blue, green, red
                sums[std::size_t(x)] += sum;
            }
        }
        std::uint8_t* out = grey.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = std::uint8_t((sums[std::size_t(x)] + divisor / 2) / divisor);
    }
    return grey;
}

// The module and the cascade it read, loaded by the first search and kept for the run: parsing
// the cascade costs more than a search.
struct Detector {
    ModuleLoad module;
    FaceFailure failure = FaceFailure::None;
    VisagistFacesFind find = nullptr;
    VisagistFaceDetector* cascade = nullptr;
};

Detector LoadDetector() {
    Detector detector;
    detector.module = LoadProgramModule(VISAGIST_FACES_MODULE, VISAGIST_FACES_MODULE_BUILD);
    const auto open =
        reinterpret_cast<VisagistFacesOpen>(ModuleEntry(detector.module, FacesOpenSymbol));
    detector.find =
        reinterpret_cast<VisagistFacesFind>(ModuleEntry(detector.module, FacesFindSymbol));
    if (!detector.module.Ok() || !open || !detector.find) {
        if (detector.module.Ok()) detector.module.Reason = "not the face detection module";
        detector.failure = FaceFailure::ModuleMissing;
        return detector;
    }
    detector.cascade = open(FaceCascadePath());
    if (!detector.cascade) detector.failure = FaceFailure::DetectorMissing;
    return detector;
}

Detector& LoadedDetector() {
    static Detector detector = LoadDetector();
    return detector;
}

} // namespace

const char* FaceCascadePath() {
    return VISAGIST_FACE_CASCADE;
}

const ModuleLoad& FaceModule() {
    return LoadedDetector().module;
}

FaceSearch DetectFaces(const Bitmap& picture) {
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    const Detector& detector = LoadedDetector();
    FaceSearch search;
    if (detector.failure != FaceFailure::None) {
        search.failure = detector.failure;
        return search;
    }
    const int longer = std::max(picture.Width(), picture.Height());
    // A whole number of pixels to a block, the copy's longer side between 2/3 and 4/3 of
    // FaceSearchEdge.
    const int factor = std::max(1, (longer + FaceSearchEdge / 2) / FaceSearchEdge);
    // Faces of at least 30 pixels in the copy.
    constexpr int smallestFace = 30;
    const int width = picture.Width() / factor, height = picture.Height() / factor;
    if (width < smallestFace || height < smallestFace) return search;
    std::vector<std::uint8_t> grey = GreyDownscaled(picture, factor, width, height);
    const auto found = [](void* context, int x, int y, int w, int h) {
        const auto [faces, scale] = *static_cast<std::pair<std::vector<Rect>*, int>*>(context);
        faces->push_back({x * scale, y * scale, w * scale, h * scale});
    };
    std::pair<std::vector<Rect>*, int> into{&search.faces, factor};
    detector.find(detector.cascade, grey.data(), width, height, width, smallestFace, found, &into);
    std::stable_sort(search.faces.begin(), search.faces.end(), [](const Rect& a, const Rect& b) {
        const long long areaA = (long long)a.width * a.height;
        const long long areaB = (long long)b.width * b.height;
        if (areaA != areaB) return areaA > areaB;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return search;
}

} // namespace visagist::maker
