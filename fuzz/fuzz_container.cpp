// Container and edit-data readers and writers over arbitrary bytes: the input is written as a
// game folder's resfiles_01.bin (and as an edit data file), then listed, read and changed. Any
// crash, sanitizer report or hang is a finding; results are not checked.
#include "game/Container.h"
#include "game/EntryChanges.h"
#include "game/OwnerNames.h"
#include "game/PortraitList.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace visagist;

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/visagist-fuzz-XXXXXX";
        const std::string made = ::mkdtemp(pattern) ? pattern : "/tmp";
        std::filesystem::create_directories(made + "/Data");
        std::filesystem::create_directories(made + "/Edit");
        return made + "/";
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string game = Folder();
    const std::string container = game + "resfiles_01.bin";
    Write(container, data, size);
    const std::uint8_t table[16] = {};
    Write(game + "Data/KAODATA.S12", table, sizeof table);
    Write(game + "Edit/makedata.s12", data, size);

    PortraitListOptions options;
    options.ProgramDir = game;
    options.GameDir = game;
    options.DocumentsDir = game;
    options.ShowAllImages = true;
    options.SystemLocale = 1033;
    LoadPortraitList(options);
    ReadOfficerNames(game, "", 2052, 1033);

    const Bitmap picture(8, 8);
    for (int slot = 0; slot < SlotCount; ++slot) {
        const std::optional<LocatedImage> located = LocateSlot(container, slot, 0);
        if (!located) continue;
        ReadSlotBitmap(container, located->ImageOffset);
        std::array<const Bitmap*, SlotCount> pictures{};
        pictures[std::size_t(slot)] = &picture;
        (void)WriteEntryImages(game, 0, pictures);
    }
    (void)SwapEntryImages(game, 0, 1);
    (void)BlankEntry(game, 1);
    return 0;
}
