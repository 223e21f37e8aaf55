// The container rebuild beside its peer, `cp` of the same file followed by fsync of the copy, in
// one run and on the same disk: medians of both, their ratio, and the rebuild's peak memory.
// The rebuild also gives up the old file's blocks when it renames the new file into place, so
// the peer is timed twice: copying to a new name, and copying over an existing copy (where cp's
// truncation gives up as many blocks).
//
// usage: bench_rebuild CONTAINER [--runs N]
// The container is rewritten in place by every rebuild (a game-layout file stays byte for byte
// the same), so use a scratch copy such as the one run-rebuild.sh generates.
#include "game/Rebuild.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs argv as a child process; false unless it exits with 0.
bool Spawn(const std::vector<std::string>& args, long* peakKiB = nullptr) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    if (peakKiB) *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// overExisting: the copy exists when cp starts (cp truncates it), else it is removed first.
Run TimeCopy(const std::string& container, const std::string& copy, bool overExisting) {
    if (!overExisting) ::unlink(copy.c_str());
    ::sync();
    const auto start = Clock::now();
    if (!Spawn({"/bin/cp", container, copy}) || !SyncFile(copy)) {
        std::fprintf(stderr, "bench_rebuild: cp %s failed\n", container.c_str());
        std::exit(1);
    }
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// The rebuild runs in its own process so that its peak memory is its own. keepOld: a second
// link holds the old file during the run, so that the rename does not give up its blocks then.
Run TimeRebuild(const std::string& self, const std::string& container, bool keepOld) {
    const std::string keeper = container + ".keep-bench";
    if (keepOld && ::link(container.c_str(), keeper.c_str()) != 0) {
        std::fprintf(stderr, "bench_rebuild: cannot link %s\n", keeper.c_str());
        std::exit(1);
    }
    ::sync();
    Run run;
    const auto start = Clock::now();
    if (!Spawn({self, "--rebuild-once", container}, &run.peakKiB)) {
        std::fprintf(stderr, "bench_rebuild: rebuild of %s failed\n", container.c_str());
        std::exit(1);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (keepOld) {
        ::unlink(keeper.c_str());
        ::sync();
    }
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--rebuild-once") == 0) {
        const visagist::RebuildResult result = visagist::RebuildResFile(argv[2]);
        if (!result.Ok()) std::fprintf(stderr, "%s\n", result.Reason.c_str());
        return result.Ok() ? 0 : 1;
    }
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--runs") == 0)) {
        std::fprintf(stderr, "usage: bench_rebuild CONTAINER [--runs N]\n");
        return 2;
    }
    const std::string container = argv[1];
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
    struct stat info {};
    if (::stat(container.c_str(), &info) != 0) {
        std::fprintf(stderr, "bench_rebuild: %s: %s\n", container.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string copy = container + ".cp-bench";
    const std::string self = SelfPath();

    // One untimed round of each brings the file into the page cache for all alike.
    TimeCopy(container, copy, false);
    TimeRebuild(self, container, false);

    std::vector<double> freshTimes, overTimes, rebuildTimes, keptTimes;
    long peakKiB = 0;
    for (int i = 0; i < runs; ++i) {
        // Rotate the order so that none always follows the same other's writes.
        for (int step = 0; step < 4; ++step) {
            switch ((i + step) % 4) {
            case 0:
                freshTimes.push_back(TimeCopy(container, copy, false).seconds);
                break;
            case 1:
                overTimes.push_back(TimeCopy(container, copy, true).seconds);
                break;
            case 2:
                keptTimes.push_back(TimeRebuild(self, container, true).seconds);
                break;
            default: {
                const Run rebuild = TimeRebuild(self, container, false);
                rebuildTimes.push_back(rebuild.seconds);
                peakKiB = std::max(peakKiB, rebuild.peakKiB);
            }
            }
        }
    }
    ::unlink(copy.c_str());

    const double fresh = Median(freshTimes), over = Median(overTimes);
    const double rebuild = Median(rebuildTimes), kept = Median(keptTimes);
    const double megabytes = double(info.st_size) / (1 << 20);
    std::printf("container: %s, %.0f MiB, %d runs each\n", container.c_str(), megabytes, runs);
    std::printf("cp + fsync, new name          median %.3f s  (%.0f MiB/s)\n", fresh,
                megabytes / fresh);
    std::printf("cp + fsync, over an old copy  median %.3f s  (%.0f MiB/s)\n", over,
                megabytes / over);
    std::printf("rebuild                       median %.3f s  (%.0f MiB/s)\n", rebuild,
                megabytes / rebuild);
    std::printf("rebuild, old file kept by a link  median %.3f s  (%.0f MiB/s)\n", kept,
                megabytes / kept);
    std::printf("ratio rebuild / cp + fsync (new name): %.2f (goal <= 1.25)\n", rebuild / fresh);
    std::printf("ratio rebuild / cp + fsync (over an old copy): %.2f\n", rebuild / over);
    std::printf("ratio rebuild with the old file kept / cp + fsync (new name): %.2f\n",
                kept / fresh);
    std::printf("rebuild peak memory: %.1f MiB (goal <= 32 MiB)\n", peakKiB / 1024.0);
    return 0;
}
