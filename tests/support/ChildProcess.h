// Child processes for the crash and concurrency tests: a forked child runs a function and exits
// with its result, so that a kill, a file size limit or a second writer stays out of the test's
// own process.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace visagist::testing {

// How a child ended.
struct ChildEnd {
    bool exited = false; // ended by exiting; false when a signal ended it or it could not run
    int code = -1;       // the exit status when exited
    int signal = 0;      // the signal that ended it
    bool Succeeded() const { return exited && code == 0; }
    bool Killed() const { return signal == SIGKILL; }
};

// A child running body; its return value is the child's exit status. The child never returns
// into the test: an exception ends it with status 125. A child still running when the object
// goes is killed and waited for.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    ChildEnd Wait();
    ChildEnd Kill(); // SIGKILL, then waits

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    ChildEnd end_;
};

// Runs body in a child and waits for it.
ChildEnd RunInChild(const std::function<int()>& body);

// Runs body in a child killed with SIGKILL after the delay, unless it has finished by then.
ChildEnd RunKilledAfter(std::chrono::microseconds delay, const std::function<int()>& body);

// Runs each body in a child of its own, all released at the same moment, and waits for them.
std::vector<ChildEnd> RunTogether(const std::vector<std::function<int()>>& bodies);

// A pipe from children to the test (or the other way): made before the fork, so that both sides
// hold its ends.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Send(const std::string& bytes);
    // Up to count bytes; fewer when every writer has gone.
    std::string Receive(std::size_t count);
    // Everything until every writer has gone; the caller's own writing end is closed first.
    std::string ReceiveAll();
    void CloseWriting();

private:
    int read_ = -1, write_ = -1;
};

// For a child whose writes past a file size of bytes fail with EFBIG instead of raising SIGXFSZ.
void LimitFileSize(std::uint64_t bytes);

// For a child killed at its n-th call of a hook of the code under test: the child arms the
// count, then installs CountCallTowardsKill as the hook; the n-th call raises SIGKILL.
void KillAtCall(int call);
void CountCallTowardsKill();

} // namespace visagist::testing
