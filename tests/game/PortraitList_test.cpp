/*
 * Checks how the portrait list is built from a game folder, a program folder and the user's
 * documents, and how edited names are stored again. LoadFixture writes a consistent set of those
 * files; a test then changes one file or option, loads, and looks at both the returned list and
 * the files on disk. A load is not a pure read: unless told otherwise it also switches bits in the
 * enable table, so a test that compares the table has to copy its bytes before loading. The last
 * test follows that switching through the write lock and the journal.
 */
#include "game/PortraitList.h"

#include "GameFolder.h"
#include "common/ProgramSettings.h"
#include "game/EntryChanges.h"
#include "game/Journal.h"
#include "game/OwnerNames.h"
#include "game/TextEncoding.h"
#include "game/WriteLock.h"
#include "support/ContainerWriter.h"
#include "support/PeWriter.h"
#include "support/SettingsCheck.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// `entries` entries; those in `withSmallHead` have a small head, those in `withMicroHead` a micro
// head; every other image is blank (keeps the fixture small while reaching entry 1200).
fx::ContainerSpec SparseSpec(int entries, const std::set<int>& withSmallHead,
                             const std::set<int>& withMicroHead) {
    // Every slot gets an image for every entry, blank or not, so that an image's index in its set
    // is the entry number. Leaving blanks out would shift all later entries.
    fx::ContainerSpec spec;
    spec.sets.resize(4);
    for (int slot = 0; slot < 4; ++slot) {
        for (int e = 0; e < entries; ++e) {
            const bool full =
                (slot == 0 && withSmallHead.count(e)) || (slot == 1 && withMicroHead.count(e));
            if (full) {
                const auto& shape = fx::kStandardSlots[slot];
                // The texture is generated from entry + 1, so each entry's pixels differ and a
                // test can build the same bytes again to compare them.
                spec.sets[slot].images.push_back(
                    {fx::TextureBytes(shape.edge, std::uint32_t(e + 1)), shape.shownWidth,
                     shape.shownHeight});
            } else {
                spec.sets[slot].images.push_back({fx::BlankImageBytes(), 1, 1});
            }
        }
    }
    return spec;
}

// A small game whose entries cover the listing rules: 0, 3, 1200 and 1201 have both heads, 1 only
// the small one, 4 only the micro one, and the rest are blank. `iniPath` is built from `game` and
// must stay declared after it.
struct LoadFixture {
    // Entries 0, 1, 3, 1200 and 1201 have small heads; entry 1 has no micro head.
    GameFolder game{SparseSpec(1203, {0, 1, 3, 1200, 1201}, {0, 3, 4, 1200, 1201})};
    TempFolder documents;
    std::string iniPath = game.programDir + "visagist.Ini";

    LoadFixture() {
        // The name for 1200 is there to be ignored, since stored names do not apply to that range.
        fx::WriteFileBytes(
            DataBinPath(game.programDir),
            fx::DataBinBytes({{0, u"曹操"}, {1200, u"X"}}, [](int) { return true; }));
        // The list takes the game's language from this version record. 2052 makes the edit data be
        // looked for directly below the documents folder, which is where the next file goes.
        fx::WriteFileBytes(
            game.gameDir + "San12.exe",
            fx::PeExecutableBytes(fx::VersionResourceBytes(fx::GameVersionRecord(2052))));
        // Faces are four times the portrait number: the first record names entry 1201, the second
        // entry 2, which has no small head and so gets no row.
        fx::WriteFileBytes(documents.Path() + "Edit/makedata.s12",
                           fx::EditDataBytes({{{'A'}, {'B'}, 4 * 1201}, {{'C'}, {}, 4 * 2}}));
    }
    // Returns a new set on every call, so a test can alter its copy without affecting a later
    // load. Locale 1033 leaves names in their stored script.
    PortraitListOptions Options() const {
        PortraitListOptions options;
        options.ProgramDir = game.programDir;
        options.IniPath = iniPath;
        options.DocumentsDir = documents.Path();
        options.GameDir = game.gameDir;
        options.SystemLocale = 1033;
        return options;
    }
};

std::vector<int> Entries(const PortraitList& list) {
    std::vector<int> entries;
    for (const PortraitRow& row : list.Rows)
        entries.push_back(row.Entry);
    return entries;
}

} // namespace

TEST(LoadPortraitList, ListsNamesAndSwitchesBlankEntriesOff) {
    LoadFixture fixture;
    const PortraitList list = LoadPortraitList(fixture.Options());
    EXPECT_EQ(list.GameLanguage, 2052);
    EXPECT_EQ(list.GameExeName, "San12.exe");
    EXPECT_EQ(list.EntryCount, 1203);
    EXPECT_EQ(list.ContainerSize, std::int64_t(fixture.game.layout.fileSize));
    ASSERT_EQ(Entries(list), (std::vector<int>{0, 1, 3, 1200, 1201}));
    // Entries 0, 1 and 3 are the first three rows, so entry 3 is row 2; the map holds row numbers,
    // not entries.
    EXPECT_EQ(list.EntryRow[3], 2);
    EXPECT_EQ(list.EntryRow[2], NotListed);
    EXPECT_EQ(list.EntryRow[4], NotListed) << "a micro head without a small head is not listed";

    EXPECT_EQ(list.Rows[0].Name, "曹操");
    // Entry 1 has no stored name and shows its own number instead.
    EXPECT_EQ(list.Rows[1].Name, "1");
    EXPECT_EQ(list.Rows[3].Name, "新武将1") << "data.bin names do not apply to 1200 to 1279";
    EXPECT_EQ(list.Rows[4].Name, "AB") << "the edit data names user-made officers";

    // Icons: micro heads in list order, 0 for a blank one.
    EXPECT_EQ(list.Rows[0].IconIndex, 1);
    EXPECT_EQ(list.Rows[1].IconIndex, 0);
    EXPECT_EQ(list.Rows[2].IconIndex, 2);
    // The black square plus the micro heads of 0, 3, 1200 and 1201. Entry 4's micro head is not
    // loaded, because the entry has no row.
    ASSERT_EQ(list.Icons.Count(), 5);
    EXPECT_EQ(list.Icons.Icon(0), Bitmap(32, 32)) << "the black square";
    for (const auto& [icon, entry] : {std::pair{1, 0}, {2, 3}, {3, 1200}}) {
        // The icon is the texture's pixels, after its 44-byte header.
        const auto texture = fx::TextureBytes(32, std::uint32_t(entry + 1));
        const Bitmap pixels = list.Icons.Icon(icon);
        EXPECT_TRUE(std::equal(texture.begin() + 44, texture.end(), pixels.Bits())) << entry;
    }
    // A size is the 44-byte header plus four bytes a pixel: 44 + 16384 for the small head, 44 + 32
    // * 32 * 4 = 4140 for the micro head and 44 + 4 = 48 for a blank of one pixel.
    EXPECT_EQ(list.Rows[0].SlotSizes, (std::array<std::int64_t, 4>{16428, 4140, 48, 48}));

    // The table starts with every bit on. A small head is enough to keep a bit, so entry 1 stays
    // on without a micro head, while entry 4 is switched off although it has one.
    for (int entry : {0, 1, 3, 1200, 1201})
        EXPECT_TRUE(fixture.game.EnableBit(entry)) << entry;
    for (int entry : {2, 4, 5, 1199, 1202})
        EXPECT_FALSE(fixture.game.EnableBit(entry)) << entry;
}

TEST(LoadPortraitList, OptionsShowAllAutoEnableAndReadOnly) {
    LoadFixture fixture;
    // All bits start off, so any bit found on later was switched on by a load.
    fx::WriteFileBytes(fixture.game.tablePath,
                       fx::EnableTableBytes(1203, [](int) { return false; }));
    PortraitListOptions options = fixture.Options();
    options.ApplyEnableChanges = false;
    options.ShowAllImages = true;
    const Bytes before = fixture.game.Table();
    const PortraitList all = LoadPortraitList(options);
    EXPECT_EQ(all.Rows.size(), 1203u);
    EXPECT_EQ(fixture.game.Table(), before) << "a read-only load changes no file";

    // Starts again from the fixture's options, dropping the read-only and show-all choices of the
    // first load.
    options = fixture.Options();
    options.AutoEnable = true;
    LoadPortraitList(options);
    // Switching on asks for more than being listed: 0 and 1201 have both heads, entry 1 only the
    // small one.
    EXPECT_TRUE(fixture.game.EnableBit(0));
    EXPECT_FALSE(fixture.game.EnableBit(1)) << "listed, but no micro head";
    EXPECT_TRUE(fixture.game.EnableBit(1201));
}

TEST(LoadPortraitList, ReportsEnableBitsItCouldNotSwitch) {
    const struct {
        const char* name;
        int tableEntries; // 0: no table
        bool apply;
        bool failed;
    } cases[] = {
        {"a whole table", 1203, true, false},
        {"no table: nothing to switch", 0, true, false},
        {"a table without bits for the later entries", 16, true, true},
        {"the same, read only", 16, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture fixture;
        if (c.tableEntries)
            fx::WriteFileBytes(fixture.game.tablePath,
                               fx::EnableTableBytes(c.tableEntries, [](int) { return true; }));
        else
            std::remove(fixture.game.tablePath.c_str());
        PortraitListOptions options = fixture.Options();
        options.ApplyEnableChanges = c.apply;
        const PortraitList list = LoadPortraitList(options);
        // The rows come from the container, so a short or absent table must not change them.
        EXPECT_EQ(list.Rows.size(), 5u);
        EXPECT_EQ(list.EnableChangesFailed, c.failed);
        // 16 entries need 2 bytes after the 12-byte header. Entry 2 is blank and has a bit there,
        // so it is switched; blank entries from 16 up have none, which makes the load report a
        // failure. Read only, nothing is attempted and nothing reported.
        if (c.tableEntries == 16) {
            EXPECT_EQ(fixture.game.Table().size(), 12u + 2u) << "the table keeps its size";
            EXPECT_EQ(fixture.game.EnableBit(2), !c.apply) << "a bit inside it is switched";
        }
    }
}

TEST(LoadPortraitList, ConvertsStoredNamesForATraditionalLocale) {
    LoadFixture fixture;
    fx::WriteFileBytes(DataBinPath(fixture.game.programDir),
                       fx::DataBinBytes({{0, u"马腾"}}, [](int) { return true; }));
    PortraitListOptions options = fixture.Options();
    // Only the system locale changes; the game's language is still 2052, so the locale alone
    // decides the conversion.
    options.SystemLocale = 1028;
    EXPECT_EQ(LoadPortraitList(options).Rows[0].Name, "馬騰");
}

TEST(LoadPortraitList, UnusableGameFiles) {
    LoadFixture fixture;
    ASSERT_TRUE(Stored(WriteSetting(fixture.iniPath, settings::GameExecutable, "Other.exe")));
    // Spoiling the first byte makes the container unreadable. The load still returns a list, with
    // the executable's name filled in and no entries.
    fixture.game.ChangeContainer([](Bytes& b, auto&) { b[0] = 'X'; });
    const PortraitList list = LoadPortraitList(fixture.Options());
    EXPECT_EQ(list.GameExeName, "Other.exe");
    EXPECT_EQ(list.GameLanguage, 0) << "no such executable";
    EXPECT_EQ(list.EntryCount, 0);
    EXPECT_TRUE(list.Rows.empty());
}

TEST(SaveOwnerNames, StoresOnlyEditedNamesOfNamedEntries) {
    TempFolder program;
    fx::WriteFileBytes(DataBinPath(program.Path()),
                       fx::DataBinBytes({{3, u"Old"}, {4, u"Old"}, {5, u"Old"}, {6, u"Old"}},
                                        [](int) { return true; }));
    // Entry 1200 is skipped without a report, although its number lies within the name places;
    // 2001 lies beyond them and is the only one returned.
    const std::vector<std::pair<int, std::string>> rows = {
        {2, "2"},                       // the entry's own number: not stored
        {3, "null"},                    // clears
        {4, "NULL"},                    // clears
        {5, "   "},                     // one to four spaces clear
        {6, "张飞"}, {1200, "新武将1"}, // never stored
        {2001, "X"},                    // no name place: reported
    };
    EXPECT_EQ(SaveOwnerNames(program.Path(), rows), std::vector<int>{2001});
    // The default asked for is "-" rather than the number, so a stored "2" could not be mistaken
    // for an empty place.
    EXPECT_EQ(ReadOwnerName(program.Path(), 2, "-"), "-");
    for (int entry : {3, 4, 5})
        EXPECT_EQ(ReadOwnerName(program.Path(), entry, "-"), "-") << entry;
    EXPECT_EQ(ReadOwnerName(program.Path(), 6, "-"), "张飞");
    const Bytes bytes = ReadBytes(DataBinPath(program.Path()));
    // Entry 1200's place is bytes 9600 to 9607, and it must still be zero.
    EXPECT_TRUE(std::all_of(bytes.begin() + 8 * 1200, bytes.begin() + 8 * 1201,
                            [](auto b) { return b == 0; }));
}

// Rows handed over one by one, without icons, are the rows a load that keeps them lists.
TEST(LoadPortraitList, RowsHandedOverAsTheyAreMade) {
    LoadFixture fixture;
    const PortraitList kept = LoadPortraitList(fixture.Options());
    PortraitListOptions options = fixture.Options();
    options.ReadMicroHeads = false;
    std::vector<PortraitRow> handed;
    // The callback fills `handed` by reference, so the vector has to outlive the load.
    options.TakeRow = [&](PortraitRow&& row) { handed.push_back(std::move(row)); };
    const PortraitList streamed = LoadPortraitList(options);

    EXPECT_TRUE(streamed.Rows.empty());
    EXPECT_EQ(streamed.Icons.Count(), 1) << "the black square only";
    // Rows are numbered as if they were kept, so the map also fits a receiver that stores them in
    // the order they arrive.
    EXPECT_EQ(streamed.EntryRow, kept.EntryRow);
    ASSERT_EQ(handed.size(), kept.Rows.size());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(handed[i].Entry, kept.Rows[i].Entry);
        EXPECT_EQ(handed[i].Name, kept.Rows[i].Name);
        EXPECT_EQ(handed[i].SlotSizes, kept.Rows[i].SlotSizes);
        EXPECT_EQ(handed[i].ImageOffsets, kept.Rows[i].ImageOffsets);
        // Only the icon numbers differ from the kept rows: without micro heads every row points at
        // the black square.
        EXPECT_EQ(handed[i].IconIndex, 0);
    }
}

// The bits a load switches are one change: under the folder's write lock, through the journal,
// and never on top of an interrupted change that waits for the user's decision.
TEST(LoadPortraitList, SwitchesEnableBitsAsOneChangeOrNotAtAll) {
    LoadFixture fixture;
    const Bytes before = fixture.game.Table(); // every bit on: entry 2 is to be switched off

    {
        // Another Visagist is changing the files: the load waits for it, then leaves the table.
        const WriteLock held = WriteLock::Acquire(fixture.game.gameDir);
        ASSERT_TRUE(held.Held());
        PortraitList list;
        // The load runs on a second thread while this one keeps the lock. Joining before `list` is
        // read ensures that the load has finished writing it. Only the switching fails; the rows
        // are complete.
        std::thread([&] { list = LoadPortraitList(fixture.Options()); }).join();
        EXPECT_EQ(list.Rows.size(), 5u);
        EXPECT_TRUE(list.EnableChangesFailed);
        EXPECT_EQ(list.EnableChange.Change.Error, ChangeError::Busy);
        EXPECT_EQ(fixture.game.Table(), before);
    }

    // A change killed after its journal was synced and before it touched the files.
    bool pending = false;
    // Tries the first file change, then the second, and so on, until a kill leaves a pending
    // journal and an untouched table. The table is restored before each try, since a kill at a
    // later point may already have altered it.
    for (int call = 1; call < 20 && !pending; ++call) {
        fx::WriteFileBytes(fixture.game.tablePath, before);
        RunKilledAtFileChange(
            call, [&] { return SetEntryEnabled(fixture.game.gameDir, 3, false).Ok() ? 0 : 1; });
        pending = InspectJournal(fixture.game.gameDir).State == JournalState::Pending &&
                  fixture.game.Table() == before;
    }
    ASSERT_TRUE(pending);
    const PortraitList waiting = LoadPortraitList(fixture.Options());
    // Waiting for the user is not a failure: the load leaves both the table and the journal as
    // they are and still reports success.
    EXPECT_FALSE(waiting.EnableChangesFailed);
    EXPECT_EQ(fixture.game.Table(), before) << "nothing switched while a change waits";
    EXPECT_EQ(InspectJournal(fixture.game.gameDir).State, JournalState::Pending);

    // Rolled back, the next load switches the bits, and a load with nothing to switch takes no
    // lock at all.
    ASSERT_TRUE(GameChange::Open(fixture.game.gameDir).Ok());
    EXPECT_FALSE(LoadPortraitList(fixture.Options()).EnableChangesFailed);
    EXPECT_FALSE(fixture.game.EnableBit(2));
    // The load above has already switched the bits, so this one has nothing to do. If it asked for
    // the lock anyway, it would fail as the first load in this test did.
    const WriteLock held = WriteLock::Acquire(fixture.game.gameDir);
    PortraitList again;
    std::thread([&] { again = LoadPortraitList(fixture.Options()); }).join();
    EXPECT_FALSE(again.EnableChangesFailed);
}
