// check GAMEDIR [--repair]: reads the container, the enable table and the journal and lists
// what is wrong, changing nothing; --repair rolls back an interrupted change first.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "game/Check.h"
#include "game/Journal.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace visagist::cli {
namespace {

int RunCheck(const CliContext& context, const std::vector<std::string>& args) {
    bool repair = false;
    std::vector<std::string> positional;
    // FlagOption holds a reference to repair, so the flag is set during this call and must be read
    // only afterwards.
    if (int status = ParseOptions("check", args, {FlagOption("--repair", repair)}, positional))
        return status;
    if (positional.size() != 1) return UsageError("check", "expects one game folder");
    std::string gameDir, containerPath;
    // LeaveAlone keeps CheckGameDir from rolling back, so that without --repair an interrupted
    // change is still there to be reported.
    if (int status = CheckGameDir(positional[0], gameDir, containerPath, Interrupted::LeaveAlone))
        return status;
    // Repair comes before the check, so the findings and the exit status describe the folder as it
    // is after the repair. A rollback that fails is printed and does not stop the command.
    if (repair) {
        const ReadingRecovery recovery = RollBackBeforeReading(gameDir);
        if (recovery.RolledBack())
            std::printf("rolled back an interrupted change (%zu ranges restored)\n",
                        recovery.Recovery.Ranges);
        if (recovery.HalfDone())
            std::printf("cannot roll back: %s\n", ChangeFailureText(recovery.Failure).c_str());
        // Only files that were really removed are named; a failed unlink is passed over.
        for (const AbandonedFile& file : FindAbandonedFiles(gameDir, context.ProgramDir))
            if (::unlink(file.Path.c_str()) == 0) std::printf("removed %s\n", file.Path.c_str());
    }

    const CheckReport report = CheckGameFolder(gameDir, 1000, context.ProgramDir);
    for (const CheckFinding& finding : report.Findings)
        std::printf("%s\n", CheckFindingText(finding).c_str());
    // Findings may hold fewer entries than FindingCount tells: with 1200 counted and 1000 listed,
    // this prints "... and 200 more".
    if (report.FindingCount > std::int64_t(report.Findings.size()))
        std::printf("... and %lld more\n",
                    static_cast<long long>(report.FindingCount - report.Findings.size()));
    if (report.Clean())
        std::printf("no problems found\n");
    else
        std::printf("%lld problems found\n", static_cast<long long>(report.FindingCount));
    // A negative RebuiltSize stands for a refused rebuild, so Reclaimable() is asked only when
    // there is a size.
    if (report.RebuiltSize >= 0)
        std::printf("a rebuild would reclaim %lld bytes\n",
                    static_cast<long long>(report.Reclaimable()));
    else
        std::printf("a rebuild would refuse this container\n");
    if (std::fflush(stdout) != 0) return Fail("cannot write the findings");
    // Problems found give ExitFailed although the check itself ran, so a script can tell from the
    // status.
    return report.Clean() ? ExitOk : ExitFailed;
}

} // namespace

VISAGIST_CLI_COMMAND(Check, "check", "GAMEDIR [--repair]",
                     "check the container, enable table, journal and left-over temporary files (no "
                     "file changes; --repair rolls back an interrupted change and removes the "
                     "left-over files)",
                     RunCheck);

} // namespace visagist::cli
