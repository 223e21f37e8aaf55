// The entry points of the face detection module (FaceDetectionModule.h).
#include "maker/FaceDetectionModule.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <memory>
#include <type_traits>
#include <vector>

struct VisagistFaceDetector {
    cv::CascadeClassifier cascade;
};

#define VISAGIST_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

VISAGIST_MODULE_ENTRY VisagistFaceDetector* visagist_faces_open(const char* cascadePath) {
    auto detector = std::make_unique<VisagistFaceDetector>();
    try {
        if (!cascadePath || !detector->cascade.load(cascadePath)) return nullptr;
    } catch (const cv::Exception&) {
        return nullptr; // a damaged cascade file
    }
    return detector.release();
}

VISAGIST_MODULE_ENTRY void visagist_faces_find(VisagistFaceDetector* detector, std::uint8_t* grey,
                                               int width, int height, std::ptrdiff_t stride,
                                               int smallest, VisagistFaceFound found,
                                               void* context) {
    if (!detector || !grey || !found) return;
    cv::Mat rows(height, width, CV_8UC1, grey, std::size_t(stride));
    cv::equalizeHist(rows, rows);
    // 1.15 from one search size to the next, 4 overlapping hits to count: no false face on
    // Debian's sample photos, at about half the cost of the cascade's finest settings (1.1).
    std::vector<cv::Rect> faces;
    detector->cascade.detectMultiScale(rows, faces, 1.15, 4, 0, cv::Size(smallest, smallest));
    for (const cv::Rect& face : faces)
        found(context, face.x, face.y, face.width, face.height);
}

VISAGIST_MODULE_ENTRY void visagist_faces_close(VisagistFaceDetector* detector) {
    delete detector;
}

// The module's entry points must match the types they are loaded as.
static_assert(std::is_same_v<decltype(&visagist_faces_open), VisagistFacesOpen>);
static_assert(std::is_same_v<decltype(&visagist_faces_find), VisagistFacesFind>);
static_assert(std::is_same_v<decltype(&visagist_faces_close), VisagistFacesClose>);
