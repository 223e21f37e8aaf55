// `visagist-cli export` of every listed entry, all four types at their visible size, beside a
// plain Pillow script that reads the same textures from the container and saves them alike
// (bench/export_peer.py), as PNG and as BMP, in one run, alternating which goes first.
// Ours runs twice: on all cores, and with --jobs 1 to tell the threads' share from the
// single-thread share (decoding, encoder, writing). Before every timed step the disk is synced,
// so that no step pays for the write-back of the one before; ours flushes every file it writes
// (temporary name, fsync, rename), the peer does not.
// Prints medians, the ratios beside their goals, the output sizes and our peak memory.
//
// usage: bench_export CLI PEER_SCRIPT GAMEDIR [--runs N]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_export: %s\n", what.c_str());
    std::exit(1);
}

// Runs argv with stdout to outputFile ("" keeps ours) and stderr to errorFile; true when it
// exits with 0. peakKiB: the child's peak resident memory.
bool Run(const std::vector<std::string>& args, const std::string& outputFile,
         const std::string& errorFile, long* peakKiB = nullptr) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) Die("cannot start " + args[0] + ": " + std::strerror(error));
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    if (peakKiB) *peakKiB = std::max(*peakKiB, long(usage.ru_maxrss));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    if (!Run({cli, "--home", home, "list", gameDir}, rows, errors))
        Die("visagist-cli list failed, see " + errors);

    long peakKiB = 0;
    bool met = true;
    for (const char* kind : {"png", "bmp"}) {
        Side pillow{"Pillow script", {}, {}}, all{"ours, all cores", {}, {}},
            one{"ours, one worker (--jobs 1)", {}, {}};
        auto time = [&](Side& side, const std::vector<std::string>& command) {
            Prepare(out);
            const auto start = Clock::now();
            if (!Run(command, "/dev/null", errors, side.name[0] == 'o' ? &peakKiB : nullptr))
                Die(std::string(side.name) + " failed, see " + errors);
            side.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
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

        std::printf("%s: %llu files, %d runs each\n", kind,
                    static_cast<unsigned long long>(pillow.output.files), runs);
        for (const Side* side : {&pillow, &all, &one})
            std::printf("  %-30s median %7.3f s  range %.3f-%.3f s  %.1f MiB written\n", side->name,
                        Median(side->seconds),
                        *std::min_element(side->seconds.begin(), side->seconds.end()),
                        *std::max_element(side->seconds.begin(), side->seconds.end()),
                        side->output.bytes / 1048576.0);
        const double ratio = Median(all.seconds) / Median(pillow.seconds);
        const double goal = std::strcmp(kind, "png") == 0 ? 0.35 : 0.5;
        std::printf("  ratio ours (all cores) / Pillow script: %.2f (goal <= %.2f)\n", ratio, goal);
        std::printf("    one worker / Pillow script: %.2f (the single-thread share: reading, "
                    "encoder, writing)\n",
                    Median(one.seconds) / Median(pillow.seconds));
        std::printf("    all cores / one worker: %.2f (the threads' share)\n",
                    Median(all.seconds) / Median(one.seconds));
        met = met && ratio <= goal;
        if (std::strcmp(kind, "png") == 0) {
            const double size = double(all.output.bytes) / double(pillow.output.bytes);
            std::printf("  size ours / Pillow script: %.3f (goal <= 1.05)\n", size);
            met = met && size <= 1.05;
        }
    }
    std::printf("export peak memory: %.1f MiB (goal <= 64 MiB)\n", peakKiB / 1024.0);
    fs::remove_all(scratch);
    return met && peakKiB <= 64 * 1024 ? 0 : 1;
}
