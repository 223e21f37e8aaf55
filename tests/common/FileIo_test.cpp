/*
 * Exercises the low-level file helpers on real files: little-endian loads and stores, reads and
 * writes at an offset, whole-file reads with a size limit, replacement through a temporary file,
 * path splitting and joining, and the mapping of errno values to reasons. The positioned calls
 * return a bool and leave the cause in errno, while the higher-level ones return an IoResult with
 * a reason and a path. An AtomicFile is opened, written and then committed; until the commit the
 * target keeps its old contents, and an object destroyed before that removes its temporary. The
 * tests work in their own TempFolder, where OtherNames shows whatever a write left behind.
 */
#include "common/ByteOrder.h"
#include "common/FileIo.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace visagist;
using visagist::testing::ReadText;
using visagist::testing::TempFolder;
using visagist::testing::WriteText;

namespace {

// Names in the folder other than the ones given: the leftovers of a write.
std::vector<std::string> OtherNames(const TempFolder& folder, std::vector<std::string> known) {
    std::vector<std::string> others;
    // The iteration order is unspecified, so callers should test only whether the result is empty
    // or sort it first.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

TEST(ByteOrderTest, LoadsAndStoresLeastSignificantByteFirst) {
    // Bytes 3 and 7 have their top bit set, so a loader that sign-extends while widening is
    // caught: 0x84 must not fill the upper half of the 64-bit value with ones.
    const std::uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x84, 0x05, 0x06, 0x07, 0xF8};
    EXPECT_EQ(LoadLE16(bytes), 0x0201u);
    EXPECT_EQ(LoadLE32(bytes), 0x84030201u);
    EXPECT_EQ(LoadLE64(bytes), 0xF807060584030201ull);

    std::uint8_t out[8] = {};
    StoreLE16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xEF);
    EXPECT_EQ(out[1], 0xBE);
    StoreLE32(out, 0x84030201u);
    EXPECT_TRUE(std::equal(out, out + 4, bytes));
    StoreLE64(out, 0xF807060584030201ull);
    EXPECT_TRUE(std::equal(out, out + 8, bytes));
}

TEST(PositionedIoTest, ReadsExactlyOrReportsTheShortFile) {
    TempFolder folder;
    WriteText(folder / "f", "0123456789");
    const int fd = ::open((folder / "f").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    // The arguments are length, then offset: 4 bytes from offset 3 are "3456".
    EXPECT_TRUE(PreadAll(fd, buffer, 4, 3));
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // A stale errno is planted so that the check below proves PreadAll clears it. Zero is how a
    // caller tells the end of the file from a system error; IoResult::FromErrno turns it into
    // Truncated.
    errno = EINVAL;
    EXPECT_FALSE(PreadAll(fd, buffer, 8, 6)); // only 4 bytes are left
    EXPECT_EQ(errno, 0);
    // PreadUpTo treats a short file as normal: from offset 6 of 10 bytes it gives 4, and from
    // offset 20 it gives 0.
    EXPECT_EQ(PreadUpTo(fd, buffer, 8, 6), 4u);
    EXPECT_EQ(PreadUpTo(fd, buffer, 8, 20), 0u);
    EXPECT_FALSE(PreadAll(fd, buffer, 1, -1));

    EXPECT_TRUE(PwriteAll(fd, "ab", 2, 8));
    EXPECT_TRUE(PwriteAll(fd, "Z", 1, 12)); // past the end: a hole of zeros before it
    ::close(fd);
    // The explicit length is needed because the text contains zero bytes, at offsets 10 and 11;
    // without it the string would end after "ab". The write at 12 makes the file 13 bytes long.
    EXPECT_EQ(ReadText(folder / "f"), std::string("01234567ab\0\0Z", 13));

    EXPECT_FALSE(PwriteAll(-1, "x", 1, 0));
    EXPECT_FALSE(PreadAll(-1, buffer, 1, 0));
}

TEST(ReadWholeFileTest, GivesTheBytesOrTheReason) {
    TempFolder folder;
    WriteText(folder / "Small.BIN", "abc");
    fs::create_directory(folder / "sub");
    struct Case {
        std::string path;
        std::uint64_t limit;
        IoError expected;
    } cases[] = {
        {folder / "Small.BIN", 3, IoError::None},
        {folder / "small.bin", 3, IoError::None}, // another letter case names the same file
        {folder / "Small.BIN", 2, IoError::TooLarge},
        {folder / "missing", 100, IoError::NotFound},
        {folder / "missing/inside", 100, IoError::NotFound},
        {folder / "sub", 100, IoError::NotAFile},
    };
    for (const auto& c : cases) {
        // Starts with stale bytes, so the test sees that success replaces them and failure clears
        // them. The limit is inclusive: the 3-byte file passes with limit 3 and is TooLarge with
        // 2.
        std::vector<std::uint8_t> bytes{9, 9};
        const IoResult result = ReadWholeFile(c.path, bytes, c.limit);
        EXPECT_EQ(result.Error, c.expected) << c.path;
        if (c.expected == IoError::None) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
        } else {
            EXPECT_TRUE(bytes.empty()) << c.path;
            EXPECT_FALSE(result.Path.empty());
        }
    }
}

TEST(AtomicFileTest, CommitReplacesTheFileAndKeepsItsPermissions) {
    TempFolder folder;
    const std::string path = folder / "out.bin";
    WriteText(path, "old contents");
    ::chmod(path.c_str(), 0640);
    // The target is replaced by a new file, so its mode has to be carried over; 0640 differs from
    // the 0644 a new file commonly gets, which makes a lost mode visible.
    ASSERT_TRUE(WriteFileAtomically(path, "new", 3).Ok());
    EXPECT_EQ(ReadText(path), "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(OtherNames(folder, {"out.bin"}).empty());
}

TEST(AtomicFileTest, AFileNeverCommittedLeavesTheOldOneAndNoTrace) {
    TempFolder folder;
    const std::string path = folder / "out.bin";
    WriteText(path, "old");
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path).Ok());
        ASSERT_TRUE(file.Write("half", 4).Ok());
        // Shows that a temporary really existed, so finding none after the block means the
        // destructor removed it.
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    }
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_TRUE(OtherNames(folder, {"out.bin"}).empty());
}

TEST(AtomicFileTest, CommitNewNeverReplacesAnExistingName) {
    TempFolder folder;
    const std::string path = folder / "0001_1.bmp";
    AtomicFile first;
    ASSERT_TRUE(first.Open(path).Ok());
    ASSERT_TRUE(first.Write("first", 5).Ok());
    ASSERT_TRUE(first.CommitNew().Ok());

    AtomicFile second;
    // Opening succeeds although the name is taken; the clash is reported only by CommitNew.
    ASSERT_TRUE(second.Open(path).Ok());
    ASSERT_TRUE(second.Write("second", 6).Ok());
    const IoResult result = second.CommitNew();
    EXPECT_EQ(result.Error, IoError::Exists);
    EXPECT_EQ(ReadText(path), "first");
    // The second object is still alive here, so the failed commit itself has cleaned up, not the
    // destructor.
    EXPECT_TRUE(OtherNames(folder, {"0001_1.bmp"}).empty());
}

TEST(AtomicFileTest, NamedTemporaryReplacesALeftOverAndDoesNotFollowALink) {
    TempFolder folder;
    const std::string path = folder / "res.bin";
    const std::string temp = folder / "res.bin.tmp";
    WriteText(path, "old");
    WriteText(folder / "victim", "keep me");
    // The temporary's fixed name is already taken by a link to another file. Opening it in the
    // ordinary way would follow the link and overwrite that file.
    ASSERT_EQ(::symlink((folder / "victim").c_str(), temp.c_str()), 0);

    AtomicFile file;
    ASSERT_TRUE(file.OpenNamed(path, temp).Ok());
    ASSERT_TRUE(file.Write("new", 3).Ok());
    ASSERT_TRUE(file.Flush().Ok());
    ASSERT_TRUE(file.Commit().Ok());
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(ReadText(folder / "victim"), "keep me");
    // symlink_status looks at the link itself; a plain exists would follow it and report a
    // dangling link as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
}

TEST(AtomicFileTest, AFolderThatCannotBeWrittenGivesTheReasonAndTheTargetPath) {
    TempFolder folder;
    const std::string path = folder / "missing/out.bin";
    const IoResult result = WriteFileAtomically(path, "x", 1);
    EXPECT_EQ(result.Error, IoError::NotFound);
    // The path reported is the one the caller asked for, not that of the temporary, which the user
    // has never seen.
    EXPECT_EQ(result.Path, path);
    EXPECT_EQ(DescribeIoFailure(result, "cannot write"),
              "cannot write " + path + ": no such file or folder");

    // Root is not held back by permission bits, so the write would succeed and the check would
    // fail.
    if (::geteuid() != 0) {
        fs::create_directory(folder / "locked");
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(WriteFileAtomically(folder / "locked/out.bin", "x", 1).Error,
                  IoError::NoPermission);
        fs::permissions(folder / "locked", fs::perms::owner_all);
    }
}

TEST(FolderHelpersTest, SplitAndJoinPaths) {
    struct Case {
        std::string path, folder, name;
    } cases[] = {
        {"/a/b/c.bin", "/a/b/", "c.bin"},
        {"c.bin", "", "c.bin"},
        {"/a/b/", "/a/b/", ""},
        {"/c.bin", "/", "c.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
    struct Join {
        std::string folder, name, joined;
    } joins[] = {
        {"/a/b", "c", "/a/b/c"}, {"/a/b/", "c", "/a/b/c"}, {"/a/b//", "/c", "/a/b/c"},
        {"/", "c", "/c"},        {"", "c", "c"},
    };
    for (const auto& j : joins)
        EXPECT_EQ(JoinPath(j.folder, j.name), j.joined) << j.folder << " + " << j.name;
}

TEST(FolderHelpersTest, EnsureFolderCreatesOnceAndRefusesAFile) {
    TempFolder folder;
    EXPECT_TRUE(EnsureFolder(folder / "Backup").Ok());
    EXPECT_TRUE(fs::is_directory(folder / "Backup"));
    EXPECT_TRUE(EnsureFolder(folder / "Backup/").Ok()); // already there
    WriteText(folder / "plain", "x");
    EXPECT_EQ(EnsureFolder(folder / "plain").Error, IoError::NotAFile);
    // Only the last level is created; a missing parent is an error.
    EXPECT_EQ(EnsureFolder(folder / "no/such").Error, IoError::NotFound);
    EXPECT_TRUE(SyncFolder(folder.Path()).Ok());
    EXPECT_EQ(SyncFile(folder / "none").Error, IoError::NotFound);
}

TEST(IoErrorTest, CommonSystemErrorsHaveTheirOwnReason) {
    // Several errors share a reason: ENOTDIR counts as NotFound because part of the path is not a
    // folder, and a used-up quota counts as no space. EIO has no reason of its own and gives
    // Other.
    const std::pair<int, IoError> cases[] = {
        {0, IoError::None},
        {ENOENT, IoError::NotFound},
        {ENOTDIR, IoError::NotFound},
        {EACCES, IoError::NoPermission},
        {EPERM, IoError::NoPermission},
        {EROFS, IoError::ReadOnly},
        {ENOSPC, IoError::NoSpace},
        {EDQUOT, IoError::NoSpace},
        {EISDIR, IoError::NotAFile},
        {EEXIST, IoError::Exists},
        {EIO, IoError::Other},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(IoErrorFromErrno(error), expected) << error;
    // A read that found the end of the file has no errno: the file is short.
    EXPECT_EQ(IoResult::FromErrno(0, "f").Error, IoError::Truncated);
}

} // namespace
