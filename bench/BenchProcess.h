// What the benchmark programs share: their command lines' options, durable copies of a game, the
// import command, starting a command with its output redirected, waiting for it with its wall time
// and peak memory, the median of a run of timings, timings taken in alternating pairs with the
// ratio of each pair, and the line naming the build measured and the machine's load.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start);
// The middle value; for an even count the mean of the two middle values.
double Median(std::vector<double> values);
// This process's own peak resident size (VmHWM), in MiB; ru_maxrss would include a parent's
// peak, which survives exec.
double PeakMiB();
// "<program>: what" on stderr, then exit status 1.
[[noreturn]] void Die(const std::string& what);

// A command line of "--key value" options. Read takes only the keys given (a missing value or
// another key prints the usage on stderr and gives false), and insists on the required ones.
class Arguments {
public:
    bool Read(int argc, char** argv, std::initializer_list<const char*> keys,
              std::initializer_list<const char*> required, const char* usage);
    std::string Text(const std::string& key, const std::string& fallback = "") const;
    int Number(const std::string& key, int fallback) const; // at least 1

private:
    std::map<std::string, std::string> values_;
};

struct Redirect {
    std::string Stdout;         // a file for the standard output ("" keeps ours)
    std::string Stderr;         // a file for the standard error ("" keeps ours)
    bool CaptureStdout = false; // the standard output comes back through Child::Output instead
};

struct Child {
    pid_t Pid = 0;
    int Output = -1; // read end of the captured standard output, or -1
    Clock::time_point Started;
};

struct ProcessEnd {
    int Status = -1; // the exit status; −1 when it did not exit by itself
    double Seconds = 0;
    long PeakKiB = 0; // the child's peak resident memory
    bool Ok() const { return Status == 0; }
};

// A copy that is on the disk before the clock starts, so that no run pays for flushing it.
void CopyDurably(const std::string& from, const std::string& to);
// The game folder's container and enable table (Data/KAODATA.S12) copied so into another.
void CopyGame(const std::string& gameDir, const std::string& copyDir);
// `visagist-cli import` of a folder of pictures of the kind into a game folder, with the program
// folder home (its settings and history).
std::vector<std::string> ImportCommand(const std::string& cli, const std::string& home,
                                       const std::string& gameDir, const std::string& faces,
                                       const std::string& kind = "png");

// Starts args[0] (a path) with the arguments; dies when it cannot be started.
Child Start(const std::vector<std::string>& args, const Redirect& redirect = {});
ProcessEnd Finish(const Child& child);
ProcessEnd RunProcess(const std::vector<std::string>& args, const Redirect& redirect = {});

// The build these programs belong to (and so the programs beside them that they time), e.g.
// "Release, windows on", and the load average over the last 1, 5 and 15 minutes with the cores.
std::string BuildMeasured();
std::string LoadAverage();
// "build: Release, windows on; load average 0.52 0.40 0.31 on 2 cores" on stdout.
void PrintBuildAndLoad();

// Timings of ours and the peer's taken one after the other (the order alternating), one pair a
// round; the ratio of each pair compares the two under the same conditions.
// Ours and the peer's run of one round, the one that goes first alternating with the round, so
// that neither always runs on the other's warm caches.
void InTurn(int round, const std::function<void()>& ours, const std::function<void()>& peer);

struct Pairs {
    std::vector<double> Ours, Peer;
    void Add(double ours, double peer);
    std::vector<double> Ratios() const;
};

// Two lines: ours and the peer's median with min and max (seconds shown in unit: "ms" or "s"),
// and the pairs' ratios ours / peer as min / median / max, with the goal when there is one.
void PrintPairs(const std::string& ours, const std::string& peer, const Pairs& pairs,
                const char* unit, double goal = 0);

} // namespace bench
