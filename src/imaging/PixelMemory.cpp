// Pixel memory. Small blocks come from the heap. Blocks of 64 KiB and more are mapped whole,
// populated in one call (a decoder writes every byte anyway, and one call is far cheaper than
// a page fault per 4 KiB), and kept after they are freed in a small cache, so that decoding
// picture after picture of one size reuses memory instead of faulting it in again.
//
// Large blocks sit on transparent huge pages (a 48 MB picture then costs 24 faults instead of
// 12,288) only where the kernel grants them without compacting memory synchronously: with the
// "defrag" setting at "madvise" (common) or "always", a fault in an advised block waits for
// compaction when no huge page is free, which gives a long tail of slow decodes. So huge pages
// are asked for when the kernel's free lists hold enough of them at that moment.
#include "imaging/Bitmap.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <sys/mman.h>

// AddressSanitizer checks heap blocks only: under it every block comes from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define VISAGIST_PIXELS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VISAGIST_PIXELS_ON_HEAP 1
#endif
#endif

namespace visagist {

#ifdef VISAGIST_PIXELS_ON_HEAP

void* AllocatePixelMemory(std::size_t bytes) {
    return ::operator new(bytes);
}
void FreePixelMemory(void* memory, std::size_t) {
    ::operator delete(memory);
}
void ReleasePixelMemoryTail(void*, std::size_t, std::size_t) {}

#else

namespace {

constexpr std::size_t SmallBlock = std::size_t(64) << 10;
constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t HugePageThreshold = std::size_t(8) << 20;
// The cache keeps at most this many freed blocks, of this many bytes together.
constexpr std::size_t CachedBlocks = 8;
constexpr std::size_t CachedBytes = std::size_t(128) << 20;

enum class HugePagePolicy { Advise, LeaveToKernel, Refuse };

// The bracketed word of a transparent huge page setting, e.g. "madvise" from
// "always defer defer+madvise [madvise] never"; empty when it cannot be read.
std::string SelectedSetting(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (!file) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return {};
    const char* open = std::strchr(line, '[');
    const char* close = open ? std::strchr(open, ']') : nullptr;
    return close ? std::string(open + 1, close) : std::string();
}

struct HugePageSettings {
    std::string enabled;
    std::string defrag;
};

const HugePageSettings& Settings() {
    static const HugePageSettings settings{
        SelectedSetting("/sys/kernel/mm/transparent_hugepage/enabled"),
        SelectedSetting("/sys/kernel/mm/transparent_hugepage/defrag")};
    return settings;
}

// Free huge-page-sized blocks the kernel holds right now (order 9 and 10 of /proc/buddyinfo,
// outside the DMA zone): the huge pages a fault can take without compacting memory.
std::uint64_t FreeHugePages() {
    std::FILE* file = std::fopen("/proc/buddyinfo", "r");
    if (!file) return 0;
    std::uint64_t pages = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        const char* zone = std::strstr(line, "zone");
        if (!zone) continue;
        char name[32] = {};
        unsigned long long counts[11] = {};
        if (std::sscanf(zone, "zone %31s %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu",
                        name, &counts[0], &counts[1], &counts[2], &counts[3], &counts[4],
                        &counts[5], &counts[6], &counts[7], &counts[8], &counts[9],
                        &counts[10]) != 12 ||
            std::strcmp(name, "DMA") == 0)
            continue;
        pages += counts[9] + 2 * counts[10];
    }
    std::fclose(file);
    return pages;
}

// Whether a block of the given size gets huge pages, decided at each large allocation.
HugePagePolicy DecideHugePages(std::size_t size) {
    const HugePageSettings& settings = Settings();
    if (settings.enabled.empty() || settings.enabled == "never")
        return HugePagePolicy::LeaveToKernel;
    const std::uint64_t needed = size / HugePage;
    // Twice what the block needs, so that other programs' faults leave enough.
    const bool freeNow = FreeHugePages() >= 2 * needed + 64;
    if (settings.enabled == "always") {
        // With defrag "always" every fault may compact: stay on small pages unless the huge
        // ones are free now.
        return settings.defrag == "always" && !freeNow ? HugePagePolicy::Refuse
                                                       : HugePagePolicy::LeaveToKernel;
    }
    // enabled "madvise": advised faults compact synchronously unless defrag is "defer" or
    // "never".
    const bool advisedFaultsWait = settings.defrag != "defer" && settings.defrag != "never";
    return !advisedFaultsWait || freeNow ? HugePagePolicy::Advise : HugePagePolicy::LeaveToKernel;
}

struct CachedBlock {
    void* memory = nullptr;
    std::size_t size = 0; // mapped bytes
};

// Freed blocks, oldest first.
struct BlockCache {
    std::mutex lock;
    std::array<CachedBlock, CachedBlocks> blocks{};
    std::size_t count = 0;
    std::size_t bytes = 0;

    CachedBlock Take(std::size_t index) {
        const CachedBlock block = blocks[index];
        for (std::size_t i = index + 1; i < count; ++i)
            blocks[i - 1] = blocks[i];
        --count;
        bytes -= block.size;
        return block;
    }
};

BlockCache& Cache() {
    static BlockCache* cache = new BlockCache; // lives as long as the process
    return *cache;
}

std::size_t MappedSize(std::size_t bytes) {
    const std::size_t unit = bytes >= HugePageThreshold ? HugePage : PageSize;
    return (bytes + unit - 1) / unit * unit;
}

void* MapBlock(std::size_t size) {
    if (size < HugePageThreshold) {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        return memory;
    }
    // Aligned to a huge page, so that the kernel can back it with huge pages.
    const std::size_t reserved = size + HugePage;
    void* area = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(area);
    auto* aligned = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) / HugePage * HugePage);
    if (aligned > start) ::munmap(start, std::size_t(aligned - start));
    const std::size_t tail = std::size_t(start + reserved - (aligned + size));
    if (tail) ::munmap(aligned + size, tail);
    const HugePagePolicy policy = DecideHugePages(size);
#ifdef MADV_HUGEPAGE
    if (policy == HugePagePolicy::Advise) ::madvise(aligned, size, MADV_HUGEPAGE);
    if (policy == HugePagePolicy::Refuse) ::madvise(aligned, size, MADV_NOHUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (policy != HugePagePolicy::Advise) ::madvise(aligned, size, MADV_POPULATE_WRITE);
#endif
    return aligned;
}

} // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (bytes < SmallBlock) return ::operator new(bytes);
    const std::size_t size = MappedSize(bytes);
    {
        BlockCache& cache = Cache();
        std::lock_guard<std::mutex> hold(cache.lock);
        // The smallest cached block that fits without wasting more than a quarter of it.
        std::size_t best = cache.count;
        for (std::size_t i = 0; i < cache.count; ++i) {
            const std::size_t have = cache.blocks[i].size;
            if (have >= size && have - size <= have / 4 &&
                (best == cache.count || have < cache.blocks[best].size))
                best = i;
        }
        if (best < cache.count) {
            // Cut to the size asked for: freeing it gives back MappedSize(bytes) and no more, so
            // a longer tail would stay mapped for good.
            const CachedBlock block = cache.Take(best);
            if (block.size > size)
                ::munmap(static_cast<std::uint8_t*>(block.memory) + size, block.size - size);
            return block.memory;
        }
    }
    return MapBlock(size);
}

void ReleasePixelMemoryTail(void* memory, std::size_t used, std::size_t bytes) {
    if (!memory || bytes < SmallBlock) return;
    auto* block = static_cast<std::uint8_t*>(memory);
    const std::size_t from = (used + PageSize - 1) / PageSize * PageSize;
    const std::size_t to = (bytes + PageSize - 1) / PageSize * PageSize; // inside the mapping
    if (from < to) ::madvise(block + from, to - from, MADV_DONTNEED);
}

void FreePixelMemory(void* memory, std::size_t bytes) {
    if (!memory) return;
    if (bytes < SmallBlock) {
        ::operator delete(memory);
        return;
    }
    const std::size_t size = MappedSize(bytes);
    if (size <= CachedBytes) {
        BlockCache& cache = Cache();
        std::lock_guard<std::mutex> hold(cache.lock);
        while (cache.count == CachedBlocks || cache.bytes + size > CachedBytes) {
            const CachedBlock oldest = cache.Take(0);
            ::munmap(oldest.memory, oldest.size);
        }
        cache.blocks[cache.count++] = {memory, size};
        cache.bytes += size;
        return;
    }
    ::munmap(memory, size);
}

#endif

} // namespace visagist
