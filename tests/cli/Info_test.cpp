// Runs "visagist-cli info" on executables written by the fixture writer and checks its lines.

#include "CliRun.h"
#include "support/PeWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using namespace visagist::fixtures;
using visagist::testing::RunCli;
using visagist::testing::TempFolder;
using visagist::testing::ToolResult;

// Writes small executables into a temporary folder, runs the info command on them and checks the
// printed fields, the error line and the exit status. WriteExe returns the path, the test quotes
// it into the arguments, and Run keeps both outputs in out_ and err_. Every Run replaces them, so
// they have to be checked before the next one.
class InfoCommand : public testing::Test {
protected:
    std::string WriteExe(const Bytes& bytes, const std::string& name = "San12.exe") {
        const std::string path = folder_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Runs the tool with the arguments (already quoted); fills out_ and err_.
    int Run(const std::string& arguments) {
        const ToolResult result = RunCli(arguments, folder_ / "home");
        out_ = result.out;
        err_ = result.err;
        return result.status;
    }

    TempFolder folder_;
    std::string out_, err_;
};

TEST_F(InfoCommand, PrintsEveryFieldInOrder) {
    VersionRecordSpec spec = GameVersionRecord(2052);
    // A line break inside a value must come out as \x0A, or it would split one field over two
    // lines.
    spec.stringTables[0].values.push_back({"Comments", "line\none"});
    const std::string exe = WriteExe(PeExecutableBytes(VersionResourceBytes(spec), true));
    ASSERT_EQ(Run("info '" + exe + "'"), 0) << err_;
    // Fields with no value still get their line. In the fixed info, the words 00010000 00000002
    // hold the file version in 16-bit halves: 1, 0, 0 and 2, which agrees with the FileVersion
    // text.
    EXPECT_EQ(out_, "FixedInfo: FEEF04BD 00010000 00010000 00000002 00010000 00000002 0000003F "
                    "00000000 00040004 00000001 00000000 00000000 00000000\n"
                    "CompanyName: KOEI TECMO GAMES CO., LTD.\n"
                    "FileDescription: 三国志12\n"
                    "FileVersion: 1.0.0.2\n"
                    "InternalName: \n"
                    "LegalCopyright: \n"
                    "LegalTrademarks: \n"
                    "OriginalFilename: \n"
                    "ProductName: 三国志12\n"
                    "ProductVersion: \n"
                    "Comments: line\\x0Aone\n"
                    "LocalPort: 66500\n"
                    "LocaleLNG: 2052\n"
                    "LocaleCodePage: 1200\n");
    EXPECT_EQ(err_, "");
}

TEST_F(InfoCommand, UnreadableRecordFailsWithOneLineNamingTheFile) {
    VersionRecordSpec spec = GameVersionRecord(1041);
    spec.stringTables[0].values.erase(spec.stringTables[0].values.begin()); // no CompanyName
    // Three ways to fail: a record without a required field, an executable without resources, and
    // a path that is never written.
    const std::string cases[] = {
        WriteExe(PeExecutableBytes(VersionResourceBytes(spec)), "NoCompany.exe"),
        WriteExe(PeExecutableBytes(Bytes{}), "NoResources.exe"),
        folder_ / "Missing.exe",
    };
    for (const std::string& exe : cases) {
        EXPECT_EQ(Run("info '" + exe + "'"), 1) << exe;
        EXPECT_EQ(out_, "");
        EXPECT_NE(err_.find(exe), std::string::npos) << err_;
        // Exactly one line break means one line of error per file.
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    }
}

TEST_F(InfoCommand, WrongArgumentsAreAUsageError) {
    EXPECT_EQ(Run("info"), 2);
    EXPECT_NE(err_.find("usage"), std::string::npos) << err_;
    // Neither file is written by the test, yet the status is 2 and not 1: the number of arguments
    // is judged before a file is read.
    EXPECT_EQ(Run("info a.exe b.exe"), 2);
    EXPECT_EQ(out_, "");
}

} // namespace
