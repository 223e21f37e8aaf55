// rebuild GAMEDIR: rewrites the container without the data that replaced images left behind.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "game/Rebuild.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace visagist::cli {
namespace {

// A bar redrawn in place on a terminal, a line at every tenth otherwise; both on stderr so that
// the sizes on stdout stay easy to read for scripts.
class ProgressPrinter {
public:
    ProgressPrinter() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    bool operator()(const RebuildProgress& step) {
        const int done = step.NewSize > 0 ? int(step.BytesWritten * Steps() / step.NewSize) : 0;
        if (done != shown_)
            Show(done,
                 "block " + std::to_string(step.Block) + ", entry " + std::to_string(step.Entry));
        return true;
    }

    // The last image is reported before the trailer and the flush: the end gets its own 100 %.
    void Finish(bool ok) {
        if (ok) Show(Steps(), "done");
        if (terminal_ && shown_ >= 0) std::fputc('\n', stderr);
    }

private:
    int Steps() const { return terminal_ ? 1000 : 10; }

    void Show(int done, const std::string& where) {
        shown_ = done;
        if (terminal_) {
            constexpr int width = 40;
            const int filled = done * width / Steps();
            std::fprintf(stderr, "\r[%.*s%*s] %5.1f%%  %s   ", filled,
                         "########################################", width - filled, "",
                         done / 10.0, where.c_str());
        } else {
            std::fprintf(stderr, "rebuilding: %d%% (%s)\n", done * 10, where.c_str());
        }
        std::fflush(stderr);
    }

    bool terminal_;
    int shown_ = -1;
};

int RunRebuild(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("rebuild", "expects one game folder");
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;

    ProgressPrinter printer;
    RebuildResult result = RebuildContainer(
        containerPath, [&printer](const RebuildProgress& step) { return printer(step); });
    printer.Finish(result.Ok());
    if (!result.Ok()) return Fail(RebuildFailureText(result, containerPath));

    std::printf("rebuilt %s\nold size: %lld bytes\nnew size: %lld bytes\nreduction: %lld bytes\n",
                containerPath.c_str(), static_cast<long long>(result.OldSize),
                static_cast<long long>(result.NewSize), static_cast<long long>(result.Reduction()));
    const bool reported = std::fflush(stdout) == 0;
    // The old file's blocks are given up only once the success has been reported.
    result.OldFile.Release();
    return reported ? ExitOk : ExitFailed;
}

} // namespace

VISAGIST_CLI_COMMAND(Rebuild, "rebuild", "GAMEDIR",
                     "rewrite the container without abandoned image data", RunRebuild);

} // namespace visagist::cli
