// A temporary game folder and program folder for the game-layer tests, with byte-level access
// to the files for checking what the routines wrote.
#pragma once

#include "support/ContainerWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace visagist::testing {

using fixtures::Bytes;

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "visagist-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; } // ends with '/'

private:
    std::string path_;
};

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A game folder with the container, the enable table (all entries on) and a program folder.
struct GameFolder {
    TempFolder root;
    std::string gameDir = root.Path() + "game/";
    std::string programDir = root.Path() + "home/";
    std::string resPath = gameDir + "resfiles_01.bin";
    std::string tablePath = gameDir + "Data/KAODATA.S12";
    fixtures::ContainerLayout layout;

    explicit GameFolder(const fixtures::ContainerSpec& spec, bool withTable = true) {
        fixtures::WriteFileBytes(resPath, fixtures::BuildContainer(spec, &layout));
        if (withTable) {
            const int entries = spec.sets.empty() ? 0 : int(spec.sets[0].images.size());
            fixtures::WriteFileBytes(tablePath,
                                     fixtures::EnableTableBytes(entries, [](int) { return true; }));
        }
        std::filesystem::create_directories(programDir);
    }
    Bytes Container() const { return ReadBytes(resPath); }
    Bytes Table() const { return ReadBytes(tablePath); }
    bool EnableBit(int entry) const {
        const Bytes table = Table();
        return (table.at(12 + entry / 8) >> (7 - entry % 8)) & 1;
    }
};

} // namespace visagist::testing
