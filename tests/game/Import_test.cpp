// Importing pictures in bulk: which names qualify, what lands in the container (cut or padded,
// alpha as it is), blank entries, backups, refusals that change nothing, and crashes that leave
// every image old or new.

#include "game/Import.h"

#include "game/Backup.h"
#include "game/GameFolder.h"
#include "game/WriteLock.h"
#include "support/BgraBmp.h"
#include "support/ContainerWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace visagist {
namespace {

using fixtures::BgraPixel;
using fixtures::Bytes;
using testing::ChildEnd;
using testing::ChildProcess;
using testing::GameFolder;
using testing::Pipe;
using testing::ReadBytes;
using testing::RunKilledAfter;
namespace fs = std::filesystem;

TEST(ImportFileName, FollowsThePattern) {
    struct Case {
        const char* name;
        int entry, type; // entry -1: does not qualify
    };
    const Case cases[] = {
        {"0001_a_1.bmp", 1, 1},
        {"1-x-4.bmp", 1, 4},
        {"0005_2.bmp", 5, 2},
        {"0123_张三_3.BMP", 123, 3},
        {"1999-4.Bmp", 1999, 4},
        {"0_1.bmp", 0, 1},
        {"00000000042_1.bmp", 42, 1},
        {"7_a.b_2.bmp", 7, 2},
        {"2000_a_1.bmp", -1, 0},
        {"a_1.bmp", -1, 0},
        {"0001_a_5.bmp", -1, 0},
        {"0001_a.bmp", -1, 0},
        {"0001_a_0.bmp", -1, 0},
        {"0001_a_1.png", -1, 0},
        {"0001_a_1", -1, 0},
        {"0001_a1.bmp", -1, 0},
        {"99999999999999_1.bmp", -1, 0},
        {"0001_a_1.bmp.txt", -1, 0},
        {"_1.bmp", -1, 0},
        {"0001+1.bmp", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = ParseImportFileName(c.name, ".BMP");
        ASSERT_EQ(target.has_value(), c.entry >= 0);
        if (!target) continue;
        EXPECT_EQ(target->Entry, c.entry);
        EXPECT_EQ(target->Type, c.type);
    }
}

TEST(ImportFileName, FindsRegularFilesOfTheKindSortedByName) {
    testing::TempFolder folder;
    for (const char* name :
         {"0010_b_2.PNG", "0002-1.png", "0002_a_4.pNg", "0003_1.bmp", "a_1.png", "2000_1.png"})
        fixtures::WriteFileBytes(folder / name, {1, 2, 3});
    fs::create_directory(folder / "0004_1.png"); // a folder named like a file
    fs::create_symlink(folder / "0002-1.png", folder / "0005_3.png");
    const std::vector<ImportRow> rows = FindImportFiles(folder.Path(), 1);
    std::vector<std::tuple<std::string, int, int, bool>> found;
    for (const ImportRow& row : rows)
        found.emplace_back(row.FileName, row.Entry, row.Type, row.Ticked);
    const std::vector<std::tuple<std::string, int, int, bool>> expected{
        {"0002-1.png", 2, 1, true}, {"0002_a_4.pNg", 2, 4, true}, {"0010_b_2.PNG", 10, 2, true}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(FindImportFiles(folder / "none/", 1).empty());
}

constexpr int kEntries = 6;
constexpr int kBlankEntry = 2; // blank in all four sets (every third entry)

BgraPixel PatternPixel(int x, int y) {
    return {std::uint8_t(x * 7 + y), std::uint8_t(x + y * 3), std::uint8_t(x ^ y),
            std::uint8_t((x * 13 + y * 5) % 256)};
}

// What the container holds after importing a width × height picture of the pattern into a slot
// of this edge: the top-left part, padded with opaque white, alpha as it was.
Bytes ExpectedPixels(int edge, int width, int height) {
    Bytes pixels;
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
            const BgraPixel p =
                x < width && y < height ? PatternPixel(x, y) : BgraPixel{255, 255, 255, 255};
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    return pixels;
}

class ImportTest : public ::testing::Test {
protected:
    ImportTest() : game_(fixtures::StandardContainer(kEntries, 3)) {
        fs::create_directories(faces_);
    }

    // The image the entry's item row points to now: header and pixels.
    static Bytes ImageOf(const Bytes& file, const fixtures::ContainerLayout& layout, int set,
                         int entry) {
        const std::size_t row = layout.itemRowOffsets[set][entry];
        const std::size_t at = layout.blockOffsets[set] + fixtures::GetU32(file, row);
        const std::size_t size = fixtures::GetU32(file, row + 4);
        if (at + size > file.size()) return {};
        return Bytes(file.begin() + at, file.begin() + at + size);
    }
    Bytes ImageNow(int set, int entry) const {
        return ImageOf(game_.Container(), game_.layout, set, entry);
    }
    static Bytes PixelsOf(const Bytes& image) { return Bytes(image.begin() + 44, image.end()); }

    void WritePicture(const std::string& name, int width, int height) {
        fixtures::WriteFileBytes(faces_ + name,
                                 fixtures::Bgra32BmpBytes(width, height, PatternPixel));
    }

    // An import of these rows from the faces folder into the game.
    ImportRequest Request(std::vector<ImportRow> rows) const {
        ImportRequest request;
        request.Folder = faces_;
        request.ContainerPath = game_.containerPath;
        request.ProgramDir = game_.programDir;
        request.Rows = std::move(rows);
        return request;
    }

    ImportResult Import(std::vector<ImportRow> rows, bool backup = false) {
        ImportRequest request = Request(std::move(rows));
        request.Backup = backup;
        request.Jobs = 2;
        return ImportFiles(request);
    }

    GameFolder game_;
    std::string faces_ = game_.root.Path() + "faces/";
};

TEST_F(ImportTest, OverwritesAFullImageInPlaceCutOrPadded) {
    struct Case {
        int type, width, height;
    };
    // Wider and shorter than the small head; smaller than the half-body; exactly the micro head.
    for (const Case c : {Case{1, 70, 50}, Case{3, 300, 520}, Case{2, 32, 32}}) {
        SCOPED_TRACE(c.type);
        const int slot = c.type - 1, edge = fixtures::kStandardSlots[slot].edge;
        const std::string name = "0001_x_" + std::to_string(c.type) + ".bmp";
        WritePicture(name, c.width, c.height);
        const Bytes before = game_.Container();

        const ImportResult result = Import({{name, 1, c.type}});
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(result.Rows[0].Status, ImportStatus::Imported);

        Bytes expected = before;
        const Bytes pixels = ExpectedPixels(edge, c.width, c.height);
        std::copy(pixels.begin(), pixels.end(),
                  expected.begin() + std::ptrdiff_t(game_.layout.imageOffsets[slot][1] + 44));
        EXPECT_TRUE(game_.Container() == expected) << "only the image's pixels change";
        EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
    }
}

// The pixel budget is the decoding threads' together: four workers with pictures of which two fit
// the budget at once never hold more than it, a picture larger than the whole is refused, and the
// rest are imported.
TEST_F(ImportTest, DecodingThreadsShareOnePixelBudget) {
    std::vector<ImportRow> rows;
    for (int entry = 1; entry <= 2; ++entry)
        for (int type = 1; type <= 4; ++type) {
            const std::string name =
                "000" + std::to_string(entry) + "_x_" + std::to_string(type) + ".bmp";
            WritePicture(name, 300, 300);
            rows.push_back({name, entry, type});
        }
    WritePicture("0003_x_1.bmp", 500, 500);
    rows.push_back({"0003_x_1.bmp", 3, 1});

    PixelBudget budget(200000);
    ImportRequest request = Request(rows);
    request.Jobs = 4;
    request.Pictures.SharedBudget = &budget;
    const ImportResult result = ImportFiles(request);

    EXPECT_EQ(result.Imported, 8);
    EXPECT_EQ(result.Rows.back().Picture, PictureError::TooLarge);
    EXPECT_GE(budget.MostInUse(), 300u * 300u);
    EXPECT_LE(budget.MostInUse(), budget.Total());
    EXPECT_EQ(budget.InUse(), 0u);
}

// The most an import's undo step can take: the stored images its ticked rows would replace, an
// image named twice counted once, an entry the container does not have counted not at all.
TEST_F(ImportTest, UndoStepBoundCountsEachReplacedImageOnce) {
    ImportRequest request;
    request.ContainerPath = game_.containerPath;
    request.Rows = {{"a", 1, 3}, {"b", 1, 3}, {"c", 2, 1}, {"d", 0, 2, false}, {"e", 5000, 1}};
    const auto stored = [&](int set, int entry) {
        return std::int64_t(ImageNow(set, entry).size());
    };
    EXPECT_EQ(ImportUndoBytesAtMost(request), stored(2, 1) + stored(0, 2));
    request.ContainerPath = game_.root.Path() + "missing/resfiles_01.bin";
    EXPECT_EQ(ImportUndoBytesAtMost(request), 0);
}

TEST_F(ImportTest, ABlankEntryGetsItsOtherImagesFirstAndIsSwitchedOn) {
    WritePicture("0002_3.bmp", 360, 512);
    fixtures::WriteFileBytes(game_.tablePath,
                             fixtures::EnableTableBytes(kEntries, [](int e) { return e != 2; }));
    const Bytes before = game_.Container();

    const ImportResult result = Import({{"0002_3.bmp", kBlankEntry, 3}});
    ASSERT_TRUE(result.Ok());
    const Bytes after = game_.Container();
    std::size_t grown = 0;
    for (int set = 0; set < 4; ++set) {
        const int edge = fixtures::kStandardSlots[set].edge;
        const Bytes image = ImageOf(after, game_.layout, set, kBlankEntry);
        ASSERT_EQ(image.size(), fixtures::TextureSizeFor(edge)) << set;
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 44), fixtures::TextureHeaderBytes(edge));
        EXPECT_EQ(PixelsOf(image), set == 2 ? ExpectedPixels(512, 360, 512)
                                            : Bytes(std::size_t(4 * edge * edge), 255));
        const std::size_t info = game_.layout.infoRowOffsets[set][kBlankEntry];
        EXPECT_EQ(fixtures::GetU16(after, info + 4), fixtures::kStandardSlots[set].shownWidth);
        EXPECT_EQ(fixtures::GetU16(after, info + 6), fixtures::kStandardSlots[set].shownHeight);
        grown += image.size();
    }
    // The half-body was appended last, after the three others.
    EXPECT_EQ(fixtures::GetU32(after, game_.layout.itemRowOffsets[2][kBlankEntry]) +
                  game_.layout.blockOffsets[2] + fixtures::TextureSizeFor(512),
              after.size());
    EXPECT_EQ(after.size(), before.size() + grown);
    EXPECT_TRUE(game_.EnableBit(kBlankEntry));
}

TEST_F(ImportTest, RefusalsChangeNothing) {
    fixtures::WriteFileBytes(faces_ + "0002_bad_3.bmp", {'B', 'M', 1, 2, 3, 4, 5});
    fixtures::WriteFileBytes(faces_ + "0001_bad_1.bmp", {});
    WritePicture("0006_1.bmp", 64, 64);
    WritePicture("1999_4.bmp", 64, 64);
    const Bytes container = game_.Container(), table = game_.Table();

    const ImportResult result = Import({{"0002_bad_3.bmp", kBlankEntry, 3},
                                        {"0001_bad_1.bmp", 1, 1},
                                        {"0006_1.bmp", kEntries, 1},
                                        {"1999_4.bmp", 1999, 4}});
    EXPECT_EQ(result.Failed, 4);
    EXPECT_EQ(result.Done, 4);
    const ImportRowError expected[] = {
        ImportRowError::PictureUnreadable, ImportRowError::PictureUnreadable,
        ImportRowError::OutsideContainer, ImportRowError::OutsideContainer};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.Rows[i].Status, ImportStatus::Failed);
        EXPECT_EQ(result.Rows[i].Error, expected[i]);
    }
    EXPECT_NE(result.Rows[0].Picture, PictureError::None);
    EXPECT_TRUE(game_.Container() == container) << "nothing appended, nothing overwritten";
    EXPECT_EQ(game_.Table(), table);
}

// A blank entry's other images are queued before its own picture; when the picture's write is
// then refused, the row takes them back, and the rows after it still go in.
TEST_F(ImportTest, ARowRefusedPartWayLeavesNothingOfItsOwn) {
    Bytes file = game_.Container();
    // The blank entry's half-body row points far past the end of the file, beyond what the
    // images queued before it add.
    fixtures::SetU32(file, game_.layout.itemRowOffsets[2][kBlankEntry],
                     std::uint32_t(file.size() + (64 << 20)));
    fixtures::WriteFileBytes(game_.containerPath, file);
    WritePicture("0002_3.bmp", 360, 512);
    WritePicture("0001_1.bmp", 64, 64);
    const Bytes table = game_.Table();

    const ImportResult result = Import({{"0002_3.bmp", kBlankEntry, 3}, {"0001_1.bmp", 1, 1}});
    EXPECT_EQ(result.Rows[0].Status, ImportStatus::Failed);
    EXPECT_EQ(result.Rows[0].Error, ImportRowError::WriteRefused);
    EXPECT_EQ(result.Rows[0].Entry, EntryError::Damaged);
    EXPECT_EQ(result.Rows[0].Slot, 2);
    EXPECT_EQ(result.Rows[1].Status, ImportStatus::Imported);

    Bytes expected = file;
    const Bytes pixels = ExpectedPixels(64, 64, 64);
    std::copy(pixels.begin(), pixels.end(),
              expected.begin() + std::ptrdiff_t(game_.layout.imageOffsets[0][1] + 44));
    EXPECT_TRUE(game_.Container() == expected) << "no white images for the failed row";
    EXPECT_EQ(game_.Table(), table) << "the failed row's entry is not switched on";
}

// A damaged block count: the import refuses every row and writes nothing, neither into the rows
// the damage points at nor into images of sets it did not damage.
TEST_F(ImportTest, ADamagedContainerGetsNoWrite) {
    WritePicture("0001_3.bmp", 360, 512);
    WritePicture("0000_4.bmp", 90, 128);
    WritePicture("0002_1.bmp", 64, 64);
    struct Damage {
        const char* what;
        std::size_t at; // the 32-bit number changed
        std::uint32_t value;
    };
    const Damage damages[] = {
        {"the block count set to 33064", 4, 33064},
    };
    const Bytes original = game_.Container();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Bytes damaged = original;
        fixtures::SetU32(damaged, damage.at, damage.value);
        fixtures::WriteFileBytes(game_.containerPath, damaged);
        const Bytes table = game_.Table();

        const ImportResult result =
            Import({{"0001_3.bmp", 1, 3}, {"0000_4.bmp", 0, 4}, {"0002_1.bmp", kBlankEntry, 1}});
        EXPECT_EQ(result.Failed, 3);
        for (const ImportRowResult& row : result.Rows)
            EXPECT_EQ(row.Status, ImportStatus::Failed);
        EXPECT_TRUE(game_.Container() == damaged);
        EXPECT_EQ(game_.Table(), table);
    }
}

TEST_F(ImportTest, UntickedRowsAndGoneFilesAreNotImported) {
    WritePicture("0000_1.bmp", 64, 64);
    WritePicture("0001_1.bmp", 64, 64);
    const Bytes untouched = ImageNow(0, 0);
    std::vector<int> progress;
    ImportRequest request =
        Request({{"0000_1.bmp", 0, 1, false}, {"0009_gone_1.bmp", 1, 1}, {"0001_1.bmp", 1, 1}});
    request.Progress = [&](const ImportProgress& step) {
        progress.push_back(step.Done * 10 + step.Total);
        return true;
    };
    const ImportResult result = ImportFiles(request);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Done, 2); // the gone file counts, the unticked row does not
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.Rows[0].Status, ImportStatus::NotImported);
    EXPECT_EQ(result.Rows[0].Error, ImportRowError::Unticked);
    EXPECT_EQ(result.Rows[1].Status, ImportStatus::NotImported);
    EXPECT_EQ(result.Rows[1].Error, ImportRowError::FileMissing);
    EXPECT_EQ(result.Rows[2].Status, ImportStatus::Imported);
    EXPECT_EQ(progress, (std::vector<int>{12, 22}));
    EXPECT_EQ(ImageNow(0, 0), untouched);
    EXPECT_EQ(PixelsOf(ImageNow(0, 1)), ExpectedPixels(64, 64, 64));
}

TEST_F(ImportTest, StoppingLeavesTheRestNotImported) {
    for (int entry : {0, 1, 3})
        WritePicture("000" + std::to_string(entry) + "_2.bmp", 32, 32);
    ImportRequest request =
        Request({{"0000_2.bmp", 0, 2}, {"0001_2.bmp", 1, 2}, {"0003_2.bmp", 3, 2}});
    request.Progress = [](const ImportProgress& step) { return step.Done < 1; };
    const Bytes third = ImageNow(1, 3);
    const ImportResult result = ImportFiles(request);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Done, 1);
    EXPECT_EQ(result.Rows[0].Status, ImportStatus::Imported);
    for (int i : {1, 2}) {
        EXPECT_EQ(result.Rows[i].Status, ImportStatus::NotImported);
        EXPECT_EQ(result.Rows[i].Error, ImportRowError::Stopped);
    }
    EXPECT_EQ(ImageNow(1, 3), third);
    EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
}

TEST_F(ImportTest, BackupTakenOnceForBuiltInImagesOnly) {
    // Entry 0 is built in, entry 1 an extended one.
    fixtures::WriteFileBytes(game_.programDir + "data.bin",
                             fixtures::DataBinBytes({}, [](int e) { return e == 0; }));
    const Bytes original = ImageNow(3, 0);
    WritePicture("0000_4.bmp", 128, 128);
    WritePicture("0001_4.bmp", 128, 128);
    ASSERT_TRUE(Import({{"0000_4.bmp", 0, 4}, {"0001_4.bmp", 1, 4}}, true).Ok());
    const std::string backup = BackupFilePath(game_.programDir, 0, 4);
    EXPECT_EQ(fs::path(backup).filename(), "0000_4.Bak");
    const Bytes first = ReadBytes(backup);
    ASSERT_FALSE(first.empty());
    // The BMP holds the old texture, bottom row first.
    const Bytes oldPixels = PixelsOf(original);
    const std::size_t pixelsAt = fixtures::GetU32(first, 10);
    for (int y : {0, 64, 127})
        EXPECT_TRUE(std::equal(oldPixels.begin() + y * 512, oldPixels.begin() + y * 512 + 512,
                               first.begin() + std::ptrdiff_t(pixelsAt + (127 - y) * 512)))
            << "row " << y;
    EXPECT_FALSE(fs::exists(BackupFilePath(game_.programDir, 1, 4)));
    for (int type : {1, 2, 3})
        EXPECT_FALSE(fs::exists(BackupFilePath(game_.programDir, 0, type)));

    WritePicture("0000_4.bmp", 20, 20);
    ASSERT_TRUE(Import({{"0000_4.bmp", 0, 4}}, true).Ok());
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_EQ(PixelsOf(ImageNow(3, 0)), ExpectedPixels(128, 20, 20));
}

// Whether a row is backed up does not depend on how many rows were committed before it: the
// blank entry's type 1 gets a white texture from the row of its type 3, and is backed up as that
// whether the row of entry 0 between them ends a group or not.
TEST(ImportBackup, SeesTheWritesQueuedBeforeIt) {
    for (const std::size_t groupBytes : {std::size_t(1), std::size_t(64) << 20}) {
        SCOPED_TRACE(groupBytes);
        GameFolder game(fixtures::StandardContainer(kEntries, 3));
        fixtures::WriteFileBytes(game.programDir + "data.bin",
                                 fixtures::DataBinBytes({}, [](int) { return true; }));
        const std::string faces = game.root.Path() + "faces/";
        for (const char* name : {"a_3.bmp", "b_1.bmp", "c_1.bmp"})
            fixtures::WriteFileBytes(faces + name, fixtures::Bgra32BmpBytes(8, 8, PatternPixel));
        ImportRequest request;
        request.Folder = faces;
        request.ContainerPath = game.containerPath;
        request.ProgramDir = game.programDir;
        request.Rows = {
            {"a_3.bmp", kBlankEntry, 3}, {"b_1.bmp", 0, 1}, {"c_1.bmp", kBlankEntry, 1}};
        request.Backup = true;
        request.GroupBytes = groupBytes;
        ASSERT_TRUE(ImportFiles(request).Ok());
        const Bytes backup = ReadBytes(BackupFilePath(game.programDir, kBlankEntry, 1));
        ASSERT_FALSE(backup.empty());
        const std::size_t pixelsAt = fixtures::GetU32(backup, 10);
        ASSERT_EQ(backup.size(), pixelsAt + 64 * 64 * 4);
        EXPECT_TRUE(std::all_of(backup.begin() + std::ptrdiff_t(pixelsAt), backup.end(),
                                [](std::uint8_t b) { return b == 255; }));
        EXPECT_FALSE(fs::exists(BackupFilePath(game.programDir, kBlankEntry, 3)));
    }
}

// An old image that cannot be read for its backup does not keep the new one out: the row is
// imported and says no backup was taken. Without data.bin the built-in flag is unknown, and
// nothing is backed up.
TEST_F(ImportTest, BackupThatCannotBeTakenDoesNotFailTheRow) {
    WritePicture("0000_4.bmp", 128, 128);
    ImportResult result = Import({{"0000_4.bmp", 0, 4}}, true);
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result.Rows[0].BackupMissed);
    EXPECT_FALSE(fs::exists(BackupFilePath(game_.programDir, 0, 4)));

    fixtures::WriteFileBytes(game_.programDir + "data.bin",
                             fixtures::DataBinBytes({}, [](int) { return true; }));
    game_.ChangeContainer([](Bytes& file, const fixtures::ContainerLayout& layout) {
        const std::size_t at =
            layout.blockOffsets[3] + fixtures::GetU32(file, layout.itemRowOffsets[3][1]);
        file[at + 38] = 0; // no texture size a reader accepts
    });
    WritePicture("0001_4.bmp", 128, 128);
    result = Import({{"0001_4.bmp", 1, 4}}, true);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.Rows[0].Status, ImportStatus::Imported);
    EXPECT_TRUE(result.Rows[0].BackupMissed);
    EXPECT_FALSE(fs::exists(BackupFilePath(game_.programDir, 1, 4)));
    EXPECT_EQ(PixelsOf(ImageNow(3, 1)), ExpectedPixels(128, 128, 128));
}

TEST_F(ImportTest, TargetStates) {
    EXPECT_EQ(InspectTarget(game_.containerPath, 0, 3), TargetState::Full);
    EXPECT_EQ(InspectTarget(game_.containerPath, kBlankEntry, 1), TargetState::Blank);
    EXPECT_EQ(InspectTarget(game_.containerPath, kEntries, 1), TargetState::Missing);
    EXPECT_EQ(InspectTarget(game_.containerPath, 0, 5), TargetState::Missing);
    EXPECT_EQ(InspectTarget(game_.root / "none.bin", 0, 1), TargetState::Missing);
}

TEST_F(ImportTest, ASecondWriterIsTurnedAway) {
    WritePicture("0000_2.bmp", 32, 32);
    const Bytes before = game_.Container();
    // Another process holds the game folder's write lock until told to go.
    Pipe held, release;
    ChildProcess holder([&] {
        const WriteLock lock = WriteLock::Acquire(game_.gameDir);
        return held.Send(lock.Held() ? "y" : "n") && release.Receive(1) == "x" ? 0 : 2;
    });
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(held.Receive(1), "y");

    ImportRequest request = Request({{"0000_2.bmp", 0, 2}});
    request.LockWait = std::chrono::milliseconds(50);
    const ImportResult result = ImportFiles(request);
    EXPECT_EQ(result.Error, ImportRunError::ChangeFailed);
    EXPECT_EQ(result.Change.Error, ChangeError::Busy);
    EXPECT_EQ(result.Rows[0].Error, ImportRowError::Stopped);
    EXPECT_TRUE(game_.Container() == before);

    ASSERT_TRUE(release.Send("x"));
    EXPECT_TRUE(holder.Wait().Succeeded());
}

// A child importing a batch is killed at various moments; after the roll back every image is the
// old or the new one, the tables point where they did or to a complete new texture, and the file
// has no torn append.
TEST_F(ImportTest, KilledAtAnyMomentEveryImageIsOldOrNew) {
    std::vector<ImportRow> rows;
    for (int entry = 0; entry < kEntries; ++entry)
        for (int type = 1; type <= 4; ++type) {
            const std::string name =
                "000" + std::to_string(entry) + "_" + std::to_string(type) + ".bmp";
            const int edge = fixtures::kStandardSlots[type - 1].edge;
            WritePicture(name, edge, edge);
            rows.push_back({name, entry, type});
        }
    const Bytes oldFile = game_.Container(), oldTable = game_.Table();
    // The file after a complete run, for the new images.
    ImportRequest request = Request(rows);
    request.Jobs = 2;
    request.GroupBytes = 1 << 20; // several groups
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ImportFiles(request).Ok());
    const long long whole = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
    const Bytes newFile = game_.Container(), newTable = game_.Table();

    // Kills spread over the length of a whole run, and one well after its end.
    int oldSeen = 0, newSeen = 0;
    for (int percent : {0, 3, 8, 15, 25, 35, 45, 55, 65, 75, 85, 95, 300}) {
        const long long delayMicros = whole * percent / 100;
        SCOPED_TRACE("killed after " + std::to_string(delayMicros) + " µs");
        fixtures::WriteFileBytes(game_.containerPath, oldFile);
        fixtures::WriteFileBytes(game_.tablePath, oldTable);
        const ChildEnd end = RunKilledAfter(std::chrono::microseconds(delayMicros),
                                            [&] { return ImportFiles(request).Ok() ? 0 : 1; });
        ASSERT_TRUE(end.exited || end.Killed());
        if (end.exited) {
            ASSERT_EQ(end.code, 0);
        }

        ASSERT_TRUE(RollBackInterruptedChange(game_.gameDir).Ok());
        const Bytes now = game_.Container();
        for (int set = 0; set < 4; ++set)
            for (int entry = 0; entry < kEntries; ++entry) {
                const Bytes image = ImageOf(now, game_.layout, set, entry);
                const Bytes oldImage = ImageOf(oldFile, game_.layout, set, entry);
                const Bytes newImage = ImageOf(newFile, game_.layout, set, entry);
                const bool isOld = image == oldImage, isNew = image == newImage;
                ASSERT_TRUE(isOld || isNew) << "set " << set << " entry " << entry;
                oldSeen += isOld && !isNew;
                newSeen += isNew && !isOld;
                const std::size_t info = game_.layout.infoRowOffsets[set][entry];
                const Bytes& model = isNew ? newFile : oldFile;
                EXPECT_TRUE(
                    std::equal(now.begin() + info, now.begin() + info + 12, model.begin() + info));
            }
        // Nothing lies beyond the last appended texture.
        EXPECT_TRUE(now.size() == oldFile.size() || now.size() <= newFile.size());
        const Bytes table = game_.Table();
        EXPECT_TRUE(table == oldTable || table == newTable);
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

} // namespace
} // namespace visagist
