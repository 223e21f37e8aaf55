// A game folder, a program folder and a documents folder for the window tests, written with the
// byte-level fixture writers, and the main window opened on them with scripted dialogs.
#pragma once

#include "ScriptedDialogs.h"
#include "common/Settings.h"
#include "imaging/Bitmap.h"
#include "support/ContainerWriter.h"
#include "support/PeWriter.h"
#include "ui/MainWindow.h"

#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace visagist::testing {

namespace fx = visagist::fixtures;
using fx::Bytes;

// The pixel (blue, green, red, alpha) at (x, y) of the texture of an entry in a slot: every
// channel varies, alpha included.
inline std::array<std::uint8_t, 4> PatternPixel(int slot, int entry, int x, int y) {
    return {std::uint8_t(x * 7 + entry), std::uint8_t(y * 5 + slot * 40), std::uint8_t(x + 3 * y),
            std::uint8_t(x * 11 + y * 3 + entry)};
}

inline Bytes PatternTexture(int slot, int entry) {
    return fx::TextureBytes(fx::kStandardSlots[std::size_t(slot)].edge,
                            [=](int x, int y) { return PatternPixel(slot, entry, x, y); });
}

// `entries` entries; full[slot] names the entries with a full image in that slot, every other
// image is blank (so entry 1200 can be reached with a small file).
inline fx::ContainerSpec SparseSpec(int entries, const std::array<std::set<int>, 4>& full) {
    fx::ContainerSpec spec;
    spec.sets.resize(4);
    for (int slot = 0; slot < 4; ++slot) {
        const auto& shape = fx::kStandardSlots[std::size_t(slot)];
        for (int entry = 0; entry < entries; ++entry) {
            if (full[std::size_t(slot)].count(entry))
                spec.sets[std::size_t(slot)].images.push_back(
                    {PatternTexture(slot, entry), shape.shownWidth, shape.shownHeight});
            else
                spec.sets[std::size_t(slot)].images.push_back({fx::BlankImageBytes(), 1, 1});
        }
    }
    return spec;
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class UiGame {
public:
    explicit UiGame(const fx::ContainerSpec& spec, bool withTable = true) {
        const std::string root = root_.path().toStdString() + "/";
        gameDir = root + "game/";
        homeDir = root + "home/";
        documentsDir = root + "documents/";
        resPath = gameDir + "resfiles_01.bin";
        tablePath = gameDir + "Data/KAODATA.S12";
        iniPath = homeDir + "visagist.Ini";
        entries = spec.sets.empty() ? 0 : int(spec.sets[0].images.size());
        fx::WriteFileBytes(resPath, fx::BuildContainer(spec, &layout));
        if (withTable)
            fx::WriteFileBytes(tablePath, fx::EnableTableBytes(entries, [](int) { return true; }));
        fx::WriteFileBytes(gameDir + "San12.exe", fx::PeExecutableBytes(fx::VersionResourceBytes(
                                                      fx::GameVersionRecord(2052))));
        fx::WriteFileBytes(documentsDir + "Edit/makedata.s12", fx::EditDataBytes({}));
        std::filesystem::create_directories(homeDir);
        IniWriteString(iniPath, "Option", "GamePath", gameDir);
    }

    // The main window on the program folder, as the program starts it.
    std::unique_ptr<TMainFrm> Window(ScriptedDialogs& dialogs) const {
        qputenv("VISAGIST_DOCUMENTS", QByteArray::fromStdString(documentsDir));
        return std::make_unique<TMainFrm>(dialogs, QString::fromStdString(homeDir));
    }

    bool EnableBit(int entry) const {
        const Bytes table = ReadBytes(tablePath);
        return (table.at(12 + std::size_t(entry) / 8) >> (7 - entry % 8)) & 1;
    }
    void SetEnableTable(const std::function<bool(int)>& on) const {
        fx::WriteFileBytes(tablePath, fx::EnableTableBytes(entries, on));
    }

    std::string gameDir, homeDir, documentsDir, resPath, tablePath, iniPath;
    int entries = 0;
    fx::ContainerLayout layout;

private:
    QTemporaryDir root_;
};

// The usual game of the window tests: rows for the entries 0, 1, 3, 1200 and 1201.
//   0     all four images; data.bin name 曹操; one of the game's own
//   1     small head only (icon 0); an extended entry
//   2     blank: not listed unless show-all
//   3     small and micro head; named AB by the game's edit data
//   1200  small and micro head: 新武将1
//   1201  small and micro head; an extended entry
struct StandardUiGame {
    UiGame game{SparseSpec(1202, {{{0, 1, 3, 1200, 1201}, {0, 3, 1200, 1201}, {0}, {0}}})};

    StandardUiGame() {
        fx::WriteFileBytes(game.homeDir + "data.bin",
                           fx::DataBinBytes({{0, u"曹操"}},
                                            [](int entry) { return entry != 1 && entry != 1201; }));
        fx::WriteFileBytes(game.documentsDir + "Edit/makedata.s12",
                           fx::EditDataBytes({{{'A'}, {'B'}, 4 * 3}}));
    }
};

// The texture of an entry's slot as the fixture wrote it: rows of BGRA after the 44-byte header.
inline Bitmap ExpectedTexture(int slot, int entry) {
    const Bytes bytes = PatternTexture(slot, entry);
    const int edge = fx::kStandardSlots[std::size_t(slot)].edge;
    Bitmap bitmap(edge, edge);
    std::memcpy(bitmap.Bits(), bytes.data() + 44, bitmap.ByteSize());
    return bitmap;
}

// Blue, green, red, alpha of a pixel.
inline std::array<int, 4> PixelAt(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* pixel = bitmap.Row(y) + 4 * x;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

} // namespace visagist::testing
