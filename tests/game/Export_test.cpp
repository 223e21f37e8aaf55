/*
 * Runs whole exports from a generated container into a temporary folder and compares the files and
 * the returned result with what the container is known to hold. The fixture keeps the container's
 * description beside the game folder, so a pixel read back from a BMP can be checked against the
 * very bytes that were stored. Tests take ready-made options from the fixture, change the few that
 * matter, export, and then look at the result lists and the folder's contents. Further tests cover
 * file names and picture sizes alone, and exports that are blocked, killed, cancelled or refused.
 */
#include "game/Export.h"

#include "GameFolder.h"
#include "common/FileIo.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

// A 32-bit uncompressed BMP read field by field: width, height and BGRA rows top first.
struct BmpPixels {
    // A file that is too short or lacks the "BM" mark leaves these at zero, so a caller's width
    // check fails before any pixel is touched.
    int width = 0, height = 0;
    Bytes bgra;
    // Rows are packed at 4 * width bytes, and x and y are not checked: callers compare the width
    // and height first or use points known to be inside.
    const std::uint8_t* At(int x, int y) const { return bgra.data() + 4 * (y * width + x); }
};

// Little-endian, as BMP headers are. The top byte is widened before its shift because a byte
// promoted to int and moved up by 24 could reach the sign bit. Reading past the end throws from
// at() instead of returning stray bytes.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

BmpPixels ReadBmp32(const std::string& path) {
    const Bytes file = ReadBytes(path);
    BmpPixels bmp;
    // 54 is the 14-byte file header plus the 40-byte info header, so the header fields read below
    // are present once this check has passed.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return bmp;
    EXPECT_EQ(file.at(28), 32) << path;
    const std::uint32_t offset = U32(file, 10);
    bmp.width = int(U32(file, 18));
    // The height is signed in a BMP: negative means the rows are stored top first, positive means
    // bottom first.
    const auto height = std::int32_t(U32(file, 22));
    bmp.height = height < 0 ? -height : height;
    for (int row = 0; row < bmp.height; ++row) {
        // With a positive height of 3, row 0 is taken from stored row 2, so the result is top
        // first either way.
        const int stored = height < 0 ? row : bmp.height - 1 - row;
        // No row padding is needed in this step, since 32-bit rows are already multiples of four
        // bytes.
        const auto* begin = file.data() + offset + std::size_t(stored) * 4 * bmp.width;
        bmp.bgra.insert(bmp.bgra.end(), begin, begin + 4 * bmp.width);
    }
    return bmp;
}

// The pixel (x, y) of the texture as the container stores it (after the 44-byte header).
const std::uint8_t* TexturePixel(const fx::SetImage& image, int edge, int x, int y) {
    // The step per row is the texture's edge, even when only the visible part was exported. For
    // the small head, 48 by 60 out of 64 by 64, the pixel (47, 59) lies at 44 + 4 * (59 * 64 + 47)
    // = 15336; stepping by 48 would read another row.
    return image.bytes.data() + 44 + 4 * (std::size_t(y) * edge + x);
}

struct ExportFixture {
    // Must stay declared before the game folder, which is built from it: members are initialised
    // in the order of declaration.
    fx::ContainerSpec spec;
    GameFolder game;
    TempFolder out;

    explicit ExportFixture(int entries, int blankEvery = 0)
        : spec(fx::StandardContainer(entries, blankEvery)), game(spec) {}

    ExportOptions Options(std::vector<ExportRow> rows) const {
        ExportOptions options;
        options.ContainerPath = game.containerPath;
        options.Rows = std::move(rows);
        options.OutputDir = out.Path();
        // Two workers by default, so that tests which do not set a number also run with more than
        // one.
        options.Jobs = 2;
        return options;
    }
};

// The owner names mix a multi-byte character with the entry number, so each row's files have names
// of their own.
std::vector<ExportRow> Rows(int count) {
    std::vector<ExportRow> rows;
    for (int entry = 0; entry < count; ++entry)
        rows.push_back({entry, "名" + std::to_string(entry)});
    return rows;
}

} // namespace

TEST(ExportFileName, NumberOwnerTypeAndKindWithUnsafeCharactersReplaced) {
    // Fifty characters of three bytes make 150 bytes; the case below expects 120 of them, which is
    // forty whole characters with none cut in half.
    const std::string fiftyZhang = [] {
        std::string s;
        for (int i = 0; i < 50; ++i)
            s += "张";
        return s;
    }();
    struct Case {
        int entry;
        std::string owner;
        int type;
        ExportKind kind;
        std::string expected;
    };
    // Separators, control characters and malformed bytes become "_" one for one, while dots stay,
    // so "../../x" turns into ".._.._x" and cannot leave the folder. Outer spaces are dropped, and
    // an empty owner still keeps both underscores around it. The control character case is split
    // into two literals because "\x01c" would be read as one longer hex escape.
    const Case cases[] = {
        {12, "张三", 3, ExportKind::Png, "0012_张三_3.PNG"},
        {7, "李四", 1, ExportKind::Jpeg, "0007_李四_1.JPG"},
        {0, "", 2, ExportKind::Bmp, "0000__2.BMP"},
        {12345, "x", 4, ExportKind::Tga, "12345_x_4.TGA"},
        {1, "  曹操 ", 3, ExportKind::Bmp, "0001_曹操_3.BMP"},
        {1, "../../x", 3, ExportKind::Bmp, "0001_.._.._x_3.BMP"},
        {1, "a/b", 3, ExportKind::Bmp, "0001_a_b_3.BMP"},
        {1, "a\\b:c*d?e\"f<g>h|i", 3, ExportKind::Bmp, "0001_a_b_c_d_e_f_g_h_i_3.BMP"},
        {1,
         "a\nb\x01"
         "c\x7f",
         3, ExportKind::Bmp, "0001_a_b_c__3.BMP"},
        {1, "ok\xff\xc3(", 3, ExportKind::Bmp, "0001_ok__(_3.BMP"}, // malformed UTF-8
        {1, "\xed\xa0\x80", 3, ExportKind::Bmp, "0001_____3.BMP"},  // a surrogate: "_" a byte
        {1, fiftyZhang, 3, ExportKind::Bmp, "0001_" + fiftyZhang.substr(0, 120) + "_3.BMP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(c.entry, c.owner, c.type, c.kind), c.expected) << c.owner;
}

TEST(ExportPictureSize, VisibleAndTextureSizes) {
    struct Case {
        int type;
        ExportSize size;
        int width, height;
    };
    // The micro head, type 2, fills its whole texture, so its two sizes are equal; for the other
    // types the visible part is smaller.
    const Case cases[] = {
        {1, ExportSize::Visible, 48, 60},   {2, ExportSize::Visible, 32, 32},
        {3, ExportSize::Visible, 360, 512}, {4, ExportSize::Visible, 90, 128},
        {1, ExportSize::Texture, 64, 64},   {2, ExportSize::Texture, 32, 32},
        {3, ExportSize::Texture, 512, 512}, {4, ExportSize::Texture, 128, 128},
    };
    for (const Case& c : cases) {
        const PictureSize size = ExportPictureSize(c.type, c.size);
        EXPECT_EQ(size.Width, c.width) << c.type;
        EXPECT_EQ(size.Height, c.height) << c.type;
    }
}

TEST(ExportPortraits, WritesEachTypeAtTheChosenSizeWithTheStoredPixels) {
    for (ExportSize size : {ExportSize::Visible, ExportSize::Texture}) {
        ExportFixture fixture(3);
        // Entry 2 is put before entry 0 on purpose: a result sorted by entry number would fail the
        // checks of the first and last path.
        ExportOptions options = fixture.Options({{2, "张三"}, {0, "李四"}});
        options.Size = size;
        const ExportResult result = ExportPortraits(options);
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(result.Written.size(), 8u);
        EXPECT_EQ(result.EntriesDone, 2);
        EXPECT_FALSE(result.Cancelled);
        // In row order, types ascending.
        EXPECT_EQ(result.Written.front().Path, fixture.out / "0002_张三_1.BMP");
        EXPECT_EQ(result.Written.back().Path, fixture.out / "0000_李四_4.BMP");

        for (const auto& [entry, owner] : std::map<int, std::string>{{2, "张三"}, {0, "李四"}}) {
            for (int type = 1; type <= 4; ++type) {
                const std::string name =
                    "000" + std::to_string(entry) + "_" + owner + "_" + std::to_string(type);
                const BmpPixels bmp = ReadBmp32(fixture.out / (name + ".BMP"));
                const PictureSize expected = ExportPictureSize(type, size);
                ASSERT_EQ(bmp.width, expected.Width) << name;
                ASSERT_EQ(bmp.height, expected.Height) << name;
                // Types count from 1 while slots and sets count from 0, hence the type - 1 here
                // and in the next line.
                const int edge = fx::kStandardSlots[type - 1].edge;
                const fx::SetImage& stored = fixture.spec.sets[type - 1].images[entry];
                // The two opposite corners and one inner point expose a flipped picture, a wrong
                // row step or a shifted crop. For the visible half-body they are (0, 0), (359,
                // 511) and (180, 170).
                for (auto [x, y] : {std::pair{0, 0},
                                    {bmp.width - 1, bmp.height - 1},
                                    {bmp.width / 2, bmp.height / 3}})
                    EXPECT_TRUE(std::equal(bmp.At(x, y), bmp.At(x, y) + 4,
                                           TexturePixel(stored, edge, x, y)))
                        << name << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(FilesIn(fixture.out.Path()).size(), 8u); // nothing else, no temporary files
    }
}

TEST(ExportPortraits, OnlyTheChosenTypes) {
    ExportFixture fixture(2);
    ExportOptions options = fixture.Options({{1, "甲"}});
    // Bit type - 1 chooses a type, so 0b1010 stands for types 2 and 4.
    options.Types = 0b1010; // micro head and medium head
    options.Kind = ExportKind::Png;
    ASSERT_TRUE(ExportPortraits(options).Ok());
    EXPECT_EQ(FilesIn(fixture.out.Path()),
              (std::set<std::string>{"0001_甲_2.PNG", "0001_甲_4.PNG"}));
}

TEST(ExportPortraits, JpegPicturesHaveTheirAlphaSideFiles) {
    ExportFixture fixture(8);
    ExportOptions options = fixture.Options({{7, "李四"}});
    options.Kind = ExportKind::Jpeg;
    const ExportResult result = ExportPortraits(options);
    ASSERT_TRUE(result.Ok());
    std::set<std::string> expected;
    for (int type = 1; type <= 4; ++type) {
        expected.insert("0007_李四_" + std::to_string(type) + ".JPG");
        expected.insert("0007_李四_" + std::to_string(type) + ".Alpha.jpg");
    }
    EXPECT_EQ(FilesIn(fixture.out.Path()), expected);
    for (const std::string& name : expected) {
        const Bytes bytes = ReadBytes(fixture.out / name);
        ASSERT_GE(bytes.size(), 3u) << name;
        // FF D8 is the marker every JPEG begins with, which shows that the side file is a JPEG
        // picture too.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
    }

    // The folder still holds the first export's files, so only the new side file is looked for
    // instead of comparing the whole folder.
    options.Pictures.AlphaExtension = ".mask.jpg";
    options.Types = 4;
    ASSERT_TRUE(ExportPortraits(options).Ok());
    EXPECT_TRUE(fs::exists(fixture.out / "0007_李四_3.mask.jpg"));
}

TEST(ExportPortraits, TheNameChangesOnlyTheHalfBodysColoursAndItsAlphaStaysTheStoredOne) {
    ExportFixture fixture(1);
    ExportOptions options = fixture.Options({{0, "王五"}});
    std::vector<std::string> drawnFor;
    // Paints a band opaque red and clears the alpha elsewhere, as a careless overlay might.
    options.DrawName = [&](Bitmap& picture, const std::string& owner) {
        drawnFor.push_back(owner);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                std::uint8_t* p = picture.Row(y) + 4 * x;
                // Pixels are BGRA, so this is red. Rows 460 to 479 lie inside the half-body's 512
                // rows but outside every other type's picture.
                if (y >= 460 && y < 480) p[0] = 0, p[1] = 0, p[2] = 255;
                p[3] = y >= 460 && y < 480 ? 255 : 0;
            }
    };
    ASSERT_TRUE(ExportPortraits(options).Ok());
    // One call for four exported types: the hook runs for the half-body alone.
    EXPECT_EQ(drawnFor, std::vector<std::string>{"王五"});

    const BmpPixels half = ReadBmp32(fixture.out / "0000_王五_3.BMP");
    ASSERT_EQ(half.width, 360);
    const fx::SetImage& stored = fixture.spec.sets[2].images[0];
    // Two points inside the band, one of them at its last row and the picture's last column, and
    // two outside it.
    for (auto [x, y] : {std::pair{10, 470}, {359, 479}, {0, 0}, {200, 300}}) {
        const std::uint8_t* p = half.At(x, y);
        const std::uint8_t* s = TexturePixel(stored, 512, x, y);
        // The hook wrote 255 inside the band and 0 outside, so a match with the stored alpha at
        // these points means the hook's alpha was not taken over.
        EXPECT_EQ(p[3], s[3]) << x << "," << y;
        const bool inBand = y >= 460 && y < 480;
        EXPECT_EQ(p[2], inBand ? 255 : s[2]) << x << "," << y;
        EXPECT_EQ(p[0], inBand ? 0 : s[0]) << x << "," << y;
    }
    // The other types carry no name.
    const BmpPixels medium = ReadBmp32(fixture.out / "0000_王五_4.BMP");
    // Had the hook run on this 128-row picture, its band would have missed it and only the alpha
    // would have changed, which is why all four bytes are compared.
    EXPECT_TRUE(std::equal(medium.At(5, 120), medium.At(5, 120) + 4,
                           TexturePixel(fixture.spec.sets[3].images[0], 128, 5, 120)));
}

TEST(ExportPortraits, BlankImagesAreSkippedNotFailed) {
    ExportFixture fixture(4, /*blankEvery=*/2); // entries 1 and 3 blank
    const ExportResult result = ExportPortraits(fixture.Options(Rows(4)));
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Written.size(), 8u);
    // Four skipped images for each blank entry, listed in row order: indexes 0 to 3 belong to
    // entry 1 and 4 to 7 to entry 3. Blank entries still count as done.
    ASSERT_EQ(result.Skipped.size(), 8u);
    EXPECT_EQ(result.Skipped[0].Entry, 1);
    EXPECT_EQ(result.Skipped[4].Entry, 3);
    EXPECT_EQ(result.EntriesDone, 4);
    EXPECT_EQ(FilesIn(fixture.out.Path()).size(), 8u);
}

// A file that cannot be written fails the export; an image that cannot be read from the
// container is skipped and said, as a blank one is, without failing it.
TEST(ExportPortraits, FailuresAreCountedWithTheirReasonAndTheRestIsWritten) {
    ExportFixture fixture(3);
    // A folder where the picture should go.
    fs::create_directories(fixture.out / "0001_b_3.BMP");
    // A texture cut short: the file ends inside entry 2's half-body.
    const std::uint64_t halfBodyOfEntry2 = fixture.game.layout.imageOffsets[2][2];
    // A half-body texture takes 44 + 512 * 512 * 4 bytes, so 1000 bytes leave its header in place
    // but not its pixels. The image can therefore be located but not read, unlike entry 9, which
    // has no item row at all.
    fs::resize_file(fixture.game.containerPath, halfBodyOfEntry2 + 1000);

    ExportOptions options = fixture.Options({{0, "a"}, {1, "b"}, {2, "c"}, {9, "d"}});
    options.Types = 0b0100; // half-body
    const ExportResult result = ExportPortraits(options);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.EntriesDone, 4);
    ASSERT_EQ(result.Written.size(), 1u);
    EXPECT_EQ(result.Written[0].Entry, 0);
    ASSERT_EQ(result.Failed.size(), 1u);
    EXPECT_EQ(result.Failed[0].File.Entry, 1);
    EXPECT_EQ(result.Failed[0].Failure, ExportFileError::WriteFailed);
    EXPECT_EQ(result.Failed[0].Io.Error, IoError::NotAFile);
    EXPECT_EQ(result.Failed[0].Io.Path, fixture.out / "0001_b_3.BMP");
    ASSERT_EQ(result.Unreadable.size(), 2u);
    EXPECT_EQ(result.Unreadable[0].File.Entry, 2);
    EXPECT_EQ(result.Unreadable[0].Failure, ExportFileError::Unreadable);
    EXPECT_EQ(result.Unreadable[1].File.Entry, 9); // beyond the container's three entries
    EXPECT_EQ(result.Unreadable[1].Failure, ExportFileError::Unlocated);
    // The failed write must not have removed or replaced the folder that stood in its way.
    EXPECT_TRUE(fs::is_directory(fixture.out / "0001_b_3.BMP"));
    fs::remove(fixture.out / "0001_b_3.BMP");
    // With the obstacle gone the same options succeed although two images are still unreadable, so
    // it was the failed write alone that made the first run not Ok.
    const ExportResult again = ExportPortraits(options);
    EXPECT_TRUE(again.Ok());
    EXPECT_EQ(again.Unreadable.size(), 2u);
    EXPECT_EQ(FilesIn(fixture.out.Path()), (std::set<std::string>{"0000_a_3.BMP", "0001_b_3.BMP"}));
}

TEST(ExportPortraits, AReadOnlyFolderFailsEveryFileAndLeavesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ExportFixture fixture(2);
    ::chmod(fixture.out.Path().c_str(), 0555);
    const ExportResult result = ExportPortraits(fixture.Options(Rows(2)));
    ::chmod(fixture.out.Path().c_str(), 0755);
    EXPECT_TRUE(result.Written.empty());
    // Two rows by four types: the first refusal does not end the run, and each file is reported
    // with its own reason.
    EXPECT_EQ(result.Failed.size(), 8u);
    for (const ExportProblem& problem : result.Failed) {
        EXPECT_EQ(problem.Failure, ExportFileError::WriteFailed);
        EXPECT_EQ(problem.Io.Error, IoError::NoPermission);
    }
    EXPECT_TRUE(FilesIn(fixture.out.Path()).empty());
}

TEST(ExportPortraits, AnExistingFileIsReplacedByTheNewPicture) {
    ExportFixture fixture(1);
    fx::WriteFileBytes(fixture.out / "0000_a_2.BMP", Bytes(10, 'x'));
    ExportOptions options = fixture.Options({{0, "a"}});
    options.Types = 2;
    ASSERT_TRUE(ExportPortraits(options).Ok());
    // The ten old bytes are too short for a BMP and would read as width 0, so 32 can only come
    // from the new picture.
    EXPECT_EQ(ReadBmp32(fixture.out / "0000_a_2.BMP").width, 32);
}

// Killed at any step of putting a JPEG and its side file in place, the export never leaves the
// new picture beside an old side file or none, and the next export leaves nothing of it behind.
TEST(ExportPortraits, AKilledJpegExportNeverLeavesTheNewPictureWithoutItsSideFile) {
    ExportFixture fixture(1);
    ExportOptions options = fixture.Options({{0, "a"}});
    options.Kind = ExportKind::Jpeg;
    options.Types = 2;
    const std::string picture = fixture.out / "0000_a_2.JPG";
    const std::string side = fixture.out / "0000_a_2.Alpha.jpg";
    ASSERT_TRUE(ExportPortraits(options).Ok());
    // Taken from an undisturbed export as the reference; the comparison below relies on the same
    // options giving the same bytes again.
    const Bytes newPicture = ReadBytes(picture), newSide = ReadBytes(side);
    for (const bool oldSide : {true, false}) {
        SCOPED_TRACE(oldSide ? "an old side file" : "no side file before");
        // Each round kills one step later than the last, and the loop ends with the first round
        // whose export finishes because it has fewer steps than the number asked for.
        for (int call = 1;; ++call) {
            SCOPED_TRACE(call);
            // Both files are set back every round, since the round before may already have put new
            // ones in place.
            fx::WriteFileBytes(picture, Bytes(10, 'p'));
            if (oldSide)
                fx::WriteFileBytes(side, Bytes(10, 's'));
            else
                fs::remove(side);
            const ChildEnd end = RunInChild([&] {
                // The kill count and the hook are set inside the child, so the exports this test
                // runs itself are not counted.
                KillAtCall(call);
                SetPairCommitHook(CountCallTowardsKill);
                return ExportPortraits(options).Ok() ? 0 : 3;
            });
            // The old picture may stand beside either side file or none; only a new picture
            // demands the new side file.
            if (ReadBytes(picture) == newPicture) {
                EXPECT_EQ(ReadBytes(side), newSide);
            }
            if (!end.Killed()) {
                EXPECT_TRUE(end.Succeeded());
                break;
            }
        }
    }
    // The rounds above were cut off at every step, so an exact match of the folder also shows that
    // no temporary file of theirs is left.
    ASSERT_TRUE(ExportPortraits(options).Ok());
    EXPECT_EQ(FilesIn(fixture.out.Path()),
              (std::set<std::string>{"0000_a_2.Alpha.jpg", "0000_a_2.JPG"}));
}

TEST(ExportPortraits, CancellingStopsAfterTheEntryAndLeavesNoTemporaryFiles) {
    ExportFixture fixture(10);
    for (unsigned jobs : {1u, 2u, 4u}) {
        TempFolder out;
        ExportOptions options = fixture.Options(Rows(10));
        options.OutputDir = out.Path();
        options.Jobs = jobs;
        options.Kind = ExportKind::Jpeg;
        // Types 1, 2 and 4, so three finished entries give 9 pictures, and 18 files once each has
        // its side file.
        options.Types = 0b1011; // the half-body's size adds nothing here
        std::vector<int> progress;
        options.Progress = [&](int done, int total) {
            EXPECT_EQ(total, 10);
            progress.push_back(done);
            // Returning false after the third entry is the request to stop. The expected list 1,
            // 2, 3 means that progress is told once per entry and in order, even when four workers
            // run.
            return done < 3;
        };
        const ExportResult result = ExportPortraits(options);
        EXPECT_TRUE(result.Cancelled) << jobs;
        EXPECT_EQ(result.EntriesDone, 3) << jobs;
        EXPECT_EQ(progress, (std::vector<int>{1, 2, 3})) << jobs;
        EXPECT_EQ(result.Written.size(), 9u) << jobs;
        const std::set<std::string> files = FilesIn(out.Path());
        EXPECT_EQ(files.size(), 18u) << jobs; // three entries' pictures and side files
        // Numbers are padded to four digits, so comparing text compares entries: "0002_" passes
        // and "0003_" does not. Whatever other workers had begun for later entries must not
        // remain.
        for (const std::string& name : files)
            EXPECT_LT(name.substr(0, 5), "0003_") << jobs << " " << name;
    }
}

TEST(ExportPortraits, OneOrTwoWorkersWriteTheSameBytes) {
    ExportFixture fixture(5, /*blankEvery=*/4);
    std::map<std::string, Bytes> first;
    for (unsigned jobs : {1u, 2u}) {
        // A new folder for each number of workers, so files from the first run cannot stand in for
        // missing ones of the second.
        TempFolder out;
        ExportOptions options = fixture.Options(Rows(5));
        options.OutputDir = out.Path();
        options.Jobs = jobs;
        options.Kind = ExportKind::Png;
        options.DrawName = [](Bitmap& picture, const std::string& owner) {
            // The width depends only on the owner's bytes: "名0" has four, giving 40 pixels. A
            // drawing that relied on call order or shared state would spoil the comparison between
            // runs.
            picture.FillRect(0, 0, int(owner.size()) * 10, 5, 0x0000FF);
        };
        ASSERT_TRUE(ExportPortraits(options).Ok());
        std::map<std::string, Bytes> files;
        for (const std::string& name : FilesIn(out.Path()))
            files[name] = ReadBytes(out / name);
        // One of the five entries is blank, which leaves four entries by four types.
        EXPECT_EQ(files.size(), 16u);
        if (jobs == 1)
            first = files;
        else
            EXPECT_TRUE(files == first);
    }
}

TEST(ExportPortraits, RefusesToStartWithoutTypesRowsFolderOrContainer) {
    ExportFixture fixture(1);
    struct Case {
        const char* what;
        std::function<void(ExportOptions&)> change;
        ExportRunError expected;
    };
    const Case cases[] = {
        {"no types", [](ExportOptions& o) { o.Types = 0; }, ExportRunError::NoTypes},
        {"only bits beyond the types", [](ExportOptions& o) { o.Types = 16; },
         ExportRunError::NoTypes},
        {"no rows", [](ExportOptions& o) { o.Rows.clear(); }, ExportRunError::NoRows},
        {"missing folder", [&](ExportOptions& o) { o.OutputDir = fixture.out / "none"; },
         ExportRunError::NoOutputFolder},
        {"a file as folder", [&](ExportOptions& o) { o.OutputDir = fixture.game.containerPath; },
         ExportRunError::NoOutputFolder},
        {"missing container", [&](ExportOptions& o) { o.ContainerPath += ".gone"; },
         ExportRunError::CannotOpen},
    };
    for (const Case& c : cases) {
        // Every case starts from options that would work and breaks one thing, so the error
        // reported can be traced to that change.
        ExportOptions options = fixture.Options({{0, "a"}});
        c.change(options);
        const ExportResult result = ExportPortraits(options);
        EXPECT_EQ(result.Error, c.expected) << c.what;
        EXPECT_FALSE(result.Ok()) << c.what;
        EXPECT_EQ(result.EntriesDone, 0) << c.what;
    }
    // Checked once after all cases: a refused export leaves no file in the output folder.
    EXPECT_TRUE(FilesIn(fixture.out.Path()).empty());
}
