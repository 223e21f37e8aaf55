// `visagist-cli rebuild` beside `cp` of the same bytes to a new name + fsync, in alternating
// pairs on the same disk and the same page-cache state: warm (the container's pages cached and
// clean) and cold (dropped from the cache before each side):
//   durable: from the start until the command reports success (the new file complete, synced
//            and renamed into place, the rename synced) beside cp + fsync;
//   whole:   until the command has exited (it gives up the old file's blocks after reporting)
//            beside cp + fsync, and beside cp + fsync + `mv` over the original.
// Prints min/median/max of each side and of the pairs' ratios beside their goals, the disk's
// direct-write speed (the limit for both), the command's peak memory, the build measured and the
// machine's load.
//
// usage: bench_rebuild CLI GAMEDIR [--runs N]   (N pairs per state, 9 by default)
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
// for the one before it; cold, the container's pages leave the page cache too.
void Settle(const std::string& container, bool cold) {
    ::sync();
    if (!cold) return;
    const int fd = ::open(container.c_str(), O_RDONLY);
    if (fd < 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        Die("cannot drop " + container + " from the page cache");
    ::close(fd);
}

struct Times {
    std::vector<double> durable, whole;
};

// cp to a new name and fsync it (durable), then mv the copy over the original (whole).
void TimePeer(const std::string& container, bool cold, Times& times) {
    const std::string copy = container + ".cp-bench";
    ::unlink(copy.c_str());
    Settle(container, cold);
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
                 bool cold, Times& times, long& peakKiB) {
    Settle(gameDir + "resfiles_01.bin", cold);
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

// MiB/s of 256 MiB written with O_DIRECT in 4 MiB blocks and synced: what the disk takes
// without the page cache, the limit of any copy to it.
double DirectWriteSpeed(const std::string& folder) {
    const std::string path = folder + "direct-write.bench";
    constexpr std::size_t block = std::size_t(4) << 20, total = std::size_t(256) << 20;
    void* data = nullptr;
    if (::posix_memalign(&data, 4096, block) != 0) Die("out of memory");
    std::memset(data, 0x5A, block);
    ::sync();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT, 0644);
    double speed = 0;
    if (fd >= 0) {
        const auto start = Clock::now();
        std::size_t written = 0;
        while (written < total && ::write(fd, data, block) == ssize_t(block))
            written += block;
        if (::fsync(fd) == 0 && written == total) speed = double(total) / (1 << 20) / Since(start);
        ::close(fd);
        ::unlink(path.c_str());
    }
    std::free(data);
    return speed;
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
    const int runs = argc == 5 ? std::max(1, std::atoi(argv[4])) : 9;
    const std::string container = gameDir + "resfiles_01.bin";
    const std::string home = gameDir + "bench-home";
    ::mkdir(home.c_str(), 0755);
    struct stat info {};
    if (::stat(container.c_str(), &info) != 0) Die(container + ": " + std::strerror(errno));
    const double megabytes = double(info.st_size) / (1 << 20);
    const double direct = DirectWriteSpeed(gameDir);
    std::printf("container: %s, %.0f MiB, %d alternating pairs per state\n", container.c_str(),
                megabytes, runs);
    std::printf("disk direct-write speed: %.0f MiB/s, so %.3f s for the container (the limit)\n",
                direct, direct > 0 ? megabytes / direct : 0);

    long peakKiB = 0;
    for (const bool cold : {false, true}) {
        // One untimed round of each brings both to the same state.
        Times peer, ours;
        TimePeer(container, cold, peer);
        TimeRebuild(cli, home, gameDir, cold, ours, peakKiB);
        peer = {};
        ours = {};
        for (int i = 0; i < runs; ++i) {
            // Alternate which goes first, so that neither always follows the other's writes.
            if (i % 2 == 0) {
                TimePeer(container, cold, peer);
                TimeRebuild(cli, home, gameDir, cold, ours, peakKiB);
            } else {
                TimeRebuild(cli, home, gameDir, cold, ours, peakKiB);
                TimePeer(container, cold, peer);
            }
        }
        Settle(container, false);
        bench::Pairs durable, whole, wholeMv;
        for (int i = 0; i < runs; ++i) {
            durable.Add(ours.durable[i], peer.durable[i]);
            whole.Add(ours.whole[i], peer.durable[i]);
            wholeMv.Add(ours.whole[i], peer.whole[i]);
        }
        std::printf("%s page cache (cp + fsync at %.0f MiB/s median):\n", cold ? "cold" : "warm",
                    megabytes / Median(peer.durable));
        bench::PrintPairs("rebuild until durable in place", "cp + fsync, new name", durable, "s",
                          cold ? 1.2 : 1.0);
        bench::PrintPairs("rebuild, whole process", "cp + fsync, new name", whole, "s", 1.2);
        bench::PrintPairs("rebuild, whole process", "cp + fsync + mv over the original", wholeMv,
                          "s");
    }
    std::printf("rebuild peak memory: %.1f MiB (goal <= 32 MiB)\n", peakKiB / 1024.0);
    bench::PrintBuildAndLoad();
    return 0;
}
