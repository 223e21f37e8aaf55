// What the benchmark programs share: starting a command with its output redirected, waiting for
// it with its wall time and peak memory, and the median of a run of timings.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start);
// The middle value; for an even count the mean of the two middle values.
double Median(std::vector<double> values);
// "<program>: what" on stderr, then exit status 1.
[[noreturn]] void Die(const std::string& what);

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

// Starts args[0] (a path) with the arguments; dies when it cannot be started.
Child Start(const std::vector<std::string>& args, const Redirect& redirect = {});
ProcessEnd Finish(const Child& child);
ProcessEnd RunProcess(const std::vector<std::string>& args, const Redirect& redirect = {});

} // namespace bench
