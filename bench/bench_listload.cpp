// The entry list of a game folder beside a peer that performs the same reads with pread, in one
// run, alternating:
//   start:   `visagist-cli --help`, the whole process, beside this program started again doing
//            nothing (--peer-start);
//   process: `visagist-cli list GAMEDIR`, the whole process, beside this program started again
//            as the peer (--peer), which reads and prints the same list (no icons: the lines
//            show none, so neither side reads the micro heads' pixels);
//   load:    the window's load (LoadPortraitList, icons included) in this process beside the
//            peer's reads with the micro heads.
// Prints both medians, the ratios of the alternating pairs beside their goals, the peak memory
// of each side, the build measured and the machine's load.
//
//   bench_listload CLI GAMEDIR [ROUNDS]   (GAMEDIR: e.g. a 2000-entry demo game)
#include "BenchProcess.h"
#include "game/PortraitList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace visagist;

namespace {

using bench::Clock;

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool ReadAll(int fd, void* data, std::size_t n, std::int64_t pos) {
    return fd >= 0 && ::pread(fd, data, n, pos) == ssize_t(n);
}

// The owner name of data.bin (four UTF-16 units) in UTF-8, or the entry number.
std::string Name(const std::vector<std::uint8_t>& names, int entry) {
    std::string name;
    for (int unit = 0; entry < 2000 && unit < 4; ++unit) {
        const unsigned c = names[8 * entry + 2 * unit] | names[8 * entry + 2 * unit + 1] << 8;
        if (c == 0) break;
        if (c < 0x80) {
            name += char(c);
        } else if (c < 0x800) {
            name += char(0xC0 | c >> 6);
            name += char(0x80 | (c & 0x3F));
        } else {
            name += char(0xE0 | c >> 12);
            name += char(0x80 | (c >> 6 & 0x3F));
            name += char(0x80 | (c & 0x3F));
        }
    }
    return name.empty() ? std::to_string(entry) : name;
}

// One image set's item table, read once.
struct ImageSet {
    std::int64_t base = 0;
    std::uint32_t entries = 0;
    std::vector<std::uint8_t> items; // 8 bytes per entry: position relative to the set, size

    std::int64_t Size(int entry) const {
        return std::uint32_t(entry) < entries ? U32(&items[8 * entry + 4]) : -1;
    }
    std::int64_t Position(int entry) const { return base + U32(&items[8 * entry]); }
};

// The reads the list needs, each done once: the file header and block table, every set's header
// and item table, data.bin and the enable table whole; then, withIcons, for every listed entry
// (small head larger than the 48-byte blank) its micro head's texture header and pixels in one
// read. Prints one line per listed entry as the command does: entry, name, enable flag,
// built-in flag, the four sizes. Returns the number of listed entries.
std::size_t PeerList(const std::string& gameDir, const std::string& programDir, bool withIcons,
                     FILE* out) {
    const int fd = ::open((gameDir + "resfiles_01.bin").c_str(), O_RDONLY | O_CLOEXEC);
    std::uint8_t head[16];
    if (!ReadAll(fd, head, sizeof head, 0)) return 0;
    const std::uint32_t blockCount = std::min<std::uint32_t>(U32(head + 4), 4);
    std::vector<std::uint8_t> blocks(8 * std::size_t(blockCount));
    if (!ReadAll(fd, blocks.data(), blocks.size(), 16)) return 0;
    std::vector<ImageSet> sets(blockCount);
    for (std::uint32_t slot = 0; slot < blockCount; ++slot) {
        ImageSet& set = sets[slot];
        set.base = U32(&blocks[8 * slot]);
        std::uint8_t setHead[32];
        if (!ReadAll(fd, setHead, sizeof setHead, set.base)) return 0;
        set.entries = U32(setHead + 4);
        set.items.resize(8 * std::size_t(set.entries));
        if (!ReadAll(fd, set.items.data(), set.items.size(), set.base + U32(setHead + 8))) return 0;
    }

    std::vector<std::uint8_t> names(16250), enable(262);
    const int namesFd = ::open((programDir + "data.bin").c_str(), O_RDONLY | O_CLOEXEC);
    const bool haveNames = ReadAll(namesFd, names.data(), names.size(), 0);
    const int enableFd = ::open((gameDir + "Data/KAODATA.S12").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t enableBytes = enableFd >= 0 ? ::pread(enableFd, enable.data(), 262, 0) : -1;

    std::vector<std::uint8_t> micro(44 + 32 * 32 * 4);
    std::size_t listed = 0;
    const int count = sets.empty() ? 0 : int(sets[0].entries);
    for (int entry = 0; entry < count; ++entry) {
        if (sets[0].Size(entry) <= 48) continue;
        if (withIcons && sets.size() > 1 && sets[1].Size(entry) > 48 &&
            !ReadAll(fd, micro.data(), micro.size(), sets[1].Position(entry)))
            return 0;
        const std::size_t byte = 12 + std::size_t(entry) / 8;
        // Flags are stored highest bit first.
        const int enabled =
            enableBytes > ssize_t(byte) ? (enable[byte] >> (7 - entry % 8)) & 1 : -1;
        const int builtIn =
            haveNames && entry < 2000 ? (names[16000 + entry / 8] >> (7 - entry % 8)) & 1 : -1;
        std::fprintf(out, "%d\t%s\t%d\t%d", entry, Name(names, entry).c_str(), enabled, builtIn);
        for (const ImageSet& set : sets)
            std::fprintf(out, "\t%lld", static_cast<long long>(set.Size(entry)));
        std::fputc('\n', out);
        ++listed;
    }
    ::close(fd);
    if (namesFd >= 0) ::close(namesFd);
    if (enableFd >= 0) ::close(enableFd);
    return listed;
}

template <typename F> double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return bench::Since(start);
}

// Runs args with its standard output thrown away; exits on failure.
bench::ProcessEnd RunProcess(const std::vector<std::string>& args) {
    const bench::ProcessEnd end = bench::RunProcess(args, {"/dev/null", ""});
    if (!end.Ok()) bench::Die(args[0] + " failed");
    return end;
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--peer-start") == 0) return 0;
    if (argc == 4 && std::strcmp(argv[1], "--peer") == 0)
        return PeerList(argv[2], argv[3], false, stdout) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_listload CLI GAMEDIR [ROUNDS]\n");
        return 2;
    }
    const std::string cli = argv[1];
    std::string gameDir = argv[2];
    if (gameDir.back() != '/') gameDir += '/';
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // The program folder as the program makes it: a data.bin with no names and every built-in
    // flag set.
    const std::string programDir =
        (std::filesystem::temp_directory_path() / "visagist-bench-home/").string();
    std::filesystem::create_directories(programDir);
    {
        std::vector<std::uint8_t> dataBin(16250, 0);
        std::fill(dataBin.begin() + 16000, dataBin.end(), 0xFF);
        FILE* f = std::fopen((programDir + "data.bin").c_str(), "wb");
        std::fwrite(dataBin.data(), 1, dataBin.size(), f);
        std::fclose(f);
    }
    const std::string self = SelfPath();

    PortraitListOptions options;
    options.ProgramDir = programDir;
    options.IniPath = programDir + "visagist.Ini";
    options.GameDir = gameDir;
    options.SystemLocale = 1033;
    options.ApplyEnableChanges = false;

    FILE* devNull = std::fopen("/dev/null", "w");
    std::size_t rows = 0, peerRows = 0;
    bench::Pairs help, process, load;
    long cliPeak = 0, peerPeak = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        // Alternate which goes first, so that neither always runs on the other's warm caches.
        bench::ProcessEnd ours, peer;
        double ourLoad = 0, peerLoad = 0;
        bench::ProcessEnd ourHelp, peerStart;
        auto runOurs = [&] {
            ourHelp = RunProcess({cli, "--help"});
            ours = RunProcess({cli, "--home", programDir, "list", gameDir});
            ourLoad = Seconds([&] { rows = LoadPortraitList(options).Rows.size(); });
        };
        auto runPeer = [&] {
            peerStart = RunProcess({self, "--peer-start"});
            peer = RunProcess({self, "--peer", gameDir, programDir});
            peerLoad = Seconds([&] { peerRows = PeerList(gameDir, programDir, true, devNull); });
        };
        if (round % 2) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
        if (round == 0) continue; // warm-up
        help.Add(ourHelp.Seconds, peerStart.Seconds);
        process.Add(ours.Seconds, peer.Seconds);
        load.Add(ourLoad, peerLoad);
        cliPeak = std::max(cliPeak, ours.PeakKiB);
        peerPeak = std::max(peerPeak, peer.PeakKiB);
    }
    std::fclose(devNull);

    std::printf("list of %s: %zu rows (peer %zu), %d rounds\n", gameDir.c_str(), rows, peerRows,
                rounds);
    bench::PrintPairs("visagist-cli --help, whole process", "peer process that only starts", help,
                      "ms");
    std::printf("  visagist-cli --help median %.2f ms (goal <= 12 ms: %s)\n",
                bench::Median(help.Ours) * 1e3,
                bench::Median(help.Ours) <= 0.012 ? "met" : "NOT met");
    bench::PrintPairs("visagist-cli list, whole process", "peer process, pread", process, "ms",
                      1.3);
    bench::PrintPairs("window load (LoadPortraitList)", "peer reads in this process", load, "ms",
                      2.0);
    std::printf("peak memory: visagist-cli list %.1f MiB (goal <= 64 MiB), peer %.1f MiB\n",
                cliPeak / 1024.0, peerPeak / 1024.0);
    bench::PrintBuildAndLoad();
    return 0;
}
