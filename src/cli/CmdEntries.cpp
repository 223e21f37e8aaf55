// list, enable, blank and swap: the entry commands.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "game/Container.h"
#include "game/EntryChanges.h"
#include "game/OwnerNames.h"
#include "game/PortraitList.h"
#include "game/ProgramPaths.h"
#include "game/SideFileTables.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace visagist::cli {
namespace {

// A flag in the list's columns: 1 set, 0 clear, -1 when its file is missing.
int FlagColumn(std::optional<bool> flag) {
    return flag ? int(*flag) : -1;
}

int RunList(const CliContext& context, const std::vector<std::string>& args) {
    bool all = false, force = false;
    std::vector<std::string> positional;
    // The two flags may stand before or after the folder. Anything else counts as a folder, so a
    // misspelled flag beside the real folder ends in the usage error below.
    for (const std::string& arg : args) {
        if (arg == "--all")
            all = true;
        else if (arg == "--force")
            force = true;
        else
            positional.push_back(arg);
    }
    if (positional.size() != 1) return UsageError("list", "expects one game folder");
    std::string gameDir, containerPath;
    // --force matters only when the rollback cannot be done; otherwise both choices undo the
    // interrupted change before reading.
    if (int status = CheckGameDir(positional[0], gameDir, containerPath,
                                  force ? Interrupted::ReadAsItIs : Interrupted::RollBack))
        return status;

    PortraitListOptions options = ReadingListOptions(context, gameDir, all);
    options.ReadMicroHeads = false; // the lines show no icons
    // Each flag file is read once for the whole list; each row is printed as it is made.
    const FlagTable enabled(FlagKind::Enabled, gameDir);
    // The built-in flags come from the program's folder, the enabled ones above from the game's.
    const FlagTable builtIn(FlagKind::BuiltIn, context.ProgramDir);
    // Each line is put together here and written whole: printf's parsing of its formats would
    // cost more than reading the list.
    std::string line;
    // 24 bytes hold the longest 64-bit number, 20 characters with its sign, so to_chars cannot run
    // out of room. It writes no terminating zero; the returned end pointer gives append the
    // length.
    const auto column = [&line](std::int64_t number) {
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        line += '\t';
    };
    // The callback refers to locals of this function, so options must not be used for loading
    // after it returns. Rows written before a problem is reported stay in the output.
    options.TakeRow = [&](PortraitRow&& row) {
        line.clear();
        column(row.Entry);
        line += row.Name;
        line += '\t';
        column(FlagColumn(enabled.Flag(row.Entry)));
        column(FlagColumn(builtIn.Flag(row.Entry)));
        for (std::int64_t size : row.SlotSizes)
            column(size);
        // Each column ends with a tab, so the last tab is turned into the line's end. Entry 7
        // named Ann, enabled, with no built-in flag file, starts with the columns 7, Ann, 1 and
        // -1, and the image sizes follow.
        line.back() = '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    };
    const PortraitList list = LoadPortraitList(options);
    if (list.Problem != ListProblem::None) return Fail(ListFailureText(list));
    // Output is buffered, so a write error such as a full disk may show up only at the flush.
    return std::fflush(stdout) == 0 ? ExitOk : Fail("cannot write the list");
}

// Prints what opening the folder rolled back, then the failure, if any.
int Report(const EntryChangeResult& result, int entry) {
    // The note is printed for a failed change too, since the rollback happened either way, and
    // before the failure to keep the order of events.
    if (const std::string note = RecoveryNote(result.Recovery); !note.empty())
        std::fprintf(stderr, "visagist-cli: %s\n", note.c_str());
    return result.Ok() ? ExitOk : Fail(EntryFailureText(result, entry));
}

int RunEnable(const CliContext&, const std::vector<std::string>& args) {
    // The last argument is settled here as on or off, so the comparison with "on" below can take
    // the other value as off.
    if (args.size() != 3 || (args[2] != "on" && args[2] != "off"))
        return UsageError("enable", "expects a game folder, an entry and on or off");
    std::string gameDir, containerPath;
    int entry = 0;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    if (int status = CheckEntry("enable", args[1], containerPath, entry)) return status;
    return Report(SetEntryEnabled(gameDir, entry, args[2] == "on"), entry);
}

int RunBlank(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("blank", "expects a game folder and an entry");
    std::string gameDir, containerPath;
    int entry = 0;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    if (int status = CheckEntry("blank", args[1], containerPath, entry)) return status;
    // As the window's delete: entries from 2000 on are outside what the program edits.
    if (entry >= NamedEntryCount)
        return Fail("entry " + args[1] + ": entries from 2000 on cannot be deleted");
    return Report(BlankEntry(gameDir, entry), entry);
}

int RunSwap(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 3) return UsageError("swap", "expects a game folder and two entries");
    std::string gameDir, containerPath;
    int first = 0, second = 0;
    if (int status = CheckGameDir(args[0], gameDir, containerPath)) return status;
    if (int status = CheckEntry("swap", args[1], containerPath, first)) return status;
    if (int status = CheckEntry("swap", args[2], containerPath, second)) return status;
    // Compared as numbers after both were checked, so 5 and 05 are the same entry and a bad number
    // is still reported. There is nothing to exchange, and that is a success.
    if (first == second) return ExitOk;
    return Report(SwapEntryImages(gameDir, first, second), first);
}

} // namespace

// List names Unused because it records no step; the three commands below leave the field out and
// get its default, Recorded.
VISAGIST_CLI_COMMAND(List, "list", "GAMEDIR [--all] [--force]",
                     "list the entries (no file changes but undoing an interrupted change)",
                     RunList, StepHistory::Unused);
VISAGIST_CLI_COMMAND(Enable, "enable", "GAMEDIR ENTRY on|off", "switch an entry on or off",
                     RunEnable);
VISAGIST_CLI_COMMAND(Blank, "blank", "GAMEDIR ENTRY", "turn all four images into blanks", RunBlank);
VISAGIST_CLI_COMMAND(Swap, "swap", "GAMEDIR A B", "exchange the images of two entries", RunSwap);

} // namespace visagist::cli
