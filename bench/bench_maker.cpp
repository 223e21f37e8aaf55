// Times the maker on a photo-sized picture: a 4000 × 3000 Bgra32 picture (--size: another size)
// whose foreground, background and alpha layers all differ.
//   normal view   ComposeLayers of the three layers as the maker holds them (the alpha layer at
//                 one byte a pixel; both cores), the whole composite, and imaging's one-thread
//                 CompositeLayers for comparison; then what the window waits for: the normal
//                 view chosen and its 1600 × 1000 part in sight made; and with --scaling, both
//                 at 2000 × 1500, 4000 × 3000 and 8000 × 6000, per pixel;
//   generate      the four portrait images as the maker makes them (only the parts of the
//                 composite under the frames are composed), and the literal way: the whole
//                 composite, then four CropScale calls;
//   drag          moving a frame by the pointer: the area to repaint, and the time per move;
//   memory        the peak resident size of a maker session (open, paste background and alpha,
//                 normal view, generate), in MiB and in copies of the picture; --memory-photo:
//                 of a photo opened, shown and generated.
// bench/maker_peer.py runs it beside Pillow on the same layers (--dump-layers writes them).
//
//   bench_maker [--runs N] [--size WxH] [--dump-layers FOLDER] [--memory | --memory-photo |
//   --scaling]
#include "BenchProcess.h"
#include "imaging/PixelOps.h"
#include "maker/Compose.h"
#include "maker/PortraitMaker.h"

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
using namespace visagist::maker;

int kWidth = 4000, kHeight = 3000;

// Three different layers: smooth gradients with fine texture; the alpha a soft grey ramp.
Bitmap MakeLayer(int which, int width = kWidth, int height = kHeight) {
    Bitmap picture(width, height, PixelFormat::Bgra32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            if (which == 2) { // grey: all four bytes the opacity
                const std::uint8_t v =
                    std::uint8_t(std::min(255, std::abs(x - width / 2) / 6 + ((x ^ y) & 3)));
                p[0] = p[1] = p[2] = p[3] = v;
                continue;
            }
            p[0] = std::uint8_t((x * 255) / width + ((x ^ y) & 15) + which * 40);
            p[1] = std::uint8_t((y * 255) / height + ((x * y) & 7) + which * 90);
            p[2] = std::uint8_t(((x + y) * 255) / (width + height) + which * 17);
            p[3] = std::uint8_t(255 - which * 30);
        }
    }
    return picture;
}

template <typename Work> double MedianMilliseconds(int runs, Work work) {
    std::vector<double> times;
    work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool Dump(const Bitmap& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(picture.Bits()), std::streamsize(picture.ByteSize()));
    return bool(out);
}

MakerFrames BenchFrames() {
    MakerFrames frames(200);
    frames.MoveTo(FrameKind::HalfBody, {1800, 1200});
    frames.MoveTo(FrameKind::Head, {1880, 1260});
    return frames;
}

// The part of the picture area in sight in a maximized maker window.
constexpr Rect InSight{0, 0, 1600, 1000};

// A maker holding three different layers, in the normal view.
PortraitMaker ThreeLayers(int width, int height) {
    PortraitMaker maker;
    maker.OpenPicture(MakeLayer(0, width, height), "/photos/a.png", {0, 0});
    maker.ShowView(LayerView::Background);
    maker.Paste(MakeLayer(1, width, height), {});
    maker.ShowView(LayerView::Alpha);
    maker.Paste(MakeLayer(2, width, height), [] { return true; });
    maker.ShowView(LayerView::Normal);
    return maker;
}

struct ViewTimes {
    double whole = 0; // the whole composite of the maker's layers
    double shown = 0; // the normal view chosen and its part in sight made
};

ViewTimes TimeViews(PortraitMaker& maker, int runs, unsigned& checksum) {
    ViewTimes times;
    times.whole = MedianMilliseconds(runs, [&] {
        // The normal view whole, as WorkingView() makes it for a copy to the clipboard.
        const Bitmap view = maker.ViewRegion({0, 0, maker.ViewWidth(), maker.ViewHeight()});
        checksum += view.Bits()[view.ByteSize() / 2];
    });
    times.shown = MedianMilliseconds(runs, [&] {
        maker.ShowView(LayerView::Normal);
        const Bitmap part = maker.ViewRegion(InSight);
        checksum += part.Bits()[part.ByteSize() / 2];
    });
    return times;
}

// The normal view at three sizes, each four times the pixels of the one before.
int MeasureScaling(int runs) {
    unsigned checksum = 0;
    std::printf("normal view by size (%d runs each):\n", runs);
    for (const auto& [width, height] : {std::pair{2000, 1500}, {4000, 3000}, {8000, 6000}}) {
        PortraitMaker maker = ThreeLayers(width, height);
        const ViewTimes times = TimeViews(maker, runs, checksum);
        const double mega = double(width) * height / 1e6;
        std::printf("  %dx%d whole composite median_ms=%.3f (%.3f ms per megapixel)  "
                    "as shown median_ms=%.3f\n",
                    width, height, times.whole, times.whole / mega, times.shown);
    }
    std::printf("(checksum %u)\n", checksum);
    return 0;
}

// A maker session on its own, the peak without the benchmark's extra copies: a session whose
// foreground, background, kept copy and alpha layer all differ (open, paste background and alpha,
// normal view, generate), or with photoOnly a photo (opaque) opened, shown and generated.
int MeasureMemory(bool photoOnly) {
    const double before = bench::PeakMiB();
    bool generated = false;
    if (photoOnly) {
        PortraitMaker maker;
        maker.OpenPicture(MakeLayer(0), "/photos/a.png", {0, 0});
        generated = !maker.ViewRegion(InSight).Empty() && !maker.Generate().halfBody.Empty();
    } else {
        const PortraitMaker maker = ThreeLayers(kWidth, kHeight);
        generated = !maker.Generate().halfBody.Empty();
    }
    const double picture = double(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
    std::printf("memory %s peak_mib=%.1f picture_mib=%.1f copies=%.2f (process start %.1f)\n",
                photoOnly ? "photo opened" : "session", bench::PeakMiB(), picture,
                (bench::PeakMiB() - before) / picture, before);
    return generated ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 11;
    std::string dumpFolder;
    bool memory = false, photoOnly = false, scaling = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--dump-layers") && i + 1 < argc)
            dumpFolder = argv[++i];
        else if (!std::strcmp(argv[i], "--memory"))
            memory = true;
        else if (!std::strcmp(argv[i], "--memory-photo"))
            memory = photoOnly = true;
        else if (!std::strcmp(argv[i], "--scaling"))
            scaling = true;
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc &&
                 std::sscanf(argv[++i], "%dx%d", &kWidth, &kHeight) == 2 && kWidth >= 720 &&
                 kHeight >= 1024 && kWidth <= 16000 && kHeight <= 16000)
            continue;
        else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--size WxH] [--dump-layers FOLDER] [--memory | "
                         "--memory-photo | --scaling]\n",
                         argv[0]);
            return 2;
        }
    }
    bench::PrintBuildAndLoad();
    if (memory) return MeasureMemory(photoOnly);
    if (scaling) return MeasureScaling(runs);

    const Bitmap foreground = MakeLayer(0), background = MakeLayer(1), alpha = MakeLayer(2);
    if (!dumpFolder.empty()) {
        // Raw rows, top first, 4 bytes a pixel in the order blue, green, red, alpha.
        if (!Dump(foreground, dumpFolder + "/foreground.bgra") ||
            !Dump(background, dumpFolder + "/background.bgra") ||
            !Dump(alpha, dumpFolder + "/alpha.bgra")) {
            std::fprintf(stderr, "cannot write into %s\n", dumpFolder.c_str());
            return 1;
        }
    }
    const MakerFrames frames = BenchFrames();
    unsigned checksum = 0;

    ViewTimes view;
    {
        PortraitMaker maker = ThreeLayers(kWidth, kHeight);
        view = TimeViews(maker, runs, checksum);
    }
    const double composeOneThread = MedianMilliseconds(runs, [&] {
        const Bitmap view = visagist::CompositeLayers(background, foreground, alpha);
        checksum += view.Bits()[view.ByteSize() / 2];
    });
    const double generate = MedianMilliseconds(runs, [&] {
        const PortraitImages images = GeneratePortraits(background, foreground, alpha, frames);
        checksum += images.smallHead.Bits()[0];
    });
    const double generateWhole = MedianMilliseconds(runs, [&] {
        const Bitmap whole = ComposeLayers(background, foreground, alpha);
        auto cut = [&](const Rect& r, int w, int h) {
            return visagist::CropScale(whole, r.x, r.y, r.width, r.height, w, h,
                                       PixelFormat::Bgra32);
        };
        const Bitmap halfBody = cut(HalfBodySource(frames), 360, 512);
        const Bitmap medium = cut(HalfBodySource(frames), 90, 128);
        const Bitmap small = cut(SmallHeadSource(frames), 48, 60);
        const Bitmap micro = cut(MicroHeadSource(frames), 32, 32);
        checksum += halfBody.Bits()[0] + medium.Bits()[0] + small.Bits()[0] + micro.Bits()[0];
    });

    PortraitMaker maker;
    maker.OpenPicture(foreground, "/photos/a.png", {0, 0});
    maker.ShowView(LayerView::Background);
    maker.Paste(background, {});
    maker.ShowView(LayerView::Normal);
    const Bitmap* shown = &maker.WorkingView();
    maker.BeginDrag(FrameKind::HalfBody, {0, 0});
    std::int64_t repainted = 0;
    int step = 0;
    const double drag = MedianMilliseconds(runs, [&] {
        for (int i = 0; i < 1000; ++i, ++step) {
            // The pointer moves a few pixels per event, as a hand drags.
            const RepaintArea dirty = maker.DragTo({step % 400, (step * 3) % 300});
            repainted += std::int64_t(dirty.before.width) * dirty.before.height +
                         std::int64_t(dirty.after.width) * dirty.after.height;
        }
    });
    maker.EndDrag();
    const bool recomposed = &maker.WorkingView() != shown;

    std::printf("layers %dx%d Bgra32 x3, %d runs each (checksum %u)\n", kWidth, kHeight, runs,
                checksum);
    std::printf("normal view ComposeLayers median_ms=%.3f\n", view.whole);
    std::printf("normal view as shown (chosen, %dx%d in sight made) median_ms=%.3f\n",
                InSight.width, InSight.height, view.shown);
    std::printf("normal view CompositeLayers one thread median_ms=%.3f\n", composeOneThread);
    std::printf("generate four images median_ms=%.3f\n", generate);
    std::printf("generate whole composite + 4 CropScale median_ms=%.3f\n", generateWhole);
    std::printf("drag half-body frame per_move_us=%.3f repaint_pixels=%lld of %lld "
                "recomposed=%s\n",
                drag, (long long)(repainted / std::max(step, 1)), (long long)kWidth * kHeight,
                recomposed ? "yes" : "no");
    return 0;
}
