// Times the picture readers and writers on the inputs that bench/codecs_peer.py makes and times
// with Pillow: a 512 × 512 RGBA PNG (decoded, and encoded again as PNG and as JPEG at quality
// 85), the same picture as a run-length TGA, and a 4000 × 3000 JPEG (decoded, and encoded as
// PNG), the decode also as one decode in a fresh process (memory fresh from the kernel, as
// Pillow's is) and as 20 single decodes one after another in a fresh process, for the slowest
// against the median. The PNG encodes report the size written as the counter "bytes".
//
//   bench_codecs --inputs=DIR [Google Benchmark flags]
#include "imaging/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace visagist;

std::string g_inputs;

std::string Input(const char* name) {
    return g_inputs + "/" + name;
}

// The decoded 512 × 512 picture, read once, for the encoders.
const Bitmap& Portrait() {
    static const Bitmap picture = LoadPngFile(Input("rgba512.png")).Picture;
    return picture;
}

template <typename Work> void Run(benchmark::State& state, Work work) {
    for (auto _ : state) {
        if (!work()) {
            state.SkipWithError("the codec failed; are the inputs there?");
            break;
        }
    }
}

void DecodePng512(benchmark::State& state) {
    const std::string path = Input("rgba512.png");
    Run(state, [&] {
        const Bitmap picture = LoadPngFile(path).Picture;
        benchmark::DoNotOptimize(picture.Bits());
        return !picture.Empty();
    });
}

void EncodePngOf(benchmark::State& state, const Bitmap& picture) {
    std::vector<std::uint8_t> out;
    Run(state, [&] {
        const bool ok = EncodePng(picture, out);
        benchmark::DoNotOptimize(out.data());
        return ok;
    });
    state.counters["bytes"] = double(out.size());
}

void EncodePng512(benchmark::State& state) {
    EncodePngOf(state, Portrait());
}

void EncodePng4000x3000(benchmark::State& state) {
    static const Bitmap photo = LoadJpegFile(Input("photo4000x3000.jpg")).Picture;
    EncodePngOf(state, photo);
}

void EncodeJpeg512Q85(benchmark::State& state) {
    std::vector<std::uint8_t> out;
    Run(state, [&] {
        const bool ok = EncodeJpeg(Portrait(), 85, false, out);
        benchmark::DoNotOptimize(out.data());
        return ok;
    });
}

void DecodeTgaRle512(benchmark::State& state) {
    const std::string path = Input("rgba512_rle.tga");
    Run(state, [&] {
        const Bitmap picture = LoadTgaFile(path).Picture;
        benchmark::DoNotOptimize(picture.Bits());
        return !picture.Empty();
    });
}

void DecodeJpeg4000x3000(benchmark::State& state) {
    const std::string path = Input("photo4000x3000.jpg");
    Run(state, [&] {
        const Bitmap picture = LoadJpegFile(path).Picture;
        benchmark::DoNotOptimize(picture.Bits());
        return !picture.Empty();
    });
}

} // namespace

BENCHMARK(DecodePng512)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePng512)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeJpeg512Q85)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeTgaRle512)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);
// One decode in this process: its memory comes fresh from the kernel.
BENCHMARK(DecodeJpeg4000x3000)
    ->Name("DecodeJpeg4000x3000Fresh")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);
// Each of the 20 decodes timed alone, for the slowest against the median.
BENCHMARK(DecodeJpeg4000x3000)
    ->Name("DecodeJpeg4000x3000Tail")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20);

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--inputs=", 9) == 0)
            g_inputs = argv[i] + 9;
        else
            rest.push_back(argv[i]);
    }
    if (g_inputs.empty()) {
        std::fprintf(stderr, "usage: %s --inputs=DIR [benchmark flags]\n", argv[0]);
        return 2;
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
