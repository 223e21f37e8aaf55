// The entry list of a game folder beside a peer that performs the same reads with pread, in one
// run, alternating:
//   start:   `visagist-cli --help`, the whole process, beside this program started again doing
//            nothing (--peer-start);
//   process: `visagist-cli list GAMEDIR`, the whole process, beside this program started again
//            as the peer (--peer), which reads and prints the same list (no icons: the lines
//            show none, so neither side reads the micro heads' pixels);
//   load:    the window's load (LoadPortraitList, icons included) in this process beside the
//            peer's reads with the micro heads.
// Prints both medians, the ratios of the alternating pairs beside their goals, the peak memory
// of each side, the build measured and the machine's load.
//
//   bench_listload CLI GAMEDIR [ROUNDS]   (GAMEDIR: e.g. a 2000-entry demo game)
#include "BenchProcess.h"
#include "PeerList.h"
#include "game/PortraitList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace visagist;
using bench::PeerList;

namespace {

using bench::Clock;

template <typename F> double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return bench::Since(start);
}

// Runs args with its standard output thrown away; exits on failure.
bench::ProcessEnd RunProcess(const std::vector<std::string>& args) {
    const bench::ProcessEnd end = bench::RunProcess(args, {"/dev/null", ""});
    if (!end.Ok()) bench::Die(args[0] + " failed");
    return end;
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--peer-start") == 0) return 0;
    if (argc == 4 && std::strcmp(argv[1], "--peer") == 0)
        return PeerList(argv[2], argv[3], false,
                        [](const bench::PeerRow& row) { bench::PrintPeerRow(row, stdout); }) > 0 &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_listload CLI GAMEDIR [ROUNDS]\n");
        return 2;
    }
    const std::string cli = argv[1];
    std::string gameDir = argv[2];
    if (gameDir.back() != '/') gameDir += '/';
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // The program folder as the program makes it: a data.bin with no names and every built-in
    // flag set.
    const std::string programDir =
        (std::filesystem::temp_directory_path() / "visagist-bench-home/").string();
    std::filesystem::create_directories(programDir);
    {
        std::vector<std::uint8_t> dataBin(16250, 0);
        std::fill(dataBin.begin() + 16000, dataBin.end(), 0xFF);
        FILE* f = std::fopen((programDir + "data.bin").c_str(), "wb");
        std::fwrite(dataBin.data(), 1, dataBin.size(), f);
        std::fclose(f);
    }
    const std::string self = SelfPath();

    PortraitListOptions options;
    options.ProgramDir = programDir;
    options.IniPath = programDir + "visagist.Ini";
    options.GameDir = gameDir;
    options.SystemLocale = 1033;
    options.ApplyEnableChanges = false;

    FILE* devNull = std::fopen("/dev/null", "w");
    std::size_t rows = 0, peerRows = 0;
    bench::Pairs help, process, load;
    long cliPeak = 0, peerPeak = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        // Alternate which goes first, so that neither always runs on the other's warm caches.
        bench::ProcessEnd ours, peer;
        double ourLoad = 0, peerLoad = 0;
        bench::ProcessEnd ourHelp, peerStart;
        auto runOurs = [&] {
            ourHelp = RunProcess({cli, "--help"});
            ours = RunProcess({cli, "--home", programDir, "list", gameDir});
            ourLoad = Seconds([&] { rows = LoadPortraitList(options).Rows.size(); });
        };
        auto runPeer = [&] {
            peerStart = RunProcess({self, "--peer-start"});
            peer = RunProcess({self, "--peer", gameDir, programDir});
            peerLoad = Seconds([&] {
                peerRows =
                    PeerList(gameDir, programDir, true, [devNull](const bench::PeerRow& row) {
                        bench::PrintPeerRow(row, devNull);
                    });
            });
        };
        bench::InTurn(round, runOurs, runPeer);
        if (round == 0) continue; // warm-up
        help.Add(ourHelp.Seconds, peerStart.Seconds);
        process.Add(ours.Seconds, peer.Seconds);
        load.Add(ourLoad, peerLoad);
        cliPeak = std::max(cliPeak, ours.PeakKiB);
        peerPeak = std::max(peerPeak, peer.PeakKiB);
    }
    std::fclose(devNull);

    std::printf("list of %s: %zu rows (peer %zu), %d rounds\n", gameDir.c_str(), rows, peerRows,
                rounds);
    bench::PrintPairs("visagist-cli --help, whole process", "peer process that only starts", help,
                      "ms");
    std::printf("  visagist-cli --help median %.2f ms (goal <= 12 ms: %s)\n",
                bench::Median(help.Ours) * 1e3,
                bench::Median(help.Ours) <= 0.012 ? "met" : "NOT met");
    bench::PrintPairs("visagist-cli list, whole process", "peer process, pread", process, "ms",
                      1.3);
    bench::PrintPairs("window load (LoadPortraitList)", "peer reads in this process", load, "ms",
                      2.0);
    std::printf("peak memory: visagist-cli list %.1f MiB (goal <= 64 MiB), peer %.1f MiB\n",
                cliPeak / 1024.0, peerPeak / 1024.0);
    bench::PrintBuildAndLoad();
    return 0;
}
