// The old container's blocks outlive the rename through a second link until the caller gives
// them up: giving them up removes only that link, never the new file, and a link that a crash
// left behind is cleaned by the next rebuild.
#include "game/Rebuild.h"
#include "support/ChildProcess.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {
namespace {

using fixtures::Bytes;
using testing::ChildEnd;
using testing::ReadBytes;
using testing::RunInChild;
namespace fs = std::filesystem;

class RebuildOldFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's layout with one image moved to the end, its old bytes abandoned.
        fixtures::ContainerLayout layout;
        newFile_ = fixtures::BuildContainer(fixtures::StandardContainer(4), &layout);
        oldFile_ = newFile_;
        const std::size_t at = layout.imageOffsets[0][1];
        const Bytes image(oldFile_.begin() + at,
                          oldFile_.begin() + at + fixtures::TextureSizeFor(64));
        fixtures::SetU32(oldFile_, layout.itemRowOffsets[0][1],
                         std::uint32_t(oldFile_.size() - layout.blockOffsets[0]));
        oldFile_.insert(oldFile_.end(), image.begin(), image.end());
        fixtures::WriteFileBytes(path_, oldFile_);
    }

    static ino_t Inode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    testing::TempFolder folder_;
    std::string path_ = folder_ / "resfiles_01.bin";
    std::string oldLink_ = path_ + ".Old";
    Bytes oldFile_, newFile_;
};

TEST_F(RebuildOldFileTest, OldFileKeptUntilReleasedThenGone) {
    const ino_t oldInode = Inode(path_);
    RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), newFile_);
    EXPECT_EQ(Inode(oldLink_), oldInode);
    EXPECT_EQ(ReadBytes(oldLink_), oldFile_);

    result.OldFile.Release();
    EXPECT_FALSE(fs::exists(oldLink_));
    EXPECT_EQ(ReadBytes(path_), newFile_);
    result.OldFile.Release(); // a second release does nothing
    EXPECT_EQ(ReadBytes(path_), newFile_);
}

TEST_F(RebuildOldFileTest, LastCopyGoingAwayReleases) {
    {
        const RebuildResult result = RebuildContainer(path_);
        ASSERT_TRUE(result.Ok()) << int(result.Error);
        const RebuildResult copy = result;
        EXPECT_TRUE(fs::exists(oldLink_));
    }
    EXPECT_FALSE(fs::exists(oldLink_));
    EXPECT_EQ(ReadBytes(path_), newFile_);
}

// A release that comes late, after another rebuild put its own old file (this rebuild's new
// file) or a second name of the container under the link's name, leaves that name alone.
TEST_F(RebuildOldFileTest, LateReleaseLeavesAnotherFileUnderTheLinkName) {
    RebuildResult first = RebuildContainer(path_);
    ASSERT_TRUE(first.Ok()) << int(first.Error);
    ASSERT_EQ(::unlink(oldLink_.c_str()), 0);
    ASSERT_EQ(::link(path_.c_str(), oldLink_.c_str()), 0);

    first.OldFile.Release();
    EXPECT_EQ(Inode(oldLink_), Inode(path_));
    EXPECT_EQ(ReadBytes(path_), newFile_);
}

// Killed after the rename and before the old blocks are given up: the container is the new
// file, the link is left over, and the next rebuild removes it and leaves no file of its own.
TEST_F(RebuildOldFileTest, KilledBeforeReleaseNextRebuildCleansUp) {
    const ChildEnd end = RunInChild([&] {
        RebuildResult result = RebuildContainer(path_);
        if (result.Ok()) ::raise(SIGKILL);
        return 3;
    });
    ASSERT_TRUE(end.Killed());
    EXPECT_EQ(ReadBytes(path_), newFile_);
    EXPECT_EQ(ReadBytes(oldLink_), oldFile_);

    fixtures::WriteFileBytes(path_, oldFile_);
    RebuildResult next = RebuildContainer(path_);
    ASSERT_TRUE(next.Ok()) << int(next.Error);
    next.OldFile.Release();
    EXPECT_EQ(ReadBytes(path_), newFile_);
    for (const auto& item : fs::directory_iterator(folder_.Path())) {
        const std::string name = item.path().filename().string();
        EXPECT_NE(name.rfind("resfiles_01.bin.", 0), 0u) << "left over: " << name;
    }
}

// A crash between linking and renaming leaves a second name of the unchanged container: the
// next rebuild drops the name, and the container is whole.
TEST_F(RebuildOldFileTest, StaleLinkToTheContainerItselfIsDropped) {
    ASSERT_EQ(::link(path_.c_str(), oldLink_.c_str()), 0);
    RebuildResult result = RebuildContainer(path_);
    ASSERT_TRUE(result.Ok()) << int(result.Error);
    EXPECT_EQ(ReadBytes(path_), newFile_);
    result.OldFile.Release();
    EXPECT_FALSE(fs::exists(oldLink_));
}

} // namespace
} // namespace visagist
