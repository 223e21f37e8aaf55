/*
 * Forks children, collects how they ended and connects them with the parent through pipes. The
 * ChildProcess constructor forks, and Wait reaps the child once and keeps the result for later
 * calls; the Run functions build on that. The file size limit and the kill counter act on the
 * calling process, so they belong inside a child's body.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace visagist::testing {

namespace {

int killAtCall = 0, callsSoFar = 0;

ChildEnd EndOf(int status) {
    ChildEnd end;
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

} // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The _exit below skips exit handlers and stdio flushing, so output the parent had buffered at
    // the fork is not written twice.
    int code = 125;
    try {
        code = body();
    } catch (...) {
    }
    ::_exit(code);
}

ChildProcess::~ChildProcess() {
    if (Started() && !waited_) Kill();
}

ChildEnd ChildProcess::Wait() {
    if (!Started() || waited_) return end_;
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Set even when waitpid fails, so the pid is not signalled or waited for again; end_ then
    // keeps its defaults, neither exited nor killed.
    waited_ = true;
    if (got == pid_) end_ = EndOf(status);
    return end_;
}

ChildEnd ChildProcess::Kill() {
    // A child that has already ended but was not waited for keeps its own exit status, since the
    // signal no longer changes it.
    if (Started() && !waited_) ::kill(pid_, SIGKILL);
    return Wait();
}

ChildEnd RunInChild(const std::function<int()>& body) {
    return ChildProcess(body).Wait();
}

ChildEnd RunKilledAfter(std::chrono::microseconds delay, const std::function<int()>& body) {
    ChildProcess child(body);
    if (!child.Started()) return {};
    ::usleep(useconds_t(delay.count()));
    return child.Kill();
}

std::vector<ChildEnd> RunTogether(const std::vector<std::function<int()>>& bodies) {
    std::vector<ChildEnd> ends;
    std::vector<std::unique_ptr<ChildProcess>> children;
    {
        // Each child closes its copy of the writing end and blocks in Receive. The parent's copy
        // closes when go leaves this scope, and the end of file then wakes them all; without the
        // scope the Wait calls below would hang.
        Pipe go; // the children wait until its writing ends are all closed
        for (const auto& body : bodies)
            children.push_back(std::make_unique<ChildProcess>([&go, &body] {
                go.CloseWriting();
                go.Receive(1);
                return body();
            }));
    }
    for (auto& child : children)
        ends.push_back(child->Wait());
    return ends;
}

Pipe::Pipe() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    read_ = ends[0];
    write_ = ends[1];
}

Pipe::~Pipe() {
    CloseWriting();
    if (read_ >= 0) ::close(read_);
}

bool Pipe::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(write_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string Pipe::Receive(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(read_, bytes.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

std::string Pipe::ReceiveAll() {
    CloseWriting();
    std::string bytes;
    for (std::string chunk; !(chunk = Receive(4096)).empty();)
        bytes += chunk;
    return bytes;
}

void Pipe::CloseWriting() {
    if (write_ >= 0) ::close(write_);
    // Lets the destructor call this again without closing a descriptor number that has been reused
    // since.
    write_ = -1;
}

void LimitFileSize(std::uint64_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &cap);
}

void KillAtCall(int call) {
    killAtCall = call;
    callsSoFar = 0;
}

void CountCallTowardsKill() {
    if (++callsSoFar == killAtCall) ::raise(SIGKILL);
}

} // namespace visagist::testing
