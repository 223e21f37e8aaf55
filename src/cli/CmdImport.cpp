// import GAMEDIR DIR: writes the picture files of a folder named "DDDD_*_T.EEE" into the images
// they name (entry DDDD, type T).
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "game/Import.h"

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>

namespace visagist::cli {
namespace {

constexpr const char* Command = "import";

struct ImportArguments {
    std::string GameDir, Folder;
    // Also the index into ImageKindExtensions and KindOptionNames, so the number has to agree with
    // the order of both.
    int Kind = 1; // PNG
    bool Backup = false;
    bool DryRun = false;
    unsigned Jobs = 0;
};

// Returns ExitOk, or the usage error already printed.
int ParseArguments(const std::vector<std::string>& args, ImportArguments& parsed) {
    std::vector<std::string> positional;
    if (int status = ParseOptions(Command, args,
                                  {FlagOption("--backup", parsed.Backup),
                                   FlagOption("--dry-run", parsed.DryRun), KindOption(parsed.Kind),
                                   JobsOption(parsed.Jobs)},
                                  positional))
        return status;
    if (positional.size() != 2)
        return UsageError(Command, "expects a game folder and a folder of pictures");
    parsed.GameDir = positional[0];
    parsed.Folder = positional[1];
    return ExitOk;
}

// Gives the word for the last column of a dry run. The switch has no default, so a compiler can
// warn when a new state lacks its word.
const char* TargetText(TargetState state) {
    switch (state) {
    case TargetState::Full:
        return "full";
    case TargetState::Blank:
        return "blank";
    case TargetState::Missing:
        return "missing";
    }
    return "";
}

// Finds the files by name first, then either lists their targets (--dry-run) or imports them and
// reports row by row. Failure details go to stderr and the summary to stdout.
int RunImport(const CliContext& context, const std::vector<std::string>& args) {
    ImportArguments parsed;
    if (int status = ParseArguments(args, parsed)) return status;
    std::string gameDir, containerPath;
    if (int status = CheckGameDir(parsed.GameDir, gameDir, containerPath)) return status;
    // The resolved spelling is used from here on, while the error message shows the folder as the
    // user typed it.
    std::string folder = ResolveCaseInsensitive(parsed.Folder);
    if (!DirectoryExists(folder)) return Fail(parsed.Folder + ": no such folder");
    if (folder.back() != '/') folder += '/';

    const std::vector<ImportRow> rows = FindImportFiles(folder, parsed.Kind);
    // Finding no file is not an error: the command explains the expected names and ends with
    // ExitOk. Each other kind is searched too, so a folder of 12 BMP files leads to "12 files are
    // named so" and the option to add.
    if (rows.empty()) {
        std::printf("no file in %s is named DDDD_*_T%s\n", folder.c_str(),
                    ImageKindExtensions[parsed.Kind]);
        // Pictures of another kind are what a newcomer has: name the option that takes them.
        for (int kind = 0; kind < int(KindOptionNames.size()); ++kind)
            if (kind != parsed.Kind)
                if (const std::size_t count = FindImportFiles(folder, kind).size(); count > 0)
                    std::printf("%zu %s named so: add --kind %s\n", count,
                                count == 1 ? "file is" : "files are",
                                KindOptionNames[std::size_t(kind)]);
        return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
    }

    // Leaves before the request is built, so ImportFiles is never reached in a dry run.
    if (parsed.DryRun) {
        // Indexed by the number behind TargetState. The summary prints slots 0, 1 and 2 as full,
        // blank and missing, so the enumerators must keep that order, and a fourth state would
        // need a larger array.
        int counts[3] = {};
        for (const ImportRow& row : rows) {
            const TargetState state = InspectTarget(containerPath, row.Entry, row.Type);
            ++counts[int(state)];
            std::printf("%s\t%d\t%d\t%s\n", row.FileName.c_str(), row.Entry, row.Type,
                        TargetText(state));
        }
        std::printf("dry run: %zu files; %d full, %d blank, %d missing images; nothing written\n",
                    rows.size(), counts[0], counts[1], counts[2]);
        return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
    }

    // Freed picture and journal buffers stay with the process for the next group instead of going
    // back to the system, which would fault every page of them in again.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);

    ImportRequest request;
    request.Folder = folder;
    request.ContainerPath = containerPath;
    request.ProgramDir = context.ProgramDir;
    // A copy: rows itself is still needed after the import, where the report takes file names and
    // entry numbers from it.
    request.Rows = rows;
    request.Backup = parsed.Backup;
    request.Jobs = parsed.Jobs;
    request.Pictures = ToolPictureOptions(context);
    ProgressLine progress("importing: %d of %d");
    request.Progress = [&progress](const ImportProgress& step) {
        progress.Show(step.Done, step.Total);
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    const ImportResult result = ImportFiles(request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.End();

    // Files that have gone get their own count, separate from result.Failed, which the summary
    // prints as "failed".
    int missing = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Pairs results with files by position, so result.Rows must hold one element per row in
        // the same order, even when the run stopped early.
        const ImportRowResult& row = result.Rows[i];
        if (row.Status == ImportStatus::Failed)
            std::fprintf(stderr, "visagist-cli: %s: %s\n", rows[i].FileName.c_str(),
                         ImportRowFailureText(row, rows[i], request.Pictures.MaxPixels).c_str());
        // Independent of the status test above, as a row can be imported and still have missed its
        // backup.
        if (row.BackupMissed)
            std::fprintf(stderr, "visagist-cli: %s: %s\n", rows[i].FileName.c_str(),
                         ImportBackupMissedText(rows[i]).c_str());
        if (row.Error == ImportRowError::FileMissing) {
            ++missing;
            std::fprintf(stderr, "visagist-cli: %s: %s, not imported\n", rows[i].FileName.c_str(),
                         ImportRowFailureText(row, rows[i], request.Pictures.MaxPixels).c_str());
        }
    }
    // Fail is called here for its message alone. The run goes on to the summary, and the exit
    // status comes from result.Ok() at the end.
    if (result.Error == ImportRunError::NotAContainer)
        Fail(containerPath + ": not a readable portrait container");
    if (result.Error == ImportRunError::ChangeFailed) Fail(ChangeFailureText(result.Change));

    std::printf("imported %d of %zu files in %.3f s", result.Imported, rows.size(), seconds);
    if (result.Failed) std::printf(", %d failed", result.Failed);
    if (missing) std::printf(", %d gone", missing);
    // Done counts the rows dealt with, so 10 files with Done at 7 print ", 3 not tried". Like the
    // other counts, it is left out when zero.
    if (const int left = int(rows.size()) - result.Done) std::printf(", %d not tried", left);
    std::printf("\n");
    if (std::fflush(stdout) != 0) return ExitFailed;
    return result.Ok() ? ExitOk : ExitFailed;
}

} // namespace

VISAGIST_CLI_COMMAND(Import, "import",
                     "GAMEDIR DIR [--kind bmp|png|jpg|tga] [--backup] [--dry-run] [--jobs N]",
                     "write the pictures named DDDD_*_T.EEE into the images they name", RunImport);

} // namespace visagist::cli
