// `visagist-cli rebuild` beside its peers, in one run and on the same disk, alternating:
//   durable: from the start until the command reports success (the new file complete, synced
//            and renamed into place, the rename synced) beside `cp` + fsync to a new name;
//   whole:   until the command has exited (it gives up the old file's blocks after reporting)
//            beside `cp` + fsync + `mv` over the original (where the rename gives them up).
// Prints medians, spreads, the ratios beside their goals, and the command's peak memory.
//
// usage: bench_rebuild CLI GAMEDIR [--runs N]
// The container GAMEDIR/resfiles_01.bin is rewritten in place by every run (a game-layout file
// stays byte for byte the same), so use a scratch game such as the one run-rebuild.sh generates.
#include "BenchProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using bench::Clock;
using bench::Die;
using bench::Median;
using bench::Since;

namespace {

bool Run(const std::vector<std::string>& args) {
    return bench::RunProcess(args).Ok();
}

void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) Die("cannot sync " + path);
    ::close(fd);
}

// Everything written or freed before a timed step reaches the disk first, so that no step pays
// for the one before it.
void Settle() {
    ::sync();
}

struct Times {
    std::vector<double> durable, whole;
};

// cp to a new name and fsync it; with overOriginal, then mv the copy over the original.
void TimePeer(const std::string& container, Times& times) {
    const std::string copy = container + ".cp-bench";
    ::unlink(copy.c_str());
    Settle();
    const auto start = Clock::now();
    if (!Run({"/bin/cp", container, copy})) Die("cp failed");
    SyncFile(copy);
    times.durable.push_back(Since(start));
    if (!Run({"/bin/mv", copy, container})) Die("mv failed");
    times.whole.push_back(Since(start));
}

// The command's first line on stdout is its success report: the moment the new file is durable
// in place. Its exit ends the whole work.
void TimeRebuild(const std::string& cli, const std::string& home, const std::string& gameDir,
                 Times& times, long& peakKiB) {
    Settle();
    const auto start = Clock::now();
    const std::string errors = home + "/rebuild-stderr.txt";
    bench::Redirect redirect;
    redirect.Stderr = errors;
    redirect.CaptureStdout = true;
    const bench::Child child = bench::Start({cli, "--home", home, "rebuild", gameDir}, redirect);
    char buffer[4096];
    double durable = -1;
    for (;;) {
        const ssize_t got = ::read(child.Output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (durable < 0) durable = Since(start);
    }
    ::close(child.Output);
    const bench::ProcessEnd end = bench::Finish(child);
    if (!end.Ok() || durable < 0) Die("visagist-cli rebuild " + gameDir + " failed, see " + errors);
    times.whole.push_back(Since(start));
    times.durable.push_back(durable);
    peakKiB = std::max(peakKiB, end.PeakKiB);
}

void PrintRow(const char* what, const std::vector<double>& seconds, double megabytes) {
    const double median = Median(seconds);
    std::printf("  %-44s median %6.3f s  (%4.0f MiB/s)  range %.3f-%.3f s\n", what, median,
                megabytes / median, *std::min_element(seconds.begin(), seconds.end()),
                *std::max_element(seconds.begin(), seconds.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--runs") == 0)) {
        std::fprintf(stderr, "usage: bench_rebuild CLI GAMEDIR [--runs N]\n");
        return 2;
    }
    const std::string cli = argv[1];
    std::string gameDir = argv[2];
    if (gameDir.back() != '/') gameDir += '/';
    const int runs = argc == 5 ? std::max(1, std::atoi(argv[4])) : 5;
    const std::string container = gameDir + "resfiles_01.bin";
    const std::string home = gameDir + "bench-home";
    ::mkdir(home.c_str(), 0755);
    struct stat info {};
    if (::stat(container.c_str(), &info) != 0) Die(container + ": " + std::strerror(errno));

    // One untimed round of each brings the file into the page cache for all alike.
    Times peer, ours;
    long peakKiB = 0;
    TimePeer(container, peer);
    TimeRebuild(cli, home, gameDir, ours, peakKiB);
    peer = {};
    ours = {};
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so that neither always follows the other's writes.
        if (i % 2 == 0) {
            TimePeer(container, peer);
            TimeRebuild(cli, home, gameDir, ours, peakKiB);
        } else {
            TimeRebuild(cli, home, gameDir, ours, peakKiB);
            TimePeer(container, peer);
        }
    }
    Settle();

    const double megabytes = double(info.st_size) / (1 << 20);
    std::printf("container: %s, %.0f MiB, %d runs each\n", container.c_str(), megabytes, runs);
    PrintRow("cp + fsync, new name", peer.durable, megabytes);
    PrintRow("rebuild until durable in place", ours.durable, megabytes);
    PrintRow("cp + fsync + mv over the original", peer.whole, megabytes);
    PrintRow("rebuild, whole work (old blocks given up)", ours.whole, megabytes);
    std::printf("ratio rebuild until durable / cp + fsync, new name: %.2f (goal <= 1.0)\n",
                Median(ours.durable) / Median(peer.durable));
    std::printf("ratio rebuild whole work / cp + fsync + mv over the original: %.2f "
                "(goal <= 0.9)\n",
                Median(ours.whole) / Median(peer.whole));
    std::printf("rebuild peak memory: %.1f MiB (goal <= 32 MiB)\n", peakKiB / 1024.0);
    return 0;
}
