// A temporary game folder and program folder for the game-layer tests, with byte-level access
// to the files for checking what the routines wrote.
#pragma once

#include "game/EntryChanges.h"
#include "game/Journal.h"
#include "imaging/Bitmap.h"
#include "support/ChildProcess.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace visagist::testing {

// The two files a change to the game may touch, as they are at one moment.
struct GameFiles {
    Bytes container, table;
    bool operator==(const GameFiles&) const = default;
};

// A game folder with the container, the enable table (all entries on) and a program folder.
struct GameFolder {
    TempFolder root;
    std::string gameDir = root.Path() + "game/";
    std::string programDir = root.Path() + "home/";
    std::string containerPath = gameDir + "resfiles_01.bin";
    std::string tablePath = gameDir + "Data/KAODATA.S12";
    fixtures::ContainerLayout layout;

    explicit GameFolder(const fixtures::ContainerSpec& spec, bool withTable = true) {
        fixtures::WriteFileBytes(containerPath, fixtures::BuildContainer(spec, &layout));
        if (withTable) {
            const int entries = spec.sets.empty() ? 0 : int(spec.sets[0].images.size());
            fixtures::WriteFileBytes(tablePath,
                                     fixtures::EnableTableBytes(entries, [](int) { return true; }));
        }
        std::filesystem::create_directories(programDir);
    }
    Bytes Container() const { return ReadBytes(containerPath); }
    Bytes Table() const { return ReadBytes(tablePath); }
    // Changes the container on disk (a damage, abandoned bytes) and returns its new bytes.
    Bytes ChangeContainer(
        const std::function<void(Bytes&, const fixtures::ContainerLayout&)>& change) const {
        Bytes bytes = Container();
        change(bytes, layout);
        fixtures::WriteFileBytes(containerPath, bytes);
        return bytes;
    }
    GameFiles Snapshot() const { return {Container(), Table()}; }
    void Restore(const GameFiles& files) const {
        fixtures::WriteFileBytes(containerPath, files.container);
        fixtures::WriteFileBytes(tablePath, files.table);
    }
    bool EnableBit(int entry) const {
        const Bytes table = Table();
        return (table.at(12 + entry / 8) >> (7 - entry % 8)) & 1;
    }
};

// One picture written into one image of an entry, through the entry commands.
inline bool WritePicture(const std::string& gameDir, const Bitmap& picture, int slot, int entry) {
    std::array<const Bitmap*, SlotCount> pictures{};
    pictures[std::size_t(slot)] = &picture;
    return WriteEntryImages(gameDir, entry, pictures).Ok();
}

// One image of an entry blanked and the entry switched off, as one change.
inline bool BlankImage(const std::string& gameDir, int slot, int entry) {
    GameChange change = GameChange::Open(gameDir);
    if (!change.Ok()) return false;
    EntryWriter writer(change);
    if (writer.BlankSlot(slot, entry) != EntryError::None) return false;
    writer.SetEnableBitIfPresent(entry, false);
    return change.Commit().Ok();
}

// Three entries, entry 2 blank in every set: room to write in place and to append.
inline fixtures::ContainerSpec ThreeEntryGame() {
    return fixtures::StandardContainer(3, 3);
}

// A square picture of edge × edge pixels whose every byte is value.
inline Bitmap Solid(int edge, std::uint8_t value) {
    Bitmap bitmap(edge, edge);
    std::fill_n(bitmap.Bits(), bitmap.ByteSize(), value);
    return bitmap;
}

// Runs body in a child killed with SIGKILL at its n-th file-changing call; a body that makes
// fewer calls ends with its own exit status.
inline ChildEnd RunKilledAtFileChange(int call, const std::function<int()>& body) {
    return RunInChild([&] {
        KillAtCall(call);
        SetFileChangeHook(&CountCallTowardsKill);
        return body();
    });
}

} // namespace visagist::testing
