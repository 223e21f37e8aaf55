// The list load of a game folder beside a baseline that performs the same reads with pread on
// one open descriptor. Prints both medians, the ratio and the peak memory of the process.
//
//   bench_listload GAMEDIR [ROUNDS]   (GAMEDIR: e.g. a 2000-entry demo game)
#include "game/PortraitList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace visagist;

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

struct Located {
    std::int64_t image = 0, size = 0;
    std::uint32_t entries = 0;
};

// The reads of one slot lookup: file header with the block row, set header, info row, item row.
bool Locate(int fd, int slot, int entry, Located& out) {
    std::uint8_t head[48], set[20], info[4], item[8];
    if (pread(fd, head, 16 + 8 * (slot + 1), 0) != 16 + 8 * (slot + 1)) return false;
    const std::int64_t base = U32(head + 16 + 8 * slot);
    if (pread(fd, set, 20, base) != 20 || std::uint32_t(entry) >= U32(set + 4)) return false;
    if (pread(fd, info, 4, base + U32(set + 16) + 12 * entry + 4) != 4) return false;
    if (pread(fd, item, 8, base + U32(set + 8) + 8 * entry) != 8) return false;
    out.entries = U32(set + 4);
    out.image = base + U32(item);
    out.size = U32(item + 4);
    return true;
}

// What the load reads, done directly: every small head's size; for a listed entry its name, the
// four slots and the micro head's pixels; the enable-table byte of an entry that is not listed.
std::size_t BaselineLoad(const std::string& gameDir, const std::string& programDir) {
    const int fd = ::open((gameDir + "resfiles_01.bin").c_str(), O_RDONLY);
    const int names = ::open((programDir + "data.bin").c_str(), O_RDONLY);
    const int table = ::open((gameDir + "Data/KAODATA.S12").c_str(), O_RDWR);
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    std::size_t listed = 0;
    Located first;
    const int count = Locate(fd, 0, 0, first) ? int(first.entries) : 0;
    for (int entry = 0; entry < count; ++entry) {
        Located small;
        if (!Locate(fd, 0, entry, small)) break;
        if (small.size <= 48) {
            std::uint8_t byte;
            pread(table, &byte, 1, 12 + entry / 8);
            continue;
        }
        std::uint8_t name[8];
        pread(names, name, 8, 8 * entry);
        for (int slot = 0; slot < 4; ++slot) {
            Located image;
            if (!Locate(fd, slot, entry, image)) continue;
            if (slot == 1 && image.size != 48) {
                std::uint8_t dimension;
                pread(fd, &dimension, 1, image.image + 38);
                pread(fd, pixels.data(), pixels.size(), image.image + 44);
            }
        }
        ++listed;
    }
    ::close(fd);
    ::close(names);
    ::close(table);
    return listed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listload GAMEDIR [ROUNDS]\n");
        return 2;
    }
    std::string gameDir = argv[1];
    if (gameDir.back() != '/') gameDir += '/';
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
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

    PortraitListOptions options;
    options.ProgramDir = programDir;
    options.IniPath = programDir + "visagist.Ini";
    options.GameDir = gameDir;
    options.SystemLocale = 1033;

    std::size_t rows = 0, baselineRows = 0;
    std::vector<double> ours, baseline;
    for (int round = 0; round < rounds + 1; ++round) {
        const double a = Seconds([&] { rows = LoadPortraitList(options).Rows.size(); });
        const double b = Seconds([&] { baselineRows = BaselineLoad(gameDir, programDir); });
        if (round == 0) continue; // warm-up
        ours.push_back(a);
        baseline.push_back(b);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double oursMs = Median(ours) * 1e3, baseMs = Median(baseline) * 1e3;
    std::printf("list load: %zu rows (baseline %zu)\n", rows, baselineRows);
    std::printf("ours      %8.2f ms (median of %d)\n", oursMs, rounds);
    std::printf("pread     %8.2f ms (median of %d)\n", baseMs, rounds);
    std::printf("ratio     %8.2f (goal <= 2.0)\n", oursMs / baseMs);
    std::printf("peak RSS  %8.1f MiB (goal <= 64)\n", usage.ru_maxrss / 1024.0);
    return 0;
}
