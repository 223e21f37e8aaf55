// history, undo and redo: the game folder's change history.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "game/History.h"

#include <cstdio>
#include <ctime>

namespace visagist::cli {
namespace {

std::string Entry4(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", entry);
    return text;
}

// "replace 0005", "swap 0003 and 0005", "import 37 portraits".
std::string StepText(const StepSummary& step) {
    const std::string first = step.Entries.empty() ? "?" : Entry4(step.Entries[0]);
    switch (step.Kind) {
    case StepKind::Replace:
        return "replace " + first;
    case StepKind::Restore:
        return "restore " + first;
    case StepKind::Delete:
        return "delete " + first;
    case StepKind::Swap:
        return "swap " + first + " and " +
               (step.Entries.size() > 1 ? Entry4(step.Entries[1]) : std::string("?"));
    case StepKind::Switch:
        return "switch " + first + (step.Detail ? " on" : " off");
    case StepKind::Import:
        return "import " + std::to_string(step.Detail) + " portraits";
    case StepKind::Rename:
        return step.EntryCount == 1 ? "rename " + first
                                    : "rename " + std::to_string(step.EntryCount) + " entries";
    }
    return "?";
}

const char* const SlotNames[SlotCount] = {"small head", "micro head", "half-body", "medium head"};

std::string ConflictText(const EntryConflict& conflict) {
    const std::string entry = "entry " + std::to_string(conflict.Entry) + " ";
    if (conflict.Slot == -1) return entry + "has another enable bit than the step left";
    if (conflict.Slot == -2) return entry + "has another owner name than the step left";
    const std::string image = SlotNames[conflict.Slot];
    if (conflict.Missing) return entry + image + " cannot be located";
    return entry + image + " holds another image than the step left";
}

std::string HistoryFailureText(const HistoryResult& result, const char* verb) {
    const std::string step = "cannot " + std::string(verb) + " " + StepText(result.Step) + ": ";
    switch (result.Error) {
    case HistoryError::None:
        return {};
    case HistoryError::Off:
        return "the change history is off (HistorySteps is 0)";
    case HistoryError::NothingToUndo:
        return "nothing to undo";
    case HistoryError::NothingToRedo:
        return "nothing to redo";
    case HistoryError::Unreadable:
        return DescribeIoFailure(result.Io, "cannot read the change history");
    case HistoryError::EntriesChanged: {
        std::string text = step + "changed since by something else; nothing was written";
        for (const EntryConflict& conflict : result.Conflicts)
            text += "\n  " + ConflictText(conflict);
        return text;
    }
    case HistoryError::Entry:
        return step + EntryFailureText(result.EntryFailure(), result.FailedEntry());
    case HistoryError::Change:
        return step + ChangeFailureText(result.Change);
    case HistoryError::StoreFailed:
        return DescribeIoFailure(result.Io, "cannot write the change history");
    }
    return {};
}

int RunHistory(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("history", "expects one game folder");
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    const HistoryListing listing = ReadHistory(gameDir);
    if (listing.Error == HistoryError::Off)
        return Fail("the change history is off (HistorySteps is 0)");
    if (listing.Error != HistoryError::None)
        return Fail(DescribeIoFailure(listing.Io, "cannot read the change history"));
    for (const StepSummary& step : listing.Steps) {
        const std::time_t time = std::time_t(step.Time);
        std::tm utc{};
        char when[32] = "?";
        if (gmtime_r(&time, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        std::string entries;
        for (std::size_t i = 0; i < step.Entries.size(); ++i)
            entries += (i ? "," : "") + std::to_string(step.Entries[i]);
        if (step.EntryCount > int(step.Entries.size())) entries += ",...";
        std::printf("%llu\t%s\t%s\t%s\t%d\t%s\n", static_cast<unsigned long long>(step.Id),
                    step.Done ? "done" : "undone", when, StepText(step).c_str(), step.EntryCount,
                    entries.c_str());
    }
    return std::fflush(stdout) == 0 ? ExitOk : Fail("cannot write the list");
}

int RunMove(const char* name, const std::vector<std::string>& args, bool undo) {
    long long steps = 1;
    std::vector<std::string> positional;
    if (int status = ParseOptions(name, args,
                                  {{"--steps", true,
                                    [&](const std::string& value) {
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
    if (const std::string note = RecoveryNote(result.Recovery); !note.empty())
        std::fprintf(stderr, "visagist-cli: %s\n", note.c_str());
    if (result.Ok())
        std::printf("%s %d step%s, the last: %s\n", undo ? "undid" : "redid", result.Steps,
                    result.Steps == 1 ? "" : "s", StepText(result.Step).c_str());
    else if (result.Steps > 0)
        std::printf("%s %d step%s\n", undo ? "undid" : "redid", result.Steps,
                    result.Steps == 1 ? "" : "s");
    std::fflush(stdout);
    return result.Ok() ? ExitOk : Fail(HistoryFailureText(result, undo ? "undo" : "redo"));
}

int RunUndo(const CliContext&, const std::vector<std::string>& args) {
    return RunMove("undo", args, true);
}

int RunRedo(const CliContext&, const std::vector<std::string>& args) {
    return RunMove("redo", args, false);
}

} // namespace

VISAGIST_CLI_COMMAND(History, "history", "GAMEDIR",
                     "list the change history (number, done or undone, time UTC, what, entries)",
                     RunHistory);
VISAGIST_CLI_COMMAND(Undo, "undo", "GAMEDIR [--steps N]", "take back the last changes", RunUndo);
VISAGIST_CLI_COMMAND(Redo, "redo", "GAMEDIR [--steps N]", "do again the changes taken back",
                     RunRedo);

} // namespace visagist::cli
