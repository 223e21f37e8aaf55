#include "BenchProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

} // namespace bench
