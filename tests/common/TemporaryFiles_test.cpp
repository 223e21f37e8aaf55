// The temporary files of atomic writes: a killed writer's are cleared by the next run that writes
// the same names, a live writer's never; a writer ended by a catchable signal takes its own along.
#include "common/TemporaryFiles.h"

#include "common/FileIo.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace visagist {
namespace {

// The temporary files of the name in the folder.
std::vector<std::string> TemporariesOf(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (TemporaryTarget(item.path().filename().string()) == name)
            found.push_back(item.path().string());
    return found;
}

// A writer that dies between writing its temporary file and putting it in place.
void KilledWriter(const std::string& path) {
    const testing::ChildEnd end = testing::RunInChild([&] {
        static AtomicFile file; // never destroyed: the kill comes first
        if (!file.Open(path).Ok() || !file.Write("half", 4).Ok()) return 1;
        std::raise(SIGKILL);
        return 2;
    });
    ASSERT_TRUE(end.Killed());
}

TEST(TemporaryFiles, OnlyAbandonedFilesOfTheNamesAskedForAreCleared) {
    testing::TempFolder folder;
    KilledWriter(folder / "face.png");
    KilledWriter(folder / "other.png");
    AtomicFile live;
    ASSERT_TRUE(live.Open(folder / "face.png").Ok());
    ASSERT_EQ(TemporariesOf(folder.Path(), "face.png").size(), 2u);
    EXPECT_FALSE(IsAbandonedTemporary(live.TemporaryPath())) << "its writer holds it";

    EXPECT_EQ(ClearAbandonedTemporaries(
                  folder.Path(), [](const std::string& target) { return target == "face.png"; }),
              1);
    EXPECT_EQ(TemporariesOf(folder.Path(), "face.png"),
              std::vector<std::string>{live.TemporaryPath()});
    EXPECT_EQ(TemporariesOf(folder.Path(), "other.png").size(), 1u) << "not a name asked for";
    ASSERT_TRUE(live.Write("whole", 5).Ok());
    EXPECT_TRUE(live.Commit().Ok()) << "the live writer finishes";
}

TEST(TemporaryFiles, ACatchableSignalTakesTheWritersTemporaryFilesAlong) {
    testing::TempFolder folder;
    const std::string path = folder / "face.png";
    const testing::ChildEnd end = testing::RunInChild([&] {
        RemoveTemporariesOnSignals();
        static AtomicFile file;
        if (!file.Open(path).Ok() || !file.Write("half", 4).Ok()) return 1;
        std::raise(SIGTERM);
        return 2;
    });
    EXPECT_EQ(end.signal, SIGTERM) << "the signal still ends the process";
    EXPECT_TRUE(TemporariesOf(folder.Path(), "face.png").empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TemporaryFiles, TemporaryNamesAreRecognised) {
    EXPECT_EQ(TemporaryTarget("face.png.a1B2c3"), "face.png");
    EXPECT_EQ(TemporaryTarget("0001_1.Bak.XXXXXX"), "0001_1.Bak");
    for (const char* other :
         {"face.png", "face.png.a1B2c", "face.png-a1B2c3", "face.png.a1B2c_", ".a1B2c3"})
        EXPECT_EQ(TemporaryTarget(other), "") << other;
}

} // namespace
} // namespace visagist
