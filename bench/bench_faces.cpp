// Times the maker's face search and its whole "place the frames on the face" command on a photo
// the size of a camera's (the astronaut of Debian's python3-skimage, scaled to 3000 × 3000 and
// widened with white to 4000 × 3000) beside the same photo at its own 512 × 512, and takes the
// peak memory of each in a process of its own. The limits: a search within 150 ms on one core,
// the whole command within 400 ms, and at most one extra copy of the picture for the search.
//
//   bench_faces [--runs N] [--memory search|command]
#include "BenchProcess.h"
#include "imaging/ImageFiles.h"
#include "imaging/PixelOps.h"
#include "maker/FaceDetector.h"
#include "maker/PortraitMaker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using visagist::Bitmap;
using visagist::PixelFormat;
using namespace visagist::maker;

constexpr const char* kPhoto = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
constexpr int kWidth = 4000, kHeight = 3000;

Bitmap SmallPhoto() {
    visagist::PictureResult read = visagist::LoadImageFile(kPhoto, visagist::ReadFormat::Bgra32);
    if (!read.Ok()) {
        std::fprintf(stderr, "bench_faces: cannot read %s (install python3-skimage)\n", kPhoto);
        std::exit(1);
    }
    return std::move(read.Picture);
}

Bitmap LargePhoto(const Bitmap& small) {
    Bitmap large = visagist::CropScale(small, 0, 0, small.Width(), small.Height(), kHeight, kHeight,
                                       PixelFormat::Bgra32);
    large.SetSize(kWidth, kHeight);
    return large;
}

template <typename Work> double MedianMilliseconds(int runs, Work work) {
    std::vector<double> times;
    work(); // warm-up: the cascade is read once per run of the program
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::Clock::now();
        work();
        times.push_back(bench::Since(start) * 1000.0);
    }
    return bench::Median(times);
}

int MeasureMemory(const std::string& what) {
    const Bitmap large = LargePhoto(SmallPhoto());
    const double picture = double(large.ByteSize()) / (1024.0 * 1024.0);
    if (what == "search") {
        (void)DetectFaces(Bitmap(32, 32)); // the cascade read before the peak is taken
        const double before = bench::PeakMiB();
        const FaceSearch search = DetectFaces(large);
        std::printf("memory search   extra_mib=%.1f picture_mib=%.1f extra_copies=%.2f "
                    "(limit 1.00)\n",
                    bench::PeakMiB() - before, picture, (bench::PeakMiB() - before) / picture);
        return search.faces.empty() ? 1 : 0;
    }
    PortraitMaker maker;
    maker.OpenPicture(large, kPhoto, {0, 0});
    const double before = bench::PeakMiB();
    const FaceOutcome outcome = maker.PlaceOnFace();
    std::printf("memory command  extra_mib=%.1f picture_mib=%.1f extra_copies=%.2f "
                "(zoomed to %d x %d)\n",
                bench::PeakMiB() - before, picture, (bench::PeakMiB() - before) / picture,
                maker.WorkingView().Width(), maker.WorkingView().Height());
    return outcome.placed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::Arguments args;
    if (!args.Read(argc, argv, {"--runs", "--memory"}, {},
                   "usage: bench_faces [--runs N] [--memory search|command]"))
        return 2;
    const int runs = args.Number("--runs", 7);
    const std::string memory = args.Text("--memory");
    if (!memory.empty()) return MeasureMemory(memory);

    const Bitmap small = SmallPhoto();
    const Bitmap large = LargePhoto(small);
    std::size_t found = 0;
    const double smallSearch =
        MedianMilliseconds(runs, [&] { found = DetectFaces(small).faces.size(); });
    std::printf("search  512 x 512     %7.1f ms  faces=%zu\n", smallSearch, found);
    const double largeSearch =
        MedianMilliseconds(runs, [&] { found = DetectFaces(large).faces.size(); });
    std::printf("search  4000 x 3000   %7.1f ms  faces=%zu  ratio_to_small=%.2f  "
                "ratio_to_limit_150ms=%.2f\n",
                largeSearch, found, largeSearch / smallSearch, largeSearch / 150.0);
    PortraitMaker maker;
    maker.OpenPicture(large, kPhoto, {0, 0});
    const double command = MedianMilliseconds(runs, [&] {
        // Each run from the picture as opened: a fresh search, then the zoom.
        maker.Restore();
        (void)maker.PlaceOnFace(0);
    });
    std::printf(
        "command 4000 x 3000   %7.1f ms  (search, zoom, frames)  ratio_to_limit_400ms=%.2f\n",
        command, command / 400.0);
    return 0;
}
