#include "BenchProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace bench {

void InTurn(int round, const std::function<void()>& ours, const std::function<void()>& peer) {
    if (round % 2) {
        ours();
        peer();
    } else {
        peer();
        ours();
    }
}

bool Arguments::Read(int argc, char** argv, std::initializer_list<const char*> keys,
                     std::initializer_list<const char*> required, const char* usage) {
    values_.clear();
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](const char* name) { return key == name; });
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "%s\n", usage);
            return false;
        }
        values_[key] = argv[i + 1];
    }
    for (const char* key : required)
        if (Text(key).empty()) {
            std::fprintf(stderr, "%s\n", usage);
            return false;
        }
    return true;
}

std::string Arguments::Text(const std::string& key, const std::string& fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

int Arguments::Number(const std::string& key, int fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : std::max(1, std::atoi(found->second.c_str()));
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void CopyDurably(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) Die("cannot sync " + to);
    ::close(fd);
}

void CopyGame(const std::string& gameDir, const std::string& copyDir) {
    CopyDurably(gameDir + "/resfiles_01.bin", copyDir + "/resfiles_01.bin");
    CopyDurably(gameDir + "/Data/KAODATA.S12", copyDir + "/Data/KAODATA.S12");
}

std::vector<std::string> ImportCommand(const std::string& cli, const std::string& home,
                                       const std::string& gameDir, const std::string& faces,
                                       const std::string& kind) {
    return {cli, "--home", home, "import", gameDir, faces, "--kind", kind};
}

void Die(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

Child Start(const std::vector<std::string>& args, const Redirect& redirect) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (redirect.CaptureStdout) {
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) Die("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    } else if (!redirect.Stdout.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, redirect.Stdout.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!redirect.Stderr.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, redirect.Stderr.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child child;
    child.Started = Clock::now();
    const int error = ::posix_spawn(&child.Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) Die("cannot start " + args[0] + ": " + std::strerror(error));
    if (redirect.CaptureStdout) {
        ::close(pipeEnds[1]);
        child.Output = pipeEnds[0];
    }
    return child;
}

ProcessEnd Finish(const Child& child) {
    int status = 0;
    struct rusage usage {};
    ProcessEnd end;
    if (::wait4(child.Pid, &status, 0, &usage) != child.Pid) return end;
    end.Seconds = Since(child.Started);
    end.PeakKiB = usage.ru_maxrss;
    end.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

ProcessEnd RunProcess(const std::vector<std::string>& args, const Redirect& redirect) {
    return Finish(Start(args, redirect));
}

std::string BuildMeasured() {
    std::string build = VISAGIST_BENCH_BUILD_TYPE;
    build += VISAGIST_BENCH_WINDOWS ? ", windows on" : ", windows off";
    if (VISAGIST_BENCH_SANITIZED) build += ", sanitizers on";
    return build;
}

std::string LoadAverage() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3) return "load average unknown";
    char line[96];
    std::snprintf(line, sizeof line, "load average %.2f %.2f %.2f on %ld cores", load[0], load[1],
                  load[2], ::sysconf(_SC_NPROCESSORS_ONLN));
    return line;
}

void PrintBuildAndLoad() {
    std::printf("build: %s; %s\n", BuildMeasured().c_str(), LoadAverage().c_str());
}

void Pairs::Add(double ours, double peer) {
    Ours.push_back(ours);
    Peer.push_back(peer);
}

std::vector<double> Pairs::Ratios() const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < Ours.size() && i < Peer.size(); ++i)
        ratios.push_back(Peer[i] > 0 ? Ours[i] / Peer[i] : 0);
    return ratios;
}

namespace {

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(const std::vector<double>& values) {
    if (values.empty()) return {};
    return {*std::min_element(values.begin(), values.end()), Median(values),
            *std::max_element(values.begin(), values.end())};
}

} // namespace

void PrintPairs(const std::string& ours, const std::string& peer, const Pairs& pairs,
                const char* unit, double goal) {
    const double scale = std::strcmp(unit, "ms") == 0 ? 1e3 : 1;
    for (const auto& [name, values] : {std::pair{&ours, &pairs.Ours}, {&peer, &pairs.Peer}}) {
        const Spread s = SpreadOf(*values);
        std::printf("  %-44s median %9.3f %s  min %.3f  max %.3f\n", name->c_str(),
                    s.median * scale, unit, s.min * scale, s.max * scale);
    }
    const Spread r = SpreadOf(pairs.Ratios());
    std::printf("  ratio of the %zu alternating pairs: min %.2f  median %.2f  max %.2f",
                pairs.Ratios().size(), r.min, r.median, r.max);
    if (goal > 0) std::printf("  (goal <= %.2f: %s)", goal, r.median <= goal ? "met" : "NOT met");
    std::printf("\n");
}

} // namespace bench
