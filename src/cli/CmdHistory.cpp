// history, undo and redo: the game folder's change history.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "game/History.h"

#include <cstdio>
#include <ctime>

namespace visagist::cli {
namespace {

// Prints one line per step with tab-separated fields, in the order ReadHistory returns them. A
// script can split on tabs, so a new field is best added at the end.
int RunHistory(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("history", "expects one game folder");
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    const HistoryListing listing = ReadHistory(gameDir);
    if (listing.Error != HistoryError::None) return Fail(HistoryListingFailureText(listing));
    for (const StepSummary& step : listing.Steps) {
        const std::time_t time = std::time_t(step.Time);
        std::tm utc{};
        char when[32] = "?";
        // gmtime_r returns null when the year does not fit, and the time then prints as "?". The
        // format needs 19 characters and a terminator, well inside the 32 bytes.
        if (gmtime_r(&time, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        std::string entries;
        for (std::size_t i = 0; i < step.Entries.size(); ++i)
            entries += (i ? "," : "") + std::to_string(step.Entries[i]);
        // The step may list fewer entries than it touched. With three listed, 4, 9 and 12, and an
        // EntryCount of 50, the field reads "4,9,12,..." and the column before it still shows 50.
        if (step.EntryCount > int(step.Entries.size())) entries += ",...";
        std::printf("%llu\t%s\t%s\t%s\t%d\t%s\n", static_cast<unsigned long long>(step.Id),
                    step.Done ? "done" : "undone", when, HistoryStepText(step).c_str(),
                    step.EntryCount, entries.c_str());
    }
    return std::fflush(stdout) == 0 ? ExitOk : Fail("cannot write the list");
}

// Does the work of both undo and redo: name serves the usage errors, while move picks the call and
// the wording.
int RunMove(const char* name, const std::vector<std::string>& args, HistoryMove move) {
    const bool undo = move == HistoryMove::Undo;
    long long steps = 1;
    std::vector<std::string> positional;
    if (int status = ParseOptions(name, args,
                                  {{"--steps", true,
                                    [&](const std::string& value) {
                                        // The upper bound also keeps the later cast of steps from
                                        // long long to int within range.
                                        return ParseNumber(value, steps) && steps >= 1 &&
                                               steps <= 100000;
                                    },
                                    "--steps takes a number from 1 to 100000"}},
                                  positional))
        return status;
    if (positional.size() != 1) return UsageError(name, "expects one game folder");
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(positional[0], gameDir, containerPath)) return status;
    ProgressLine progress(undo ? "undoing: %d / %d images" : "redoing: %d / %d images");
    const HistoryResult result =
        undo ? UndoSteps(gameDir, int(steps),
                         [&](int done, int total) { progress.Show(done, total); })
             : RedoSteps(gameDir, int(steps),
                         [&](int done, int total) { progress.Show(done, total); });
    progress.End();
    // Goes to stderr so that stdout carries only the result. The note is empty when there was no
    // journal, and also when the recovery failed.
    if (const std::string note = RecoveryNote(result.Recovery); !note.empty())
        std::fprintf(stderr, "visagist-cli: %s\n", note.c_str());
    // A run can stop after some steps have been taken. Those are still counted on stdout, but "the
    // last" is left out, because result.Step then names the step that failed, as
    // HistoryFailureText uses it.
    if (result.Ok())
        std::printf("%s %d step%s, the last: %s\n", undo ? "undid" : "redid", result.Steps,
                    result.Steps == 1 ? "" : "s", HistoryStepText(result.Step).c_str());
    else if (result.Steps > 0)
        std::printf("%s %d step%s\n", undo ? "undid" : "redid", result.Steps,
                    result.Steps == 1 ? "" : "s");
    // Flushed before Fail is called, so the count of finished steps comes out ahead of the failure
    // text.
    std::fflush(stdout);
    return result.Ok() ? ExitOk : Fail(HistoryFailureText(result, move));
}

int RunUndo(const CliContext&, const std::vector<std::string>& args) {
    return RunMove("undo", args, HistoryMove::Undo);
}

int RunRedo(const CliContext&, const std::vector<std::string>& args) {
    return RunMove("redo", args, HistoryMove::Redo);
}

} // namespace

VISAGIST_CLI_COMMAND(History, "history", "GAMEDIR",
                     "list the change history (number, done or undone, time UTC, what, entries)",
                     RunHistory);
VISAGIST_CLI_COMMAND(Undo, "undo", "GAMEDIR [--steps N]", "take back the last changes", RunUndo);
VISAGIST_CLI_COMMAND(Redo, "redo", "GAMEDIR [--steps N]", "do again the changes taken back",
                     RunRedo);

} // namespace visagist::cli
