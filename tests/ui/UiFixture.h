// A game folder, a program folder and a documents folder for the window tests, written with the
// byte-level fixture writers, and the main window opened on them with scripted dialogs.
#pragma once

#include "ScriptedDialogs.h"
#include "common/ProgramSettings.h"
#include "imaging/Bitmap.h"
#include "support/ContainerWriter.h"
#include "support/PeWriter.h"
#include "support/TestFiles.h"
#include "text/QtBitmap.h"
#include "ui/MainWindow.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

class UiGame {
public:
    explicit UiGame(const fx::ContainerSpec& spec, bool withTable = true) {
        const std::string root = root_.path().toStdString() + "/";
        gameDir = root + "game/";
        homeDir = root + "home/";
        documentsDir = root + "documents/";
        containerPath = gameDir + "resfiles_01.bin";
        tablePath = gameDir + "Data/KAODATA.S12";
        iniPath = homeDir + "visagist.Ini";
        entries = spec.sets.empty() ? 0 : int(spec.sets[0].images.size());
        fx::WriteFileBytes(containerPath, fx::BuildContainer(spec, &layout));
        if (withTable)
            fx::WriteFileBytes(tablePath, fx::EnableTableBytes(entries, [](int) { return true; }));
        fx::WriteFileBytes(gameDir + "San12.exe", fx::PeExecutableBytes(fx::VersionResourceBytes(
                                                      fx::GameVersionRecord(2052))));
        fx::WriteFileBytes(documentsDir + "Edit/makedata.s12", fx::EditDataBytes({}));
        std::filesystem::create_directories(homeDir);
        QVERIFY(WriteSetting(iniPath, settings::GameFolder, gameDir).Ok());
    }

    // The main window on the program folder, as the program starts it.
    std::unique_ptr<MainWindow> Window(ScriptedDialogs& dialogs) const {
        qputenv("VISAGIST_DOCUMENTS", QByteArray::fromStdString(documentsDir));
        return std::make_unique<MainWindow>(dialogs, QString::fromStdString(homeDir));
    }

    bool EnableBit(int entry) const {
        const Bytes table = ReadBytes(tablePath);
        return (table.at(12 + std::size_t(entry) / 8) >> (7 - entry % 8)) & 1;
    }
    void SetEnableTable(const std::function<bool(int)>& on) const {
        fx::WriteFileBytes(tablePath, fx::EnableTableBytes(entries, on));
    }

    std::string gameDir, homeDir, documentsDir, containerPath, tablePath, iniPath;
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

// A command of the window by its object name ("replaceAction"), as its menu shows it.
// A window's control or action by its object name; a missing one ends the test run.
template <typename T> T* Control(const QObject& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

inline QAction* Act(const MainWindow& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromUtf8(name));
    if (!action) qFatal("the window has no action %s", name);
    return action;
}

// A menu of the window by its object name ("editMenu").
inline QMenu* MenuOf(const MainWindow& window, const char* name) {
    auto* menu = window.findChild<QMenu*>(QString::fromUtf8(name));
    if (!menu) qFatal("the window has no menu %s", name);
    return menu;
}

// What a menu announces as it opens for the user: it updates its items.
inline void OpenMenu(QMenu* menu) {
    emit menu->aboutToShow();
}

// Double-clicks the middle of a control with the left button.
inline void DoubleClick(QWidget* widget) {
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

inline QString RowName(const MainWindow& window, int row) {
    return QString::fromStdString(window.game().Row(row).Name);
}

inline int RowIcon(const MainWindow& window, int row) {
    return window.game().Row(row).IconIndex;
}

// The list's icon of an icon index, as shown.
inline QImage ListIcon(const MainWindow& window, int index) {
    return ToOpaqueImage(window.game().Icon(index));
}

// Where the backup of an entry's type lies in the program's folder: "Backup/0003_2.Bak".
inline std::string BackupPath(const std::string& home, int entry, int type) {
    char name[32];
    std::snprintf(name, sizeof name, "Backup/%04d_%d.Bak", entry, type);
    return home + name;
}

// The usual game, its main window with scripted dialogs, and the game loaded from the File menu.
// Rows: 0 entry 0 (four images, one of the game's own), 1 entry 1 (small head only, icon 0,
// extended), 2 entry 3, 3 entry 1200, 4 entry 1201 (extended).
struct LoadedWindow {
    StandardUiGame fixture;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = fixture.game.Window(dialogs);
    std::string faces = fixture.game.homeDir + "pictures/"; // where tests put their pictures

    LoadedWindow() { Act(*window, "loadAction")->trigger(); }
    MainWindow& operator*() { return *window; }
    MainWindow* operator->() { return window.get(); }

    // Double-clicks the display image and chooses the file in the open dialog.
    void Place(PortraitView* image, const std::string& path) {
        dialogs.Files.push_back(QString::fromStdString(path));
        DoubleClick(image);
    }
};

} // namespace visagist::testing
