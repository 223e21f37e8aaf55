// check GAMEDIR [--repair]: reads the container, the enable table and the journal and lists
// what is wrong, changing nothing; --repair rolls back an interrupted change first.
#include "cli/ChangeText.h"
#include "cli/Cli.h"
#include "game/Check.h"
#include "game/Journal.h"

#include <cstdio>
#include <string>

namespace visagist::cli {
namespace {

std::string PlaceText(const CheckPlace& place) {
    if (place.Set < 0) return "the file header";
    const std::string set = "image set " + std::to_string(place.Set);
    if (place.Entry < 0) return set + (place.Table ? " (its header and tables)" : "");
    return set + ", entry " + std::to_string(place.Entry);
}

std::string Bytes(std::int64_t count) {
    return std::to_string(count) + " bytes";
}
std::string At(const CheckFinding& f) {
    return " (at " + std::to_string(f.Offset) + ", " + Bytes(f.Size) + ")";
}

std::string CheckFindingText(const CheckFinding& f) {
    const std::string where = PlaceText(f.Where);
    switch (f.Problem) {
    case CheckProblem::CannotOpen:
        return "the container cannot be opened";
    case CheckProblem::NotContainer:
        return "not a portrait container (it does not begin with LINK)";
    case CheckProblem::HeaderCut:
        return "the file header and block table (" + Bytes(f.Size) +
               ") run past the end of the file";
    case CheckProblem::TooFewBlocks:
        return "only " + std::to_string(f.Value) + " blocks, fewer than the four image sets";
    case CheckProblem::BlockOutside:
        return "block " + std::to_string(f.Where.Set) + " lies past the end of the file" + At(f);
    case CheckProblem::SetNotImageSet:
        return "block " + std::to_string(f.Where.Set) + " is not an image set" + At(f);
    case CheckProblem::TablesOutside:
        return where + ": the tables run past the end of the file" + At(f);
    case CheckProblem::TablesMisplaced:
        return where + ": the tables are not where the game keeps them (a rebuild refuses this)";
    case CheckProblem::EntryCountsDiffer:
        return where + ": holds " + std::to_string(f.Value) +
               " entries, another number than image set 0";
    case CheckProblem::ImageOutside:
        return where + ": the image runs past the end of the file" + At(f);
    case CheckProblem::ImageTooSmall:
        return where + ": the image is smaller than the 48-byte blank image" + At(f);
    case CheckProblem::ImageSizeMismatch:
        return where + ": the texture header gives " + Bytes(f.Value) + ", the item row " +
               Bytes(f.Size) + " (at " + std::to_string(f.Offset) + ")";
    case CheckProblem::ImagesOverlap:
        return where + " and " + PlaceText(f.Other) + " share " + Bytes(f.Size) + " at " +
               std::to_string(f.Offset);
    case CheckProblem::ImageOverlapsTable:
        return where + " reaches into the tables of " + PlaceText(f.Other) + At(f);
    case CheckProblem::TablesOverlap:
        return where + " and " + PlaceText(f.Other) + ": tables share " + Bytes(f.Size) + " at " +
               std::to_string(f.Offset);
    case CheckProblem::EnableTableMissing:
        return "Data/KAODATA.S12: no enable table";
    case CheckProblem::EnableTableShort:
        return "Data/KAODATA.S12: " + Bytes(f.Value) + " are too few for every entry's bit";
    case CheckProblem::JournalPending:
        return "an interrupted change waits to be rolled back: it would restore " +
               std::to_string(f.Value) + " ranges (" + Bytes(f.Size) + ")" +
               (f.Offset > 0 ? " and cut " + Bytes(f.Offset) + " off the container" : "") +
               "; check --repair or the next opening rolls it back";
    case CheckProblem::JournalMismatch:
        return "the journal does not fit the container (changed after the interruption): "
               "nothing will be rolled back, and every change is refused until it is removed";
    case CheckProblem::JournalTorn:
        return "a journal that was cut short (nothing to undo); the next change removes it";
    case CheckProblem::JournalStale:
        return "a journal of an earlier container file; the next change removes it";
    case CheckProblem::JournalUnreadable:
        return "the journal cannot be read";
    }
    return "unknown problem";
}

int RunCheck(const CliContext&, const std::vector<std::string>& args) {
    bool repair = false;
    std::vector<std::string> positional;
    if (int status = ParseOptions("check", args, {FlagOption("--repair", repair)}, positional))
        return status;
    if (positional.size() != 1) return UsageError("check", "expects one game folder");
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(positional[0], gameDir, containerPath, Interrupted::LeaveAlone))
        return status;
    if (repair) {
        const ReadingRecovery recovery = RollBackBeforeReading(gameDir);
        if (recovery.RolledBack())
            std::printf("rolled back an interrupted change (%zu ranges restored)\n",
                        recovery.Recovery.Ranges);
        if (recovery.HalfDone())
            std::printf("cannot roll back: %s\n", ChangeFailureText(recovery.Failure).c_str());
    }

    const CheckReport report = CheckGameFolder(gameDir);
    for (const CheckFinding& finding : report.Findings)
        std::printf("%s\n", CheckFindingText(finding).c_str());
    if (report.FindingCount > std::int64_t(report.Findings.size()))
        std::printf("... and %lld more\n",
                    static_cast<long long>(report.FindingCount - report.Findings.size()));
    if (report.Clean())
        std::printf("no problems found\n");
    else
        std::printf("%lld problems found\n", static_cast<long long>(report.FindingCount));
    if (report.RebuiltSize >= 0)
        std::printf("a rebuild would reclaim %lld bytes\n",
                    static_cast<long long>(report.Reclaimable()));
    else
        std::printf("a rebuild would refuse this container\n");
    if (std::fflush(stdout) != 0) return Fail("cannot write the findings");
    return report.Clean() ? ExitOk : ExitFailed;
}

} // namespace

VISAGIST_CLI_COMMAND(Check, "check", "GAMEDIR [--repair]",
                     "check the container, enable table and journal (no file changes; --repair "
                     "rolls back an interrupted change)",
                     RunCheck);

} // namespace visagist::cli
