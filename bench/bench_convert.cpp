// `visagist-cli convert` of a 4000 × 3000 JPEG photo to PNG beside ImageMagick's `convert` and
// `vips copy` doing the same, whole processes, alternating which goes first; prints the medians,
// the ratios of the pairs against their goals, the files' sizes, the build measured and the load.
//
// usage: bench_convert --cli VISAGIST_CLI --magick CONVERT --vips VIPS --photo JPEG --scratch DIR
//                      [--runs N]
#include "BenchProcess.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    bench::Arguments args;
    if (!args.Read(argc, argv, {"--cli", "--magick", "--vips", "--photo", "--scratch", "--runs"},
                   {"--cli", "--magick", "--vips", "--photo", "--scratch"},
                   "usage: bench_convert --cli PATH --magick PATH --vips PATH --photo JPEG "
                   "--scratch DIR [--runs N]"))
        return 2;
    const std::string photo = args.Text("--photo"), scratch = args.Text("--scratch");
    const int runs = args.Number("--runs", 7);
    const std::string ours = scratch + "/ours.png", magick = scratch + "/magick.png",
                      vips = scratch + "/vips.png";
    const std::vector<std::string> oursCommand{args.Text("--cli"), "convert", photo, ours};
    const std::vector<std::string> magickCommand{args.Text("--magick"), photo, magick};
    const std::vector<std::string> vipsCommand{args.Text("--vips"), "copy", photo, vips};

    const bench::Redirect quiet{"/dev/null", "/dev/null"};
    auto run = [&](const std::vector<std::string>& command) {
        const bench::ProcessEnd end = bench::RunProcess(command, quiet);
        if (!end.Ok()) bench::Die(command[0] + " failed with status " + std::to_string(end.Status));
        return end.Seconds;
    };
    // One run of each first, not counted: the photo and the programs in the page cache.
    for (const auto* command : {&oursCommand, &magickCommand, &vipsCommand})
        run(*command);
    bench::Pairs againstMagick, againstVips;
    for (int round = 0; round < runs; ++round) {
        double a, b, c;
        if (round % 2 == 0) {
            a = run(oursCommand);
            b = run(magickCommand);
            c = run(vipsCommand);
        } else {
            c = run(vipsCommand);
            b = run(magickCommand);
            a = run(oursCommand);
        }
        againstMagick.Add(a, b);
        againstVips.Add(a, c);
    }
    std::printf("convert %s to PNG, whole processes, %d alternating rounds\n", photo.c_str(), runs);
    bench::PrintPairs("visagist-cli convert", "ImageMagick convert", againstMagick, "s", 0.3);
    bench::PrintPairs("visagist-cli convert", "vips copy", againstVips, "s", 1.0);
    const double oursSize = double(fs::file_size(ours)), magickSize = double(fs::file_size(magick));
    std::printf("  files: ours %.2f MB, ImageMagick %.2f MB, vips %.2f MB; ours / ImageMagick "
                "%.3f (goal <= 1)\n",
                oursSize / 1e6, magickSize / 1e6, double(fs::file_size(vips)) / 1e6,
                oursSize / magickSize);
    bench::PrintBuildAndLoad();
    return 0;
}
