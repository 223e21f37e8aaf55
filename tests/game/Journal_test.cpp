// The rollback journal: a change committed through it is whole or absent after a kill at any
// file-changing call, a failed write undoes what reached the files, and a journal cut short or
// left by an earlier file is recognised and removed without touching the files.
#include "game/Journal.h"

#include "game/EntryChanges.h"

#include "GameFolder.h"
#include "support/ContainerWriter.h"
#include "support/JournalWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAppended = 4140;

// The states before and after one change that touches everything a command may touch: an item
// row, the pixels of a texture in place, an append at the end, and a byte of the enable table.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldContainer_ = game_.Container();
        oldTable_ = game_.Table();
        newContainer_ = oldContainer_;
        newTable_ = oldTable_;
        const std::size_t row = game_.layout.itemRowOffsets[0][1];
        fx::SetU32(newContainer_, row, std::uint32_t(oldContainer_.size()));
        pixels_ = game_.layout.imageOffsets[1][0] + 44;
        std::fill_n(newContainer_.begin() + std::ptrdiff_t(pixels_), 4096, 0xAB);
        newContainer_.resize(oldContainer_.size() + kAppended, 0xCD);
        newTable_[12] = 0x1F;
    }

    // Queues the change described above (without the enable table's byte for a folder that has
    // none).
    void Queue(GameChange& change, bool table = true) const {
        change.Write(ChangeTarget::Container, game_.layout.itemRowOffsets[0][1],
                     newContainer_.data() + game_.layout.itemRowOffsets[0][1], 4);
        change.Write(ChangeTarget::Container, std::int64_t(pixels_), newContainer_.data() + pixels_,
                     4096);
        const Bytes tail(kAppended, 0xCD);
        EXPECT_EQ(change.Append(tail.data(), tail.size()), std::int64_t(oldContainer_.size()));
        if (table) change.Write(ChangeTarget::EnableTable, 12, &newTable_[12], 1);
    }

    void WriteOld() const {
        fx::WriteFileBytes(game_.containerPath, oldContainer_);
        fx::WriteFileBytes(game_.tablePath, oldTable_);
    }
    bool IsOld() const { return game_.Container() == oldContainer_ && game_.Table() == oldTable_; }
    bool IsNew() const { return game_.Container() == newContainer_ && game_.Table() == newTable_; }

    // Runs the change in a child that is killed at the given file-changing call (0: never).
    // True when the child finished on its own.
    bool RunChild(int killAt) const {
        return RunKilledAtFileChange(killAt,
                                     [&] {
                                         GameChange change = GameChange::Open(game_.gameDir);
                                         Queue(change);
                                         return change.Commit().Ok() ? 0 : 1;
                                     })
            .Succeeded();
    }

    // A journal as a killed change leaves it: synced, with the files not yet touched.
    Bytes JournalOfAnUntouchedChange() {
        for (int call = 1; call < 100; ++call) {
            WriteOld();
            RunChild(call);
            if (fs::exists(JournalPath(game_.gameDir)) && IsOld() &&
                InspectJournal(game_.gameDir).State == JournalState::Pending)
                return ReadBytes(JournalPath(game_.gameDir));
        }
        ADD_FAILURE() << "no kill left a complete journal before the first write";
        return {};
    }

    GameFolder game_{ThreeEntryGame()};
    Bytes oldContainer_, oldTable_, newContainer_, newTable_;
    std::size_t pixels_ = 0;
};

} // namespace

TEST_F(JournalTest, ACommittedChangeIsWholeAndLeavesNoJournal) {
    GameChange change = GameChange::Open(game_.gameDir);
    ASSERT_TRUE(change.Ok());
    EXPECT_EQ(change.Recovery().Outcome, RecoveryOutcome::NoJournal);
    Queue(change);
    EXPECT_TRUE(IsOld()); // nothing reaches the files before the commit
    const ChangeResult result = change.Commit();
    ASSERT_TRUE(result.Ok()) << result.ErrorNumber;
    EXPECT_TRUE(IsNew());
    EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
}

TEST_F(JournalTest, ReadsSeeQueuedWritesAndAppends) {
    GameChange change = GameChange::Open(game_.gameDir);
    Queue(change);
    EXPECT_EQ(change.Length(ChangeTarget::Container), std::int64_t(newContainer_.size()));
    // A read across the end of the old file and into the appended bytes.
    Bytes read(64);
    const std::int64_t at = std::int64_t(oldContainer_.size()) - 32;
    ASSERT_TRUE(change.ReadAt(ChangeTarget::Container, at, read.data(), read.size()));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), newContainer_.begin() + at));
    ASSERT_TRUE(change.ReadAt(ChangeTarget::Container, std::int64_t(pixels_) - 8, read.data(), 16));
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 16, newContainer_.begin() + pixels_ - 8));
    EXPECT_FALSE(change.ReadAt(ChangeTarget::Container, std::int64_t(newContainer_.size()) - 1,
                               read.data(), 2));
}

TEST_F(JournalTest, KilledAtAnyFileChangingCallTheNextOpeningFindsTheOldOrTheNewFiles) {
    bool sawOld = false, sawNew = false;
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 100) << "the change never finished";
        WriteOld();
        const bool finished = RunChild(call);
        // The next change to the folder rolls back what the kill interrupted.
        const GameChange next = GameChange::Open(game_.gameDir);
        ASSERT_TRUE(next.Ok());
        EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
        ASSERT_TRUE(IsOld() || IsNew()) << "neither the old nor the new files";
        sawOld |= IsOld();
        sawNew |= IsNew();
        if (finished) break;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

// A change killed while it went through a game folder whose container is a link to another's is
// rolled back by whoever opens the folder the link leads to: both find one journal.
TEST_F(JournalTest, AChangeThroughALinkedContainerIsRolledBackThroughTheOtherFolder) {
    const std::string linked = game_.root.Path() + "linked/";
    fs::create_directories(linked);
    fs::create_symlink(game_.containerPath, linked + "resfiles_01.bin");
    EXPECT_EQ(JournalPath(linked), JournalPath(game_.gameDir));
    newTable_ = oldTable_; // the linked folder has no enable table
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 100) << "the change never finished";
        WriteOld();
        const bool finished = RunKilledAtFileChange(call, [&] {
                                  GameChange change = GameChange::Open(linked);
                                  Queue(change, false);
                                  return change.Commit().Ok() ? 0 : 1;
                              }).Succeeded();
        EXPECT_FALSE(RollBackBeforeReading(game_.gameDir).HalfDone());
        ASSERT_TRUE(IsOld() || IsNew()) << "neither the old nor the new files";
        if (finished) break;
    }
    EXPECT_TRUE(IsNew());
}

// A container that is one file under two names (a hard link in another game folder) has no one
// place for the journal: a change killed while it went through the other folder is rolled back
// by whoever opens this one, reading or changing.
TEST_F(JournalTest, AChangeThroughAHardLinkedContainerIsRolledBackThroughTheOtherFolder) {
    const std::string hard = game_.root.Path() + "hard/";
    fs::create_directories(hard);
    fs::create_hard_link(game_.containerPath, hard + "resfiles_01.bin");
    if (::setxattr(game_.containerPath.c_str(), "user.visagist.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";
    ::removexattr(game_.containerPath.c_str(), "user.visagist.probe");
    newTable_ = oldTable_; // the other folder has no enable table
    int undone = 0;
    for (int call = 1;; ++call) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(call));
        ASSERT_LT(call, 100) << "the change never finished";
        // In place, so that both names stay one file.
        fx::WriteFileBytes(game_.containerPath, oldContainer_);
        ASSERT_EQ(fs::hard_link_count(game_.containerPath), 2u);
        const bool finished = RunKilledAtFileChange(call, [&] {
                                  GameChange change = GameChange::Open(hard);
                                  Queue(change, false);
                                  return change.Commit().Ok() ? 0 : 1;
                              }).Succeeded();
        // Killed once the container was written, before the journal went: an interrupted change.
        const bool interrupted = !IsOld() && fs::exists(JournalPath(hard));
        if (call % 2) {
            EXPECT_FALSE(RollBackBeforeReading(game_.gameDir).HalfDone());
        } else {
            EXPECT_TRUE(GameChange::Open(game_.gameDir).Ok());
        }
        ASSERT_TRUE(IsOld() || IsNew()) << "neither the old nor the new files";
        if (interrupted) {
            EXPECT_TRUE(IsOld()) << "undone through the folder it went through";
            EXPECT_FALSE(fs::exists(JournalPath(hard)));
            ++undone;
        }
        if (finished) break;
    }
    EXPECT_GT(undone, 0) << "no kill fell after the container's first write";
    EXPECT_TRUE(IsNew());
    char value[8];
    EXPECT_LT(
        ::getxattr(game_.containerPath.c_str(), "user.visagist.changing", value, sizeof value), 0)
        << "a finished change leaves no folder named on the container";
}

TEST_F(JournalTest, AJournalCutShortOrDamagedIsRemovedAndNothingIsUndone) {
    const Bytes journal = JournalOfAnUntouchedChange();
    ASSERT_GT(journal.size(), 64u + 4096u);
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> damage;
    };
    const Case cases[] = {
        {"empty", [](Bytes) { return Bytes{}; }},
        {"header cut", [](Bytes b) { return Bytes(b.begin(), b.begin() + 40); }},
        {"header only", [](Bytes b) { return Bytes(b.begin(), b.begin() + 64); }},
        {"last byte missing",
         [](Bytes b) {
             b.pop_back();
             return b;
         }},
        {"a saved byte changed",
         [](Bytes b) {
             b[64 + 24 + 2] ^= 1;
             return b;
         }},
        {"the record count raised",
         [](Bytes b) {
             b[8] += 1;
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOld();
        // Bytes that a rollback of this journal would change, to see that none is applied.
        Bytes marked = oldContainer_;
        marked.push_back(0x77);
        std::fill_n(marked.begin() + std::ptrdiff_t(pixels_), 16, 0x55);
        fx::WriteFileBytes(game_.containerPath, marked);
        fx::WriteFileBytes(JournalPath(game_.gameDir), c.damage(journal));
        EXPECT_EQ(InspectJournal(game_.gameDir).State, JournalState::Torn);
        EXPECT_EQ(RollBackInterruptedChange(game_.gameDir).Outcome, RecoveryOutcome::TornRemoved);
        EXPECT_EQ(game_.Container(), marked);
        EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
    }
}

TEST_F(JournalTest, AJournalOfAnEarlierContainerFileIsNotApplied) {
    const Bytes journal = JournalOfAnUntouchedChange();
    // The container replaced by another file (a rebuild, a copy from elsewhere).
    Bytes other = newContainer_;
    fx::WriteFileBytes(game_.containerPath + ".other", other);
    fs::rename(game_.containerPath + ".other", game_.containerPath);
    fx::WriteFileBytes(JournalPath(game_.gameDir), journal);
    EXPECT_EQ(InspectJournal(game_.gameDir).State, JournalState::Stale);
    EXPECT_EQ(RollBackInterruptedChange(game_.gameDir).Outcome, RecoveryOutcome::StaleRemoved);
    EXPECT_EQ(game_.Container(), other);
    EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
}

TEST_F(JournalTest, AReplacedEnableTableIsLeftAloneWhileTheContainerIsRolledBack) {
    const Bytes journal = JournalOfAnUntouchedChange();
    // The change had reached the container when it stopped; the table was replaced since.
    fx::WriteFileBytes(game_.containerPath, newContainer_);
    const Bytes otherTable(20, 0x3C);
    fx::WriteFileBytes(game_.tablePath + ".other", otherTable);
    fs::rename(game_.tablePath + ".other", game_.tablePath);
    fx::WriteFileBytes(JournalPath(game_.gameDir), journal);

    const RecoveryResult recovery = RollBackInterruptedChange(game_.gameDir);
    EXPECT_EQ(recovery.Outcome, RecoveryOutcome::RolledBack);
    EXPECT_EQ(game_.Container(), oldContainer_);
    EXPECT_EQ(game_.Table(), otherTable);
    EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
}

// A disk that fills up during the append: the rows and pixels written before it are put back
// and the tail is cut off, in the same run.
TEST_F(JournalTest, AFailedAppendUndoesTheWholeChange) {
    for (std::size_t room : {std::size_t(0), std::size_t(100), kAppended - 1}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        WriteOld();
        const ChildEnd end = RunInChild([&] {
            // The journal, a few kilobytes, stays far below the limit.
            LimitFileSize(oldContainer_.size() + room);
            GameChange change = GameChange::Open(game_.gameDir);
            Queue(change);
            const ChangeResult result = change.Commit();
            return result.Error == ChangeError::WriteFailed ? 0 : 1;
        });
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0) << "the commit did not fail as a write";
        EXPECT_TRUE(IsOld());
        EXPECT_FALSE(fs::exists(JournalPath(game_.gameDir)));
    }
}

TEST_F(JournalTest, ABatchCommitsInGroups) {
    GameChange change = GameChange::Open(game_.gameDir);
    const std::uint8_t byte = 0x42;
    change.Write(ChangeTarget::Container, 20, &byte, 1);
    ASSERT_TRUE(change.CommitIfLarge(2).Ok());
    EXPECT_TRUE(IsOld()); // the group is not full yet
    change.Write(ChangeTarget::Container, 21, &byte, 1);
    ASSERT_TRUE(change.CommitIfLarge(2).Ok());
    EXPECT_EQ(game_.Container()[20], 0x42);
    EXPECT_EQ(game_.Container()[21], 0x42);
    EXPECT_FALSE(change.HasQueuedWrites());
}

TEST(GameChangeOpen, ASecondWriterIsTurnedAwayWhileTheFirstHoldsTheFolder) {
    GameFolder game(fx::StandardContainer(2));
    const GameChange first = GameChange::Open(game.gameDir);
    ASSERT_TRUE(first.Ok());
    const ChangeError second =
        std::async(std::launch::async, [&] {
            return GameChange::Open(game.gameDir, std::chrono::milliseconds(20)).Status().Error;
        }).get();
    EXPECT_EQ(second, ChangeError::Busy);
}

// A journal is only ever applied to the file it was written for, and only over bytes it wrote.
TEST_F(JournalTest, ACopyOverAKilledChangeIsNeverOverwrittenByTheJournal) {
    const Bytes journal = JournalOfAnUntouchedChange();
    // The user copies a saved container over the half-changed one: same inode, other bytes.
    Bytes otherVersion = oldContainer_;
    std::fill_n(otherVersion.begin() + std::ptrdiff_t(pixels_), 64, 0x5A);
    struct Case {
        const char* what;
        Bytes copied;
        RecoveryOutcome outcome;
    };
    const Case cases[] = {
        {"the old file copied back", oldContainer_, RecoveryOutcome::RolledBack},
        {"another version copied over it", otherVersion, RecoveryOutcome::Mismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOld();
        fx::WriteFileBytes(game_.containerPath, newContainer_);
        fx::WriteFileBytes(JournalPath(game_.gameDir), journal);
        const std::uint64_t inode = fx::InodeOfFile(game_.containerPath);
        fx::WriteFileBytes(game_.containerPath, c.copied); // written in place, as cp does
        ASSERT_EQ(fx::InodeOfFile(game_.containerPath), inode);

        EXPECT_EQ(RollBackInterruptedChange(game_.gameDir).Outcome, c.outcome);
        EXPECT_EQ(game_.Container(), c.copied);
        if (c.outcome == RecoveryOutcome::Mismatch) {
            // It stays, is reported, and neither a reader nor a writer goes on as if whole.
            EXPECT_TRUE(fs::exists(JournalPath(game_.gameDir)));
            EXPECT_EQ(InspectJournal(game_.gameDir).State, JournalState::Mismatch);
            EXPECT_TRUE(RollBackBeforeReading(game_.gameDir).HalfDone());
            EXPECT_EQ(GameChange::Open(game_.gameDir).Status().Error, ChangeError::JournalMismatch);
            EXPECT_EQ(game_.Container(), c.copied);
        }
    }
}

// Journals planted with valid checks: they must not grow a file, write past what the change had,
// or write through a link out of the game folder.
TEST(JournalAttack, APlantedJournalChangesNothingOutsideWhatItRecorded) {
    GameFolder game(ThreeEntryGame());
    const Bytes container = game.Container(), table = game.Table();
    TempFolder outside;
    const std::string victim = outside / "victim";
    const Bytes victimBytes(64, 0x11);

    struct Case {
        const char* what;
        bool linkTable;
        fx::JournalSpec spec;
    };
    const std::uint64_t tiB = std::uint64_t(1) << 40, giB = std::uint64_t(1) << 30;
    fx::JournalSpec base;
    base.containerLength = base.containerLengthAfter = container.size();
    base.tableLength = table.size();
    base.containerInode = fx::InodeOfFile(game.containerPath);
    base.tableInode = fx::InodeOfFile(game.tablePath);
    const auto with = [&](auto change) {
        fx::JournalSpec spec = base;
        change(spec);
        return spec;
    };
    const Case cases[] = {
        {"a record at 2^40 of a container said to be that long", false, with([&](auto& s) {
             s.containerLength = s.containerLengthAfter = tiB + 4;
             s.ranges.push_back({0, tiB, Bytes{1, 2, 3, 4}, Bytes{5, 6, 7, 8}});
         })},
        {"a record beyond the recorded length", false, with([&](auto& s) {
             s.ranges.push_back({0, container.size(), Bytes{1}, Bytes{2}});
         })},
        {"an enable table said to be 1 GiB", false, with([&](auto& s) {
             s.tableLength = giB;
             s.ranges.push_back({1, giB - 1, Bytes{9}, Bytes{table.back()}});
         })},
        {"the enable table a link out of the game", true, with([&](auto& s) {
             s.tableInode = fx::InodeOfFile(victim);
             s.tableLength = victimBytes.size();
             s.ranges.push_back({1, 12, Bytes(4, 0xEE), Bytes(4, 0x11)});
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::WriteFileBytes(game.containerPath, container);
        fs::remove(game.tablePath);
        fx::WriteFileBytes(victim, victimBytes);
        if (c.linkTable)
            fs::create_symlink(victim, game.tablePath);
        else
            fx::WriteFileBytes(game.tablePath, table);
        fx::JournalSpec spec = c.spec;
        if (c.linkTable) spec.tableInode = fx::InodeOfFile(victim);
        fx::WriteFileBytes(JournalPath(game.gameDir), fx::BuildJournal(spec));

        (void)RollBackBeforeReading(game.gameDir);
        (void)RollBackInterruptedChange(game.gameDir);
        // A change made afterwards does not write through the link either.
        (void)SetEntryEnabled(game.gameDir, 0, false);
        EXPECT_EQ(ReadBytes(victim), victimBytes);
        EXPECT_EQ(fs::file_size(game.containerPath), container.size());
        if (!c.linkTable) {
            EXPECT_EQ(fs::file_size(game.tablePath), table.size());
        }
        const Bytes now = game.Container();
        EXPECT_TRUE(std::equal(container.begin(), container.end(), now.begin()));
    }
}

TEST(JournalAttack, AHugeSparseFileOrAFifoIsNoJournalAndIsReadWithoutWaiting) {
    GameFolder game(ThreeEntryGame());
    const Bytes container = game.Container();
    const std::string journal = JournalPath(game.gameDir);
    const std::function<void()> plant[] = {
        [&] {
            fx::WriteFileBytes(journal, Bytes{'V'});
            fs::resize_file(journal, std::uintmax_t(64) << 30);
        },
        [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0); },
    };
    for (const auto& make : plant) {
        fs::remove(journal);
        make();
        // Each of these would hang on a FIFO or allocate 64 GiB for the sparse file.
        EXPECT_EQ(InspectJournal(game.gameDir).State, JournalState::Torn);
        EXPECT_FALSE(RollBackBeforeReading(game.gameDir).HalfDone());
        EXPECT_TRUE(GameChange::Open(game.gameDir).Ok());
        EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
        EXPECT_EQ(game.Container(), container);
    }
}

// A journal written independently of the code: the ranges holding what the change wrote get
// their old bytes back, the appended tail is cut off, and the device number plays no part.
TEST(JournalAttack, AJournalThatFitsIsRolledBackWhateverDeviceTheFileIsOn) {
    GameFolder game(ThreeEntryGame());
    const Bytes old = game.Container();
    Bytes changed = old;
    const std::size_t row = game.layout.itemRowOffsets[1][0];
    fx::SetU32(changed, row, 0xABCDEF);
    changed.resize(old.size() + 100, 0x42);
    fx::WriteFileBytes(game.containerPath, changed);

    fx::JournalSpec spec;
    spec.containerLength = old.size();
    spec.containerLengthAfter = changed.size();
    spec.containerInode = fx::InodeOfFile(game.containerPath);
    spec.tableInode = fx::InodeOfFile(game.tablePath);
    spec.tableLength = game.Table().size();
    spec.ranges.push_back(
        {0, row, Bytes(old.begin() + std::ptrdiff_t(row), old.begin() + std::ptrdiff_t(row) + 4),
         Bytes(changed.begin() + std::ptrdiff_t(row), changed.begin() + std::ptrdiff_t(row) + 4)});
    fx::WriteFileBytes(JournalPath(game.gameDir), fx::BuildJournal(spec));

    const ReadingRecovery reading = RollBackBeforeReading(game.gameDir);
    EXPECT_TRUE(reading.RolledBack());
    EXPECT_FALSE(reading.HalfDone());
    EXPECT_EQ(game.Container(), old);
    EXPECT_FALSE(fs::exists(JournalPath(game.gameDir)));
}
