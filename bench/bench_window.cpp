// The window program's start and its load of a 2000-entry game, each round in fresh processes
// on the X server of DISPLAY (run-window.sh starts Xvfb), ours and the peer alternating:
//   start: from the spawn of `visagist --home HOME` (HOME's settings name the game, so the
//          window loads it as it opens) to the window's first frame;
//   load:  from the start of that load (what a click on "读取游戏文件" starts) to the list's
//          first frame after it.
// The window writes the moments on stderr when VISAGIST_PAINT_TIMES is set (MainWindow). The
// peer is this program started again (--peer): a plain Qt window with a tree of rows that, after
// its first frame, reads the list with pread as the list benchmark's peer does, micro heads
// included, and shows one row per listed entry with its name and icon.
// Prints the medians, the ratios of the alternating pairs, the goals (start <= 300 ms, load <=
// 120 ms, on our medians), the build measured and the machine's load.
//
//   bench_window VISAGIST GAMEDIR [ROUNDS]
#include "BenchProcess.h"
#include "PeerList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;

// The moments as the window writes them: "visagist-paint-time MOMENT NANOSECONDS".
void PrintMoment(const char* moment) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "visagist-paint-time %s %lld\n", moment,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

// The peer's window: the moment of its first frame (after the expose that draws it), then the
// load, then the moment of the tree's first frame after it.
class PeerWindow final : public QMainWindow {
public:
    PeerWindow(std::string gameDir, std::string programDir)
        : gameDir_(std::move(gameDir)), programDir_(std::move(programDir)) {
        tree_ = new QTreeWidget(this);
        tree_->setHeaderLabels({QStringLiteral("entry"), QStringLiteral("name")});
        tree_->setRootIsDecorated(false);
        tree_->setUniformRowHeights(true);
        setCentralWidget(tree_);
        resize(670, 536);
    }

    void Watch() {
        windowHandle()->installEventFilter(this);
        tree_->viewport()->installEventFilter(this);
        installEventFilter(this);
    }

    // As the window program's: each moment when the frame is drawn, the event that draws it
    // (the first expose, the update request whose frame paints the tree) handed over here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!shown_ && watched == windowHandle() && event->type() == QEvent::Expose) {
            shown_ = true;
            QCoreApplication::sendEvent(watched, event);
            PrintMoment("window");
            QTimer::singleShot(0, this, [this] { Load(); });
            return true;
        }
        if (loaded_ && watched == tree_->viewport() && event->type() == QEvent::Paint)
            treePainted_ = true;
        if (loaded_ && !resending_ && watched == this && event->type() == QEvent::UpdateRequest) {
            resending_ = true;
            QCoreApplication::sendEvent(watched, event);
            resending_ = false;
            if (treePainted_) {
                loaded_ = false;
                PrintMoment("list");
            }
            return true;
        }
        return false;
    }

private:
    void Load() {
        PrintMoment("load");
        QList<QTreeWidgetItem*> items;
        bench::PeerList(gameDir_, programDir_, true, [&items](const bench::PeerRow& row) {
            auto* item =
                new QTreeWidgetItem({QString::number(row.Entry), QString::fromStdString(row.Name)});
            if (row.Icon)
                item->setIcon(
                    0, QPixmap::fromImage(QImage(row.Icon, 32, 32, 32 * 4, QImage::Format_ARGB32)));
            items.push_back(item);
        });
        tree_->addTopLevelItems(items);
        if (!items.empty()) tree_->setCurrentItem(items.front());
        loaded_ = true;
    }

    std::string gameDir_, programDir_;
    QTreeWidget* tree_ = nullptr;
    bool shown_ = false, loaded_ = false, treePainted_ = false, resending_ = false;
};

int RunPeer(int argc, char** argv) {
    QApplication app(argc, argv);
    PeerWindow window(argv[2], argv[3]);
    window.show();
    window.Watch();
    return QApplication::exec();
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// The moments a started window wrote, read from its stderr file until "list" is there (or the
// time runs out), in seconds after the spawn; the process is then ended.
std::map<std::string, double> Moments(const std::vector<std::string>& args,
                                      const std::string& stderrFile) {
    const bench::Child child = bench::Start(args, {"/dev/null", stderrFile});
    const std::int64_t spawned =
        std::chrono::duration_cast<std::chrono::nanoseconds>(child.Started.time_since_epoch())
            .count();
    std::map<std::string, double> moments;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!moments.count("list") && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::ifstream lines(stderrFile);
        std::string tag, moment;
        long long ns = 0;
        while (lines >> tag) {
            if (tag != "visagist-paint-time") {
                lines.ignore(1 << 20, '\n');
                continue;
            }
            if (lines >> moment >> ns) moments[moment] = double(ns - spawned) * 1e-9;
        }
    }
    ::kill(child.Pid, SIGTERM);
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    if (!moments.count("window") || !moments.count("load") || !moments.count("list"))
        bench::Die(args[0] + " wrote no paint times (see " + stderrFile + ")");
    return moments;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peer") == 0) return RunPeer(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_window VISAGIST GAMEDIR [ROUNDS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) bench::Die("no DISPLAY: run it on an X server (run-window.sh)");
    const std::string program = argv[1];
    std::string gameDir = argv[2];
    if (gameDir.back() != '/') gameDir += '/';
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;

    // The program's folder names the game, so that the window loads it as it opens; data.bin
    // as the program makes it, shared with the peer.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "visagist-window";
    std::filesystem::create_directories(home);
    {
        std::ofstream ini(home / "visagist.Ini", std::ios::trunc);
        ini << "[Option]\nGamePath=" << gameDir << "\n";
    }
    const std::string homeDir = home.string() + "/";
    if (!std::filesystem::exists(home / "data.bin")) {
        // The first start writes data.bin; it is not timed.
        ::setenv("VISAGIST_PAINT_TIMES", "1", 1);
        Moments({program, "--home", homeDir}, homeDir + "first.err");
    }
    ::setenv("VISAGIST_PAINT_TIMES", "1", 1);
    const std::string self = SelfPath();

    bench::Pairs start, load;
    for (int round = 0; round < rounds + 1; ++round) {
        std::map<std::string, double> ours, peer;
        auto runOurs = [&] { ours = Moments({program, "--home", homeDir}, homeDir + "ours.err"); };
        auto runPeer = [&] {
            peer = Moments({self, "--peer", gameDir, homeDir}, homeDir + "peer.err");
        };
        bench::InTurn(round, runOurs, runPeer);
        if (round == 0) continue; // warm-up
        start.Add(ours["window"], peer["window"]);
        load.Add(ours["list"] - ours["load"], peer["list"] - peer["load"]);
    }

    std::printf("window of %s with %s, %d rounds, DISPLAY %s\n", program.c_str(), gameDir.c_str(),
                rounds, std::getenv("DISPLAY"));
    bench::PrintPairs("start to the window's first frame", "peer: plain Qt window", start, "ms");
    std::printf("  start to visible median %.1f ms (goal <= 300 ms: %s)\n",
                bench::Median(start.Ours) * 1e3,
                bench::Median(start.Ours) <= 0.300 ? "met" : "NOT met");
    bench::PrintPairs("load to the list's first frame", "peer: pread + QTreeWidget", load, "ms");
    std::printf("  click to the list painted median %.1f ms (goal <= 120 ms: %s)\n",
                bench::Median(load.Ours) * 1e3,
                bench::Median(load.Ours) <= 0.120 ? "met" : "NOT met");
    bench::PrintBuildAndLoad();
    return 0;
}
