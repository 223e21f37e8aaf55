#include "maker/FaceDetector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <mutex>

namespace visagist::maker {
namespace {

// Grey (ITU-R BT.601 weights) averaged over factor × factor blocks; the right and bottom
// remainders that fill no whole block are left out.
cv::Mat GreyDownscaled(const Bitmap& picture, int factor) {
    const int width = picture.Width() / factor;
    const int height = picture.Height() / factor;
    cv::Mat grey(height, width, CV_8UC1);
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
        std::uint8_t* out = grey.ptr<std::uint8_t>(y);
        for (int x = 0; x < width; ++x)
            out[x] = std::uint8_t((sums[std::size_t(x)] + divisor / 2) / divisor);
    }
    return grey;
}

} // namespace

const char* FaceCascadePath() {
    return VISAGIST_FACE_CASCADE;
}

FaceSearch DetectFaces(const Bitmap& picture) {
    // Read once per run: parsing the cascade costs more than a search.
    static std::mutex lock;
    static cv::CascadeClassifier cascade(FaceCascadePath());
    FaceSearch search;
    const std::lock_guard<std::mutex> hold(lock);
    if (cascade.empty()) {
        search.failure = FaceFailure::DetectorMissing;
        return search;
    }
    const int longer = std::max(picture.Width(), picture.Height());
    // A whole number of pixels to a block, the copy's longer side between 2/3 and 4/3 of
    // FaceSearchEdge.
    const int factor = std::max(1, (longer + FaceSearchEdge / 2) / FaceSearchEdge);
    // Faces of at least 30 pixels in the copy, 1.15 from one search size to the next, 4
    // overlapping hits to count: no false face on Debian's sample photos, at about half the cost
    // of the cascade's finest settings (1.1, from 24 pixels).
    constexpr int smallestFace = 30;
    if (picture.Width() / factor < smallestFace || picture.Height() / factor < smallestFace)
        return search;
    cv::Mat grey = GreyDownscaled(picture, factor);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(grey, found, 1.15, 4, 0, cv::Size(smallestFace, smallestFace));
    for (const cv::Rect& face : found)
        search.faces.push_back(
            {face.x * factor, face.y * factor, face.width * factor, face.height * factor});
    std::stable_sort(search.faces.begin(), search.faces.end(), [](const Rect& a, const Rect& b) {
        const long long areaA = (long long)a.width * a.height;
        const long long areaB = (long long)b.width * b.height;
        if (areaA != areaB) return areaA > areaB;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return search;
}

} // namespace visagist::maker
