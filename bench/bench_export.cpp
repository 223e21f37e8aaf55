// `visagist-cli export` of every listed entry, all four types at their visible size, beside a
// plain Pillow script that reads the same textures from the container and saves them alike
// (bench/export_peer.py), as PNG and as BMP, in one run, alternating which goes first.
// Ours runs twice: on all cores, and with --jobs 1 to tell the threads' share from the
// single-thread share (decoding, encoder, writing). Before every timed step the disk is synced,
// so that no step pays for the write-back of the one before; ours flushes every file it writes
// (temporary name, fsync, rename), the peer does not.
// Prints medians, the ratios of the alternating pairs beside their goals, the output sizes, our
// peak memory, the build measured and the machine's load.
//
// usage: bench_export CLI PEER_SCRIPT GAMEDIR [--runs N]
#include "BenchProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Die;

struct Folder {
    std::uint64_t files = 0, bytes = 0;
};

Folder Measure(const std::string& folder) {
    Folder measured;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++measured.files;
        measured.bytes += entry.file_size();
    }
    return measured;
}

// An empty output folder, and the disk quiet.
void Prepare(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

struct Side {
    const char* name;
    std::vector<double> seconds;
    Folder output;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--runs") == 0)) {
        std::fprintf(stderr, "usage: bench_export CLI PEER_SCRIPT GAMEDIR [--runs N]\n");
        return 2;
    }
    const std::string cli = argv[1], peer = argv[2];
    std::string gameDir = argv[3];
    if (gameDir.back() != '/') gameDir += '/';
    const int runs = argc == 6 ? std::max(1, std::atoi(argv[5])) : 3;
    const std::string scratch = gameDir + "export-bench/";
    const std::string home = scratch + "home", rows = scratch + "rows.tsv",
                      errors = scratch + "stderr.txt", out = scratch + "out";
    fs::create_directories(home);
    // The rows (entries and owner names) for the peer, from our list; the container meets the
    // page cache here for both sides alike.
    if (!bench::RunProcess({cli, "--home", home, "list", gameDir}, {rows, errors}).Ok())
        Die("visagist-cli list failed, see " + errors);

    long peakKiB = 0;
    bool met = true;
    for (const char* kind : {"png", "bmp"}) {
        Side pillow{"Pillow script", {}, {}}, all{"ours, all cores", {}, {}},
            one{"ours, one worker (--jobs 1)", {}, {}};
        auto time = [&](Side& side, const std::vector<std::string>& command) {
            Prepare(out);
            const bench::ProcessEnd end = bench::RunProcess(command, {"/dev/null", errors});
            if (!end.Ok()) Die(std::string(side.name) + " failed, see " + errors);
            if (side.name[0] == 'o') peakKiB = std::max(peakKiB, end.PeakKiB);
            side.seconds.push_back(end.Seconds);
            side.output = Measure(out);
        };
        const std::vector<std::string> peerCommand = {"/usr/bin/python3", peer, gameDir, out, rows,
                                                      "--kind",           kind};
        const std::vector<std::string> ours = {cli,     "--home", home,     "export",
                                               gameDir, out,      "--kind", kind};
        std::vector<std::string> oursOne = ours;
        oursOne.insert(oursOne.end(), {"--jobs", "1"});
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                time(pillow, peerCommand);
                time(all, ours);
                time(one, oursOne);
            } else {
                time(one, oursOne);
                time(all, ours);
                time(pillow, peerCommand);
            }
        }
        if (all.output.files != pillow.output.files || one.output.files != pillow.output.files)
            Die("the sides wrote different numbers of files");

        std::printf("%s: %llu files, %d alternating runs each\n", kind,
                    static_cast<unsigned long long>(pillow.output.files), runs);
        const bool png = std::strcmp(kind, "png") == 0;
        const double goal = png ? 0.25 : 0.5;
        bench::Pairs allPairs, onePairs;
        for (std::size_t i = 0; i < pillow.seconds.size(); ++i) {
            allPairs.Add(all.seconds[i], pillow.seconds[i]);
            onePairs.Add(one.seconds[i], pillow.seconds[i]);
        }
        bench::PrintPairs(all.name, pillow.name, allPairs, "s", goal);
        // One worker: the single-thread share (reading, encoder, writing).
        bench::PrintPairs(one.name, pillow.name, onePairs, "s");
        for (const Side* side : {&pillow, &all})
            std::printf("  %-30s %.1f MiB written\n", side->name, side->output.bytes / 1048576.0);
        const double ratio = bench::Median(allPairs.Ratios());
        met = met && ratio <= goal;
        if (png) {
            const double size = double(all.output.bytes) / double(pillow.output.bytes);
            std::printf("  size ours / Pillow script: %.3f (goal <= 0.95)\n", size);
            met = met && size <= 0.95;
        }
    }
    std::printf("export peak memory: %.1f MiB (goal <= 64 MiB)\n", peakKiB / 1024.0);
    bench::PrintBuildAndLoad();
    fs::remove_all(scratch);
    return met && peakKiB <= 64 * 1024 ? 0 : 1;
}
