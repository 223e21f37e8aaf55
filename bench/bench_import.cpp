// Batch import of a folder of pictures into a copy of a game's container: `visagist-cli import`
// beside a Pillow script that decodes the same files and writes the same pixels at the same
// offsets, each on its own fresh copy, run after run in one process, alternating which goes
// first. Prints both medians, the ratios of the pairs, the peak memory, whether the two
// containers came out byte-equal, the build measured and the machine's load.
//
// usage: bench_import --cli VISAGIST_CLI --game GAMEDIR --faces DIR --peer SCRIPT
//                     --scratch DIR [--runs N] [--kind png] [--jobs N]
#include "BenchProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool SameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) return false;
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    std::vector<char> ba(1 << 20), bb(1 << 20);
    bool same = fa && fb;
    while (same) {
        const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const std::size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

} // namespace

int main(int argc, char** argv) {
    bench::Arguments args;
    if (!args.Read(
            argc, argv,
            {"--cli", "--game", "--faces", "--peer", "--scratch", "--runs", "--kind", "--jobs"},
            {"--cli", "--game", "--faces", "--peer", "--scratch"},
            "usage: bench_import --cli PATH --game DIR --faces DIR --peer SCRIPT "
            "--scratch DIR [--runs N] [--kind png] [--jobs N]"))
        return 2;
    const std::string cli = args.Text("--cli"), game = args.Text("--game"),
                      faces = args.Text("--faces"), peer = args.Text("--peer"),
                      scratch = args.Text("--scratch"), kind = args.Text("--kind", "png"),
                      jobs = args.Text("--jobs");
    const int runs = args.Number("--runs", 3);
    const fs::path ours = fs::path(scratch) / "ours", theirs = fs::path(scratch) / "pillow";
    const fs::path home = fs::path(scratch) / "home";
    fs::create_directories(home);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(faces))
        files += entry.is_regular_file();

    bench::Pairs pairs;
    long peakKiB = 0, peerPeakKiB = 0;
    bool equal = true;
    for (int run = 0; run < runs; ++run) {
        bench::CopyGame(game, ours);
        bench::CopyDurably(fs::path(game) / "resfiles_01.bin", theirs / "resfiles_01.bin");

        std::vector<std::string> command =
            bench::ImportCommand(cli, home.string(), ours.string(), faces, kind);
        if (!jobs.empty()) command.insert(command.end(), {"--jobs", jobs});
        // Output to /dev/null, errors kept.
        const bench::Redirect quiet{"/dev/null", ""};
        const std::vector<std::string> peerCommand = {
            "/usr/bin/python3", peer, (theirs / "resfiles_01.bin").string(), faces, kind};
        // Alternate which goes first, so that neither always follows the other's writes.
        bench::ProcessEnd a, b;
        if (run % 2 == 0) {
            a = bench::RunProcess(command, quiet);
            b = bench::RunProcess(peerCommand, quiet);
        } else {
            b = bench::RunProcess(peerCommand, quiet);
            a = bench::RunProcess(command, quiet);
        }
        if (!a.Ok() || !b.Ok()) {
            std::fprintf(stderr, "a run failed: visagist-cli %d, peer %d\n", a.Status, b.Status);
            return 1;
        }
        pairs.Add(a.Seconds, b.Seconds);
        peakKiB = std::max(peakKiB, a.PeakKiB);
        peerPeakKiB = std::max(peerPeakKiB, b.PeakKiB);
        equal = equal && SameBytes(ours / "resfiles_01.bin", theirs / "resfiles_01.bin");
    }
    std::printf("import of %zu %s files, %d alternating runs each\n", files, kind.c_str(), runs);
    bench::PrintPairs("visagist-cli import", "Pillow script", pairs, "s", 0.5);
    std::printf("  peak memory: ours %.1f MiB (goal <= 64), Pillow script %.1f MiB\n",
                peakKiB / 1024.0, peerPeakKiB / 1024.0);
    std::printf("  containers %s\n", equal ? "byte-equal" : "DIFFER");
    bench::PrintBuildAndLoad();
    return equal ? 0 : 1;
}
