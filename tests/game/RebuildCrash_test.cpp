// The rebuild killed at any moment, or stopped by a full disk, leaves the old container whole (or
// the complete new one once it was renamed into place). Each rebuild runs in a child process.

#include "game/Rebuild.h"
#include "support/ChildProcess.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace visagist {
namespace {

using fixtures::Bytes;
using testing::ChildEnd;
using testing::ChildProcess;
using testing::CountCallTowardsKill;
using testing::KillAtCall;
using testing::LimitFileSize;
using testing::Pipe;
using testing::ReadBytes;
using testing::RunInChild;
using testing::RunKilledAfter;
namespace fs = std::filesystem;

constexpr int kEntries = 8;

class RebuildCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's layout, then two images moved to the end as a replacement does, their
        // old bytes abandoned: the rebuild gives back exactly the game's layout.
        fixtures::ContainerLayout layout;
        newFile_ = fixtures::BuildContainer(fixtures::StandardContainer(kEntries), &layout);
        oldFile_ = newFile_;
        for (auto [set, entry] : {std::pair{2, 3}, std::pair{0, 5}}) {
            const std::size_t at = layout.imageOffsets[set][entry];
            const std::size_t size =
                fixtures::GetU32(oldFile_, layout.itemRowOffsets[set][entry] + 4);
            const Bytes image(oldFile_.begin() + at, oldFile_.begin() + at + size);
            fixtures::SetU32(oldFile_, layout.itemRowOffsets[set][entry],
                             std::uint32_t(oldFile_.size() - layout.blockOffsets[set]));
            oldFile_.insert(oldFile_.end(), image.begin(), image.end());
        }
        ASSERT_NE(oldFile_, newFile_);
    }

    void WriteOld() { fixtures::WriteFileBytes(path_, oldFile_); }

    // The container is one of the two whole files; then a rebuild in this process completes.
    void ExpectWholeAndRebuildable(bool mayBeNew) {
        const Bytes now = ReadBytes(path_);
        if (mayBeNew && now == newFile_) return WriteOld();
        ASSERT_TRUE(now == oldFile_) << "the container is neither the old nor the new file";
        const RebuildResult result = RebuildContainer(path_);
        ASSERT_TRUE(result.Ok()) << int(result.Error);
        EXPECT_EQ(ReadBytes(path_), newFile_);
        EXPECT_FALSE(LeftoverTempFile());
        WriteOld();
    }

    // A temporary file of a rebuild, under a name of its own beside the container.
    bool LeftoverTempFile() const {
        for (const auto& item : fs::directory_iterator(folder_.Path()))
            if (item.path().filename().string().rfind("resfiles_01.bin.New", 0) == 0) return true;
        return false;
    }

    testing::TempFolder folder_;
    std::string path_ = folder_ / "resfiles_01.bin";
    Bytes oldFile_, newFile_;
};

// Killed from inside the copy: after the first image, in the middle, and after the last image
// (before the flush and the rename).
TEST_F(RebuildCrashTest, KilledDuringTheCopy) {
    const int images = 4 * kEntries;
    for (int killAt : {1, images / 2, images}) {
        SCOPED_TRACE("killed after image " + std::to_string(killAt));
        WriteOld();
        const ChildEnd end = RunInChild([&] {
            KillAtCall(killAt);
            (void)RebuildContainer(path_, [](const RebuildProgress&) {
                CountCallTowardsKill();
                return true;
            });
            return 3; // not reached when the kill lands
        });
        ASSERT_TRUE(end.Killed());
        EXPECT_TRUE(LeftoverTempFile()); // what the kill left behind
        ExpectWholeAndRebuildable(false);
    }
}

// Killed from outside after a growing delay: some kills land in the copy, some during the flush
// or the rename, the last ones after the child has finished.
TEST_F(RebuildCrashTest, KilledAtAnyMoment) {
    for (int delayMicros : {0, 100, 500, 2000, 5000, 10000, 20000, 50000, 80000, 120000, 200000}) {
        SCOPED_TRACE("killed after " + std::to_string(delayMicros) + " µs");
        WriteOld();
        const ChildEnd end = RunKilledAfter(std::chrono::microseconds(delayMicros),
                                            [&] { return RebuildContainer(path_).Ok() ? 0 : 1; });
        ASSERT_TRUE(end.exited || end.Killed());
        if (end.exited) {
            ASSERT_EQ(end.code, 0);
        }
        ExpectWholeAndRebuildable(true);
    }
}

// A file size limit on the child stands for a disk that fills up at various points.
TEST_F(RebuildCrashTest, DiskFullEndsInAClearFailure) {
    for (std::size_t limit : {std::size_t(100), newFile_.size() / 2, newFile_.size() - 1}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        WriteOld();
        Pipe reports;
        ChildProcess child([&] {
            LimitFileSize(limit); // writes past the limit then fail with EFBIG
            const RebuildResult result = RebuildContainer(path_);
            return reports.Send(std::to_string(int(result.Error)) + " " +
                                std::to_string(result.Io.ErrorNumber) + " " + result.Io.Path)
                       ? 0
                       : 2;
        });
        ASSERT_TRUE(child.Started());
        const std::string report = reports.ReceiveAll();
        ASSERT_TRUE(child.Wait().Succeeded());

        EXPECT_EQ(report.substr(0, report.find(' ')),
                  std::to_string(int(RebuildError::WriteFailed)));
        EXPECT_NE(report.find("resfiles_01.bin.New"), std::string::npos) << report;
        EXPECT_NE(report.find(" " + std::to_string(EFBIG) + " "), std::string::npos) << report;
        EXPECT_EQ(ReadBytes(path_), oldFile_);
        EXPECT_FALSE(LeftoverTempFile());
    }
}

} // namespace
} // namespace visagist
