// backup GAMEDIR ENTRY and restore GAMEDIR ENTRY: the backups taken before a replacement, in the
// Backup folder of the program folder (--home).
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "game/Backup.h"

#include <array>
#include <cstdio>

namespace visagist::cli {
namespace {

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned; "Backup/a.bmp" gives "a.bmp".
std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The game folder and the entry both commands take; ExitOk or the reason already printed.
int CheckArguments(const char* command, const std::vector<std::string>& args,
                   std::string& containerPath, int& entry) {
    if (args.size() != 2) return UsageError(command, "expects a game folder and an entry");
    std::string gameDir;
    // Runs before CheckEntry, which needs the containerPath filled here. By its default argument
    // it also rolls back an interrupted change, or refuses when it cannot, so neither command
    // works on half-changed images.
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    return CheckEntry(command, args[1], containerPath, entry);
}

// One line per type: the backup file's name and what became of it.
template <typename Outcome>
void PrintSlots(const std::string& programDir, int entry,
                const std::array<Outcome, SlotCount>& slots) {
    // Slots count from 0 in the array, while backup paths and the output count types from 1:
    // slots[0] is printed as type 1.
    for (int slot = 0; slot < SlotCount; ++slot)
        std::printf("type %d: %s %s\n", slot + 1,
                    FileName(BackupFilePath(programDir, entry, slot + 1)).c_str(),
                    OutcomeText(slots[slot]));
    // Sent out before a caller prints a failure on stderr, so the lines keep their order when both
    // streams go to one place.
    std::fflush(stdout);
}

int RunBackup(const CliContext& context, const std::vector<std::string>& args) {
    std::string containerPath;
    int entry = 0;
    if (int status = CheckArguments("backup", args, containerPath, entry)) return status;

    const BackupReport report = BackupEntry(context.ProgramDir, containerPath, entry);
    // Tested before the slots are printed: such an entry gets no backup, and that counts as
    // success.
    if (report.Extended) {
        std::printf("entry %d is not one of the game's own portraits: no backup is taken\n", entry);
        return ExitOk;
    }
    PrintSlots(context.ProgramDir, entry, report.Slots);
    if (report.Ok()) return ExitOk;
    // Type 1 serves only to get a path from which the folder is taken.
    return Fail("entry " + args[1] + ": not every image could be saved in " +
                FolderOf(BackupFilePath(context.ProgramDir, entry, 1)));
}

int RunRestore(const CliContext& context, const std::vector<std::string>& args) {
    std::string containerPath;
    int entry = 0;
    if (int status = CheckArguments("restore", args, containerPath, entry)) return status;

    const RestoreReport report =
        RestoreEntry(context.ProgramDir, containerPath, entry, PixelBudget(context));
    // Having nothing to restore is a success, and it is settled first so that no slot lines are
    // printed.
    if (!report.AnyBackup()) {
        std::printf("entry %d has no backups\n", entry);
        return ExitOk;
    }
    PrintSlots(context.ProgramDir, entry, report.Slots);
    return report.Ok() ? ExitOk : Fail("entry " + args[1] + ": the restore is incomplete");
}

} // namespace

VISAGIST_CLI_COMMAND(Backup, "backup", "GAMEDIR ENTRY",
                     "save the entry's images not yet saved in the Backup folder", RunBackup);
VISAGIST_CLI_COMMAND(Restore, "restore", "GAMEDIR ENTRY",
                     "write the entry's backups back and remove them", RunRestore);

} // namespace visagist::cli
