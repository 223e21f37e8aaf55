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

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_rebuild: %s\n", what.c_str());
    std::exit(1);
}

struct Child {
    pid_t pid = 0;
    int output = -1; // read end of the child's standard output, or -1
};

// Starts argv; with captureOutput its standard output comes back through a pipe. Its standard
// error goes to errorFile when one is named (the command's progress lines).
Child Start(const std::vector<std::string>& args, bool captureOutput,
            const std::string& errorFile = "") {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (captureOutput) {
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) Die("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child child;
    const int error = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) Die("cannot start " + args[0] + ": " + std::strerror(error));
    if (captureOutput) {
        ::close(pipeEnds[1]);
        child.output = pipeEnds[0];
    }
    return child;
}

// Waits for the child; false unless it exits with 0.
bool Finish(const Child& child, long* peakKiB = nullptr) {
    int status = 0;
    struct rusage usage {};
    if (::wait4(child.pid, &status, 0, &usage) != child.pid) return false;
    if (peakKiB) *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Run(const std::vector<std::string>& args) {
    return Finish(Start(args, false));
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
    const Child child = Start({cli, "--home", home, "rebuild", gameDir}, true, errors);
    char buffer[4096];
    double durable = -1;
    for (;;) {
        const ssize_t got = ::read(child.output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (durable < 0) durable = Since(start);
    }
    ::close(child.output);
    long peak = 0;
    if (!Finish(child, &peak) || durable < 0)
        Die("visagist-cli rebuild " + gameDir + " failed, see " + errors);
    times.whole.push_back(Since(start));
    times.durable.push_back(durable);
    peakKiB = std::max(peakKiB, peak);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
