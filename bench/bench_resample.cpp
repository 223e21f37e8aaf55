// Times CropScale on the maker's largest case: a 4000 × 3000 Bgra32 picture resampled to the
// 360 × 512 half-body. Prints the median of repeated runs; bench/resample_peer.py runs it beside
// Pillow's BOX resize of the same picture (--dump-source writes the picture for it).
//
//   bench_resample [--runs N] [--dump-source PATH]
#include "BenchProcess.h"
#include "imaging/PixelOps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using visagist::Bitmap;
using visagist::PixelFormat;

constexpr int kSourceWidth = 4000, kSourceHeight = 3000;
constexpr int kDestWidth = 360, kDestHeight = 512;

// Smooth gradients with fine texture and a varying alpha, like a photograph with a cut-out.
Bitmap SyntheticPicture() {
    Bitmap picture(kSourceWidth, kSourceHeight, PixelFormat::Bgra32);
    for (int y = 0; y < kSourceHeight; ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < kSourceWidth; ++x, p += 4) {
            p[0] = std::uint8_t((x * 255) / kSourceWidth + ((x ^ y) & 15));
            p[1] = std::uint8_t((y * 255) / kSourceHeight + ((x * y) & 7));
            p[2] = std::uint8_t(((x + y) * 255) / (kSourceWidth + kSourceHeight));
            p[3] = std::uint8_t(std::min(255, std::abs(x - kSourceWidth / 2) / 4));
        }
    }
    return picture;
}

template <typename Work> double MedianMilliseconds(int runs, Work work) {
    std::vector<double> times;
    work(); // warm-up: page in the picture and the allocator
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bench::Arguments args;
    if (!args.Read(argc, argv, {"--runs", "--dump-source"}, {},
                   "usage: bench_resample [--runs N] [--dump-source PATH]"))
        return 2;
    const int runs = args.Number("--runs", 21);
    const std::string dumpPath = args.Text("--dump-source");

    const Bitmap picture = SyntheticPicture();
    if (!dumpPath.empty()) {
        // Raw rows, top first, 4 bytes a pixel in the order blue, green, red, alpha.
        std::ofstream out(dumpPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.Bits()),
                  std::streamsize(picture.ByteSize()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", dumpPath.c_str());
            return 1;
        }
    }

    unsigned checksum = 0;
    auto scale = [&](PixelFormat format) {
        const Bitmap result = visagist::CropScale(picture, 0, 0, kSourceWidth, kSourceHeight,
                                                  kDestWidth, kDestHeight, format);
        checksum += result.Bits()[result.ByteSize() / 2];
    };
    const double bgra = MedianMilliseconds(runs, [&] { scale(PixelFormat::Bgra32); });
    const double bgr = MedianMilliseconds(runs, [&] { scale(PixelFormat::Bgr24); });
    // The maker's other cases: a 360 × 512 frame to the medium head, a head frame enlarged.
    const double medium = MedianMilliseconds(runs, [&] {
        const Bitmap r =
            visagist::CropScale(picture, 1000, 500, 360, 512, 90, 128, PixelFormat::Bgra32);
        checksum += r.Bits()[0];
    });
    const double enlarge = MedianMilliseconds(runs, [&] {
        const Bitmap r =
            visagist::CropScale(picture, 1000, 500, 120, 150, 360, 512, PixelFormat::Bgra32);
        checksum += r.Bits()[0];
    });

    std::printf("source %dx%d Bgra32, %d runs each (checksum %u)\n", kSourceWidth, kSourceHeight,
                runs, checksum);
    std::printf("CropScale %dx%d->%dx%d Bgra32 median_ms=%.3f\n", kSourceWidth, kSourceHeight,
                kDestWidth, kDestHeight, bgra);
    std::printf("CropScale %dx%d->%dx%d Bgr24 median_ms=%.3f\n", kSourceWidth, kSourceHeight,
                kDestWidth, kDestHeight, bgr);
    std::printf("CropScale 360x512->90x128 Bgra32 median_ms=%.3f\n", medium);
    std::printf("CropScale 120x150->360x512 Bgra32 median_ms=%.3f\n", enlarge);
    return 0;
}
