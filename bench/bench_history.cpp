// What the change history costs: `visagist-cli import` with the history on beside the same import
// with it off (HistorySteps=0), each on a fresh copy of the game, alternating which goes first;
// then the undo of each import with the history on beside that import. Done twice: for the
// four pictures of one entry (a single replace) and for the whole folder. Prints the medians,
// the ratios of the pairs against their goals, the peak memory, the build measured and the load.
//
// usage: bench_history --cli VISAGIST_CLI --game GAMEDIR --faces DIR --scratch DIR [--runs N]
#include "BenchProcess.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program folder whose settings keep `steps` steps (0: the history off), with no steps yet.
fs::path FreshHome(const fs::path& home, int steps) {
    fs::remove_all(home);
    fs::create_directories(home);
    std::ofstream(home / "visagist.Ini") << "[Option]\nHistorySteps=" << steps << "\n";
    return home;
}

struct Figures {
    bench::Pairs OnOff, UndoImport;
    long PeakOn = 0, PeakOff = 0;
};

void Measure(const std::string& cli, const fs::path& game, const fs::path& faces,
             const fs::path& scratch, int runs, Figures& figures) {
    const fs::path on = scratch / "on", off = scratch / "off";
    const bench::Redirect quiet{"/dev/null", ""};
    for (int run = 0; run < runs; ++run) {
        for (const fs::path& copy : {on, off})
            bench::CopyGame(game, copy);
        const fs::path homeOn = FreshHome(scratch / "home-on", 200);
        const fs::path homeOff = FreshHome(scratch / "home-off", 0);
        auto import = [&](const fs::path& home, const fs::path& copy) {
            return bench::RunProcess(
                bench::ImportCommand(cli, home.string(), copy.string(), faces.string()), quiet);
        };
        bench::ProcessEnd withHistory, without;
        if (run % 2 == 0) {
            withHistory = import(homeOn, on);
            without = import(homeOff, off);
        } else {
            without = import(homeOff, off);
            withHistory = import(homeOn, on);
        }
        const bench::ProcessEnd undo =
            bench::RunProcess({cli, "--home", homeOn.string(), "undo", on.string()}, quiet);
        if (!withHistory.Ok() || !without.Ok() || !undo.Ok())
            bench::Die("a run failed: import with history " + std::to_string(withHistory.Status) +
                       ", without " + std::to_string(without.Status) + ", undo " +
                       std::to_string(undo.Status));
        figures.OnOff.Add(withHistory.Seconds, without.Seconds);
        figures.UndoImport.Add(undo.Seconds, withHistory.Seconds);
        figures.PeakOn = std::max(figures.PeakOn, withHistory.PeakKiB);
        figures.PeakOff = std::max(figures.PeakOff, without.PeakKiB);
    }
}

// undoGoal 0: the undo is shown beside the import without a goal (the goal is the batch's).
void Print(const char* what, const Figures& figures, double onOffGoal, double undoGoal) {
    std::printf("%s\n", what);
    bench::PrintPairs("import, history on", "import, history off", figures.OnOff, "s", onOffGoal);
    bench::PrintPairs("undo of the import", "the import itself", figures.UndoImport, "s", undoGoal);
    std::printf("  peak memory: history on %.1f MiB, off %.1f MiB: %.1f MiB more (goal <= 64)\n",
                figures.PeakOn / 1024.0, figures.PeakOff / 1024.0,
                (figures.PeakOn - figures.PeakOff) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    bench::Arguments args;
    if (!args.Read(argc, argv, {"--cli", "--game", "--faces", "--scratch", "--runs"},
                   {"--cli", "--game", "--faces", "--scratch"},
                   "usage: bench_history --cli PATH --game DIR --faces DIR --scratch DIR "
                   "[--runs N]"))
        return 2;
    const std::string cli = args.Text("--cli"), game = args.Text("--game"),
                      faces = args.Text("--faces"), scratch = args.Text("--scratch");
    const int runs = args.Number("--runs", 3);
    // One entry's four pictures: the replace of a single entry.
    const fs::path one = fs::path(scratch) / "one-entry";
    fs::create_directories(one);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(faces)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        if (entry.path().filename().string().rfind("0001_", 0) == 0)
            fs::copy_file(entry.path(), one / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }

    Figures single, batch;
    Measure(cli, game, one, fs::path(scratch) / "single", runs, single);
    Measure(cli, game, faces, fs::path(scratch) / "batch", runs, batch);
    Print("one entry's four pictures (a single replace), whole process", single, 1.10, 0);
    Print(("the whole folder, " + std::to_string(files) + " png files").c_str(), batch, 1.25, 1.0);
    bench::PrintBuildAndLoad();
    return 0;
}
