// Write-back overlapped with writing leaves the file exactly as written, and a descriptor that
// offers no write-back (a pipe) is no error: the closing fsync does the work there.
#include "common/WriteBehind.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace visagist {
namespace {

using fixtures::Bytes;

TEST(WriteBehindTest, FileIsWrittenWholeWithManyWindowsInFlight) {
    testing::TempFolder folder;
    const std::string path = folder / "out.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    Bytes written;
    {
        WriteBehind writeBehind(fd, 4096); // windows of one page: many waited for on the way
        for (int piece = 0; piece < 300; ++piece) {
            Bytes chunk(std::size_t(1000 + piece * 7), std::uint8_t(piece));
            ASSERT_EQ(::pwrite(fd, chunk.data(), chunk.size(), off_t(written.size())),
                      ssize_t(chunk.size()));
            written.insert(written.end(), chunk.begin(), chunk.end());
            writeBehind.Advance(std::int64_t(written.size()));
        }
        EXPECT_EQ(writeBehind.Finish(), 0);
    }
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
    EXPECT_EQ(testing::ReadBytes(path), written);
}

TEST(WriteBehindTest, PipeOffersNoWriteBackAndThatIsNoError) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    WriteBehind writeBehind(ends[1], 4096);
    writeBehind.Advance(6 * 4096); // nothing was written; the calls are refused, not failed
    EXPECT_EQ(writeBehind.Finish(), 0);
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
} // namespace visagist
