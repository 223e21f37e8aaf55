#include "game/History.h"

#include "common/ParallelPipeline.h"
#include "game/HistoryStore.h"
#include "game/OwnerNames.h"

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace visagist {

using namespace history;

namespace {

// An image's bytes in the container as the change leaves them, a piece at a time.
PieceReader ContainerPieces(const GameChange& change, const EntryWriter::BytesPlace& place) {
    return [&change, place](std::int64_t offset, std::uint8_t* piece, std::size_t count) {
        return change.ReadAt(ChangeTarget::Container, place.Position + offset, piece, count);
    };
}

// Compresses and digests the images a recorder notes on a thread of its own, writing them to
// the step file in the order noted, so that a change (a batch above all) does not wait for it
// between its writes. At most about a group of images waits at once.
class ImagePacker {
public:
    struct Packed {
        std::size_t Record;
        int Slot;
        std::uint64_t Digest;
    };

    ImagePacker(StepFileWriter& writer, std::int64_t mostBytes)
        : writer_(writer), mostBytes_(mostBytes), thread_([this] { Run(); }) {}
    ~ImagePacker() { Stop(); }
    ImagePacker(const ImagePacker&) = delete;
    ImagePacker& operator=(const ImagePacker&) = delete;

    // A buffer for the next image, one that has been packed already when there is one.
    std::vector<std::uint8_t> Buffer() {
        std::lock_guard<std::mutex> hold(lock_);
        if (spare_.empty()) return {};
        std::vector<std::uint8_t> buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }
    // False once the step has failed or grown too large: nothing more is worth noting.
    bool Add(std::size_t record, int entry, int slot, std::vector<std::uint8_t>&& bytes,
             VisibleSize shown) {
        std::unique_lock<std::mutex> hold(lock_);
        room_.wait(hold, [&] { return waitingBytes_ < GroupCommitBytes || outcome_ != Ok; });
        if (outcome_ != Ok) return false;
        waitingBytes_ += bytes.size();
        waiting_.push_back({record, entry, slot, shown, std::move(bytes)});
        work_.notify_one();
        return true;
    }
    // Waits for every image noted; what became of them, and their digests.
    HistoryOutcome Finish(std::vector<Packed>& packed) {
        Stop();
        packed = std::move(packed_);
        return outcome_ == Ok ? HistoryOutcome::Recorded : outcome_;
    }

private:
    static constexpr HistoryOutcome Ok = HistoryOutcome::Recorded;
    struct Noted {
        std::size_t Record;
        int Entry, Slot;
        VisibleSize Shown;
        std::vector<std::uint8_t> Bytes;
    };

    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        work_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void Run() {
        std::vector<std::uint8_t> record;
        for (;;) {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            Noted noted = std::move(waiting_.front());
            waiting_.pop_front();
            const bool going = outcome_ == Ok;
            hold.unlock();

            HistoryOutcome outcome = Ok;
            std::uint64_t digest = 0;
            if (going) {
                try {
                    PackImage(noted.Entry, noted.Slot, noted.Bytes, noted.Shown, record);
                    digest = ImageDigest(noted.Bytes, noted.Shown);
                    if (!writer_.PutPacked(record).Ok())
                        outcome = HistoryOutcome::StoreFailed;
                    else if (writer_.Size() > mostBytes_)
                        outcome = HistoryOutcome::TooLarge;
                } catch (const std::bad_alloc&) {
                    outcome = HistoryOutcome::StoreFailed;
                }
            }

            hold.lock();
            waitingBytes_ -= noted.Bytes.size();
            if (outcome_ == Ok) outcome_ = outcome;
            if (going && outcome == Ok) packed_.push_back({noted.Record, noted.Slot, digest});
            if (spare_.size() < 4) spare_.push_back(std::move(noted.Bytes));
            room_.notify_one();
        }
    }

    StepFileWriter& writer_;
    const std::int64_t mostBytes_;
    std::mutex lock_;
    std::condition_variable work_, room_;
    std::deque<Noted> waiting_;
    std::size_t waitingBytes_ = 0;
    std::vector<std::vector<std::uint8_t>> spare_;
    std::vector<Packed> packed_;
    HistoryOutcome outcome_ = Ok;
    bool stopping_ = false;
    std::thread thread_; // last: started once everything it uses is there
};

// The digests of images as the change leaves them, read a piece at a time on a few threads; 0
// for an image that cannot be read, which matches no digest, so that the step is never undone
// over it.
void DigestImages(const EntryWriter& reader, const GameChange& change,
                  const std::vector<std::pair<int, int>>& images,
                  std::vector<std::uint64_t>& digests) {
    digests.assign(images.size(), 0);
    const unsigned jobs = images.size() > 4 ? DefaultJobCount() : 1;
    RunOrdered<std::uint64_t>(
        images.size(), jobs, 2 * std::size_t(jobs) + 2,
        [&](std::size_t i) -> std::uint64_t {
            EntryWriter::BytesPlace place;
            if (reader.LocateSlotBytes(images[i].second, images[i].first, place) !=
                EntryError::None)
                return 0;
            return ReadImageDigest(place.Size, place.Shown, ContainerPieces(change, place));
        },
        [&](std::size_t i, std::uint64_t digest) {
            digests[i] = digest;
            return true;
        });
}

} // namespace

struct StepRecorder::State {
    GameChange& Change;
    EntryWriter Reader;
    Place Where;
    std::string Folder;
    StepKind Kind;
    int Detail;
    StepList List;
    std::uint64_t Id = 0;
    StepFileWriter Writer;
    // Writes to Writer once the step holds more than its first stored bytes: declared after it,
    // ended before it.
    std::optional<ImagePacker> Packer;
    StepFile Table;
    std::map<int, std::size_t> Records; // entry → index in Table
    bool Failed = false;
    HistoryOutcome FailedAs = HistoryOutcome::StoreFailed; // when Failed before the packer

    State(GameChange& change, StepKind kind, int detail)
        : Change(change), Reader(change), Kind(kind), Detail(detail) {}
};

StepRecorder::StepRecorder(GameChange& change, StepKind kind, int detail) {
    Place where;
    if (!change.Ok() || !CurrentPlace(where)) return;
    state_ = std::make_unique<State>(change, kind, detail);
    State& s = *state_;
    s.Where = where;
    s.Folder = HistoryFolderPath(where.ProgramDir, change.GameDir());
    s.Failed = !EnsureFolder(where.ProgramDir + HistoryFolderName).Ok() ||
               !EnsureFolder(s.Folder).Ok() || !ReadStepList(s.Folder, s.List).Ok();
    if (s.Failed) return;
    s.Id = s.List.NextId;
    s.Failed = !s.Writer.Open(UndoFilePath(s.Folder, s.Id)).Ok();
}

StepRecorder::~StepRecorder() = default;

void StepRecorder::Note(int entry, unsigned slotMask, bool name) {
    if (!state_ || state_->Failed || entry < 0) return;
    State& s = *state_;
    auto [found, added] = s.Records.try_emplace(entry, s.Table.Entries.size());
    if (added) {
        EntryRecord record;
        record.Entry = entry;
        record.EnableBefore = ReadEnableBit(s.Change, entry);
        s.Table.Entries.push_back(record);
    }
    EntryRecord& record = s.Table.Entries[found->second];
    if (name && !record.Named)
        record.Named = ReadNameRecord(s.Where.ProgramDir, entry, record.NameBefore);
    for (int slot = 0; slot < SlotCount; ++slot) {
        const unsigned bit = 1u << slot;
        if (!(slotMask & bit) || (record.Slots & bit)) continue;
        // An image that cannot be read is no image the change can write either.
        EntryWriter::BytesPlace place;
        if (s.Reader.LocateSlotBytes(slot, entry, place) != EntryError::None) continue;
        // The step's first bytes are stored as they are read, here, before the change queues
        // the entry's writes; the rest goes to the packer, which compresses it on a thread of
        // its own.
        if (!s.Packer && s.Writer.Size() < StoredStepBytes) {
            std::uint64_t digest = 0;
            if (!s.Writer
                     .PutStored(entry, slot, place.Size, place.Shown,
                                ContainerPieces(s.Change, place), digest)
                     .Ok()) {
                s.Failed = true;
                return;
            }
            if (s.Writer.Size() > s.Where.Bytes) {
                s.Failed = true;
                s.FailedAs = HistoryOutcome::TooLarge;
                return;
            }
            record.Before[std::size_t(slot)] = digest;
            record.Slots |= bit;
            continue;
        }
        if (!s.Packer) s.Packer.emplace(s.Writer, s.Where.Bytes);
        std::vector<std::uint8_t> bytes = s.Packer->Buffer();
        VisibleSize shown{};
        if (s.Reader.ReadSlotBytes(slot, entry, bytes, shown) != EntryError::None) continue;
        if (!s.Packer->Add(found->second, entry, slot, std::move(bytes), shown)) {
            s.Failed = true; // the packer knows why
            return;
        }
        record.Slots |= bit;
    }
}

void StepRecorder::SetDetail(int detail) {
    if (state_) state_->Detail = detail;
}

namespace {

// The step's files once its table is written: the step's file and the list that will name it,
// each written and synced (on a thread of their own, so that this can overlap other syncs),
// then given their names.
struct Sealed {
    StepSummary Step;
    AtomicFile List;
    std::vector<std::uint64_t> Dropped; // steps the new list no longer names
    // Last, so that they are waited for before what their syncs use goes.
    std::future<IoResult> StepSynced, ListSynced;
};

} // namespace

struct StepRecorder::Sealing {
    HistoryOutcome Outcome = HistoryOutcome::Recorded; // Recorded: Files are being synced
    Sealed Files;
};

// Everything the step needs from the change, read as the change leaves the entries (through its
// queued writes, when any), then the step's table written and the syncs begun.
std::unique_ptr<StepRecorder::Sealing> StepRecorder::Seal() {
    auto sealing = std::make_unique<Sealing>();
    HistoryOutcome& outcome = sealing->Outcome;
    State& s = *state_;
    std::vector<ImagePacker::Packed> packed;
    if (s.Packer) {
        outcome = s.Packer->Finish(packed);
        s.Packer.reset();
    } else if (s.Failed) {
        outcome = s.FailedAs;
    }
    if (outcome != HistoryOutcome::Recorded) {
        s.Writer.Abandon();
        return sealing;
    }
    for (const ImagePacker::Packed& image : packed)
        s.Table.Entries[image.Record].Before[std::size_t(image.Slot)] = image.Digest;
    std::vector<std::pair<int, int>> images; // entry, slot
    for (const EntryRecord& record : s.Table.Entries)
        for (int slot = 0; slot < SlotCount; ++slot)
            if (record.Slots & (1u << slot)) images.emplace_back(record.Entry, slot);
    std::vector<std::uint64_t> after;
    DigestImages(s.Reader, s.Change, images, after);
    std::size_t next = 0;
    for (EntryRecord& record : s.Table.Entries) {
        for (int slot = 0; slot < SlotCount; ++slot)
            if (record.Slots & (1u << slot)) record.After[std::size_t(slot)] = after[next++];
        record.EnableAfter = ReadEnableBit(s.Change, record.Entry);
        if (record.Named && !ReadNameRecord(s.Where.ProgramDir, record.Entry, record.NameAfter))
            record.Named = false;
    }
    // Entries the change left as they were are no part of the step (their images, if noted,
    // stay unused in the file).
    std::erase_if(s.Table.Entries, [](const EntryRecord& record) {
        return record.Before == record.After && record.EnableBefore == record.EnableAfter &&
               (!record.Named || record.NameBefore == record.NameAfter);
    });
    if (s.Table.Entries.empty()) {
        s.Writer.Abandon();
        outcome = HistoryOutcome::Off;
        return sealing;
    }
    StepSummary& step = sealing->Files.Step;
    step.Id = s.Id;
    step.Kind = s.Kind;
    step.Detail = s.Detail;
    step.Time = std::int64_t(std::time(nullptr));
    step.EntryCount = int(s.Table.Entries.size());
    for (const EntryRecord& record : s.Table.Entries)
        if (step.Entries.size() < 8) step.Entries.push_back(record.Entry);
    if (!s.Writer.WriteTable(s.Table).Ok()) {
        s.Writer.Abandon();
        outcome = HistoryOutcome::StoreFailed;
        return sealing;
    }
    step.Bytes = s.Writer.Size();
    if (step.Bytes > s.Where.Bytes) {
        s.Writer.Abandon();
        outcome = HistoryOutcome::TooLarge;
        return sealing;
    }

    // The list with the new step: it ends what could be redone, and the oldest steps go when
    // the bounds say so. Their files are removed once the list no longer names them.
    StepList list = s.List;
    while (!list.Steps.empty() && !list.Steps.back().Done) {
        sealing->Files.Dropped.push_back(list.Steps.back().Id);
        list.Steps.pop_back();
    }
    list.Game = RealFolder(s.Change.GameDir());
    list.Steps.push_back(step);
    for (const std::uint64_t id : TrimStepList(list, s.Where.Steps, s.Where.Bytes))
        sealing->Files.Dropped.push_back(id);
    Sealed& files = sealing->Files;
    files.StepSynced = std::async(std::launch::async, [&s] { return s.Writer.Sync(); });
    files.ListSynced =
        std::async(std::launch::async, [&files, path = ListPath(s.Folder), list = std::move(list)] {
            const std::string text = StepListText(list);
            IoResult written = files.List.Open(path);
            if (written.Ok()) written = files.List.Write(text.data(), text.size());
            if (written.Ok()) written = files.List.Flush();
            return written;
        });
    return sealing;
}

void StepRecorder::Prepare() {
    if (!state_ || sealing_) return;
    sealing_ = Seal();
}

HistoryOutcome StepRecorder::Finish() {
    if (!state_) return HistoryOutcome::Off;
    State& s = *state_;
    if (!sealing_) sealing_ = Seal();
    const std::unique_ptr<Sealing> sealing = std::move(sealing_);
    if (sealing->Outcome != HistoryOutcome::Recorded) return sealing->Outcome;
    Sealed& files = sealing->Files;
    const IoResult stepSynced = files.StepSynced.get();
    const IoResult listSynced = files.ListSynced.get();
    // The step's file takes its name before the list that names it.
    if (!stepSynced.Ok() || !listSynced.Ok() || !s.Writer.TakeName().Ok() ||
        !files.List.Commit().Ok()) {
        files.List.Abandon();
        s.Writer.Abandon();
        RemoveStepFiles(s.Folder, s.Id);
        return HistoryOutcome::StoreFailed;
    }
    for (const std::uint64_t id : files.Dropped)
        RemoveStepFiles(s.Folder, id);
    return HistoryOutcome::Recorded;
}

HistoryListing ReadHistory(const std::string& gameDir) {
    HistoryListing listing;
    Place where;
    if (!CurrentPlace(where)) {
        listing.Error = HistoryError::Off;
        return listing;
    }
    StepList list;
    listing.Io = ReadStepList(HistoryFolderPath(where.ProgramDir, gameDir), list);
    if (!listing.Io.Ok()) {
        listing.Error = HistoryError::Unreadable;
        return listing;
    }
    listing.Steps = std::move(list.Steps);
    return listing;
}

namespace {

// What one entry of a step needs so that it holds the step's other side.
struct EntryTodo {
    unsigned Slots = 0;
    bool Enable = false;
    bool Name = false;
    int ImagesLeft = 0; // images still to write before the entry is whole
};

// The side of a step an image, a bit or a name holds now: the one it is taken from (write it),
// the one it goes to (leave it), or neither (refuse the step).
enum class Side { From, To, Neither };
template <typename T> Side SideOf(const T& now, const T& from, const T& to) {
    if (now == from) return Side::From;
    return now == to ? Side::To : Side::Neither;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Images are read, digested, compressed and decompressed on a few threads, a few images ahead
// of the one the calling thread checks or writes.
unsigned Jobs() {
    return DefaultJobCount();
}
std::size_t Window(unsigned jobs) {
    return 2 * std::size_t(jobs) + 2;
}

// Buffers that the calling thread hands back to the workers once it has written their bytes,
// so that the images a step moves do not each map and clear fresh memory.
class BufferPool {
public:
    std::vector<std::uint8_t> Take() {
        std::lock_guard<std::mutex> hold(lock_);
        if (buffers_.empty()) return {};
        std::vector<std::uint8_t> buffer = std::move(buffers_.back());
        buffers_.pop_back();
        return buffer;
    }
    void Give(std::vector<std::uint8_t>&& buffer) {
        std::lock_guard<std::mutex> hold(lock_);
        if (buffers_.size() < 16) buffers_.push_back(std::move(buffer));
    }

private:
    std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> buffers_;
};

// An image of the step as the entry holds it now.
struct ImageNow {
    bool Read = false;
    std::uint64_t Digest = 0;
    std::vector<std::uint8_t> Record; // packed for the redo file, when one is written
};

// Which of the step's images, enable bits and names hold the side the step is taken from (to be
// written) and which already hold the other; anything else is a conflict. The first undo of a
// step saves the images the step left there to the redo file on the way, before anything is
// written over them.
bool CheckStep(GameChange& change, const Place& where, const StepFile& table, bool undo,
               StepFileWriter* redo, std::vector<EntryTodo>& todo, HistoryResult& result) {
    EntryWriter reader(change);
    struct Image {
        std::size_t Record;
        int Slot;
    };
    std::vector<Image> images;
    for (std::size_t r = 0; r < table.Entries.size(); ++r)
        for (int slot = 0; slot < SlotCount; ++slot)
            if (table.Entries[r].Slots & (1u << slot)) images.push_back({r, slot});
    todo.assign(table.Entries.size(), {});

    // Nothing is queued on the change yet: the workers read the files as they are.
    BufferPool records;
    const unsigned jobs = Jobs();
    RunOrdered<ImageNow>(
        images.size(), jobs, Window(jobs),
        [&](std::size_t i) {
            const Image& image = images[i];
            const int entry = table.Entries[image.Record].Entry;
            thread_local std::vector<std::uint8_t> bytes;
            ImageNow now;
            VisibleSize shown{};
            if (reader.ReadSlotBytes(image.Slot, entry, bytes, shown) != EntryError::None)
                return now;
            now.Read = true;
            now.Digest = ImageDigest(bytes, shown);
            if (redo) {
                now.Record = records.Take();
                PackImage(entry, image.Slot, bytes, shown, now.Record);
            }
            return now;
        },
        [&](std::size_t i, ImageNow&& now) {
            const Image& image = images[i];
            const EntryRecord& record = table.Entries[image.Record];
            if (!now.Read) {
                result.Conflicts.push_back({record.Entry, image.Slot, true});
                return true;
            }
            if (redo && result.Conflicts.empty()) {
                if (result.Io = redo->PutPacked(now.Record); !result.Io.Ok()) {
                    result.Error = HistoryError::StoreFailed;
                    return false;
                }
                records.Give(std::move(now.Record));
            }
            const auto s = std::size_t(image.Slot);
            const std::uint64_t from = undo ? record.After[s] : record.Before[s];
            const std::uint64_t to = undo ? record.Before[s] : record.After[s];
            const Side side = SideOf(now.Digest, from, to);
            if (side == Side::Neither) result.Conflicts.push_back({record.Entry, image.Slot});
            if (side == Side::From && from != to) {
                todo[image.Record].Slots |= 1u << image.Slot;
                ++todo[image.Record].ImagesLeft;
            }
            return true;
        });
    if (result.Error != HistoryError::None) return false;

    for (std::size_t r = 0; r < table.Entries.size(); ++r) {
        const EntryRecord& record = table.Entries[r];
        EntryTodo& needs = todo[r];
        const int enableFrom = undo ? record.EnableAfter : record.EnableBefore;
        const int enableTo = undo ? record.EnableBefore : record.EnableAfter;
        const Side enable = SideOf(ReadEnableBit(change, record.Entry), enableFrom, enableTo);
        if (enable == Side::Neither) result.Conflicts.push_back({record.Entry, -1});
        needs.Enable = enable == Side::From && enableFrom != enableTo && enableTo >= 0;
        if (record.Named) {
            NameRecord now{};
            const NameRecord& from = undo ? record.NameAfter : record.NameBefore;
            const NameRecord& to = undo ? record.NameBefore : record.NameAfter;
            const Side name = ReadNameRecord(where.ProgramDir, record.Entry, now)
                                  ? SideOf(now, from, to)
                                  : Side::Neither;
            if (name == Side::Neither) result.Conflicts.push_back({record.Entry, -2});
            needs.Name = name == Side::From && from != to;
        }
    }
    if (!result.Conflicts.empty()) {
        result.Error = HistoryError::EntriesChanged;
        return false;
    }
    return true;
}

bool ApplyStep(GameChange& change, const Place& where, const std::string& folder, StepSummary& step,
               bool undo, const HistoryProgress& progress, std::size_t groupBytes,
               HistoryResult& result) {
    StepFile table;
    StepFileReader undoFile;
    if (result.Io = undoFile.Open(UndoFilePath(folder, step.Id), table); !result.Io.Ok()) {
        result.Error = HistoryError::Unreadable;
        return false;
    }
    const std::string redoPath = RedoFilePath(folder, step.Id);
    StepFileWriter redo;
    const bool saveRedo = undo && !Exists(redoPath);
    if (saveRedo)
        if (result.Io = redo.Open(redoPath); !result.Io.Ok()) {
            result.Error = HistoryError::StoreFailed;
            return false;
        }
    std::vector<EntryTodo> todo;
    if (!CheckStep(change, where, table, undo, saveRedo ? &redo : nullptr, todo, result)) {
        if (saveRedo) redo.Abandon();
        return false;
    }
    if (saveRedo) {
        if (result.Io = redo.Finish(table); !result.Io.Ok()) {
            result.Error = HistoryError::StoreFailed;
            return false;
        }
        step.Bytes += redo.Size();
    }

    StepFileReader redoFile;
    StepFile redoTable;
    if (!undo)
        if (result.Io = redoFile.Open(redoPath, redoTable); !result.Io.Ok()) {
            result.Error = HistoryError::Unreadable;
            return false;
        }
    const StepFileReader& source = undo ? undoFile : redoFile;
    std::vector<StoredImage> stored;
    if (result.Io = source.List(stored); !result.Io.Ok()) {
        result.Error = HistoryError::Unreadable;
        return false;
    }
    // The images to write, each once, in the file's order; every one found before the first
    // write, so that a file that lacks one changes nothing.
    std::map<int, std::size_t> recordOf;
    for (std::size_t r = 0; r < table.Entries.size(); ++r)
        recordOf.emplace(table.Entries[r].Entry, r);
    struct Write {
        std::size_t Stored, Record;
    };
    std::vector<Write> writes;
    std::vector<unsigned> found(table.Entries.size(), 0);
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const auto record = recordOf.find(stored[k].Entry);
        if (record == recordOf.end()) continue;
        const unsigned bit = 1u << stored[k].Slot;
        if (!(todo[record->second].Slots & bit) || (found[record->second] & bit)) continue;
        found[record->second] |= bit;
        writes.push_back({k, record->second});
    }
    for (std::size_t r = 0; r < table.Entries.size(); ++r)
        if (found[r] != todo[r].Slots) { // an image the step's file does not hold
            result.Error = HistoryError::Unreadable;
            result.Io = IoResult::Failed(IoError::Truncated, source.Path());
            return false;
        }

    // Written in groups like an import: a group ends between entries once it is large, each
    // entry with its enable bit, so that a crash leaves every entry whole, as before or after.
    EntryWriter writer(change);
    auto setEnable = [&](std::size_t r) {
        const EntryRecord& record = table.Entries[r];
        if (todo[r].Enable)
            (void)writer.SetEnableBit(record.Entry,
                                      (undo ? record.EnableBefore : record.EnableAfter) == 1);
        todo[r].Enable = false;
    };
    struct Unpacked {
        bool Ok = false;
        std::vector<std::uint8_t> Bytes;
    };
    BufferPool buffers;
    const unsigned jobs = Jobs();
    RunOrdered<Unpacked>(
        writes.size(), jobs, Window(jobs),
        [&](std::size_t k) {
            Unpacked image;
            image.Bytes = buffers.Take();
            image.Ok = source.Unpack(stored[writes[k].Stored], image.Bytes);
            return image;
        },
        [&](std::size_t k, Unpacked&& image) {
            const StoredImage& place = stored[writes[k].Stored];
            if (!image.Ok) {
                result.Error = HistoryError::Unreadable;
                result.Io = IoResult::Failed(IoError::Truncated, source.Path());
                return false;
            }
            if (const EntryError error =
                    writer.WriteSlotBytes(image.Bytes, place.Shown, place.Slot, place.Entry);
                error != EntryError::None) {
                result.Error = HistoryError::Entry;
                result.Entry = error;
                result.Slot = place.Slot;
                result.Conflicts.push_back({place.Entry, place.Slot});
                return false;
            }
            buffers.Give(std::move(image.Bytes));
            const std::size_t r = writes[k].Record;
            if (--todo[r].ImagesLeft == 0) {
                setEnable(r);
                if (result.Change = change.CommitIfLarge(groupBytes); !result.Change.Ok()) {
                    result.Error = HistoryError::Change;
                    return false;
                }
            }
            if (progress) progress(int(k + 1), int(writes.size()));
            return true;
        });
    if (result.Error != HistoryError::None) return false;
    for (std::size_t r = 0; r < table.Entries.size(); ++r)
        setEnable(r);
    if (result.Change = change.Commit(); !result.Change.Ok()) {
        result.Error = HistoryError::Change;
        return false;
    }
    for (std::size_t r = 0; r < table.Entries.size(); ++r) {
        const EntryRecord& record = table.Entries[r];
        if (todo[r].Name && !WriteNameRecord(where.ProgramDir, record.Entry,
                                             undo ? record.NameBefore : record.NameAfter)) {
            result.Error = HistoryError::StoreFailed;
            result.Io = IoResult::FromErrno(errno, DataBinPath(where.ProgramDir));
            return false;
        }
    }
    return true;
}

HistoryResult MoveThroughHistory(const std::string& gameDir, int steps, HistoryMove move,
                                 const HistoryProgress& progress, std::size_t groupBytes) {
    const bool undo = move == HistoryMove::Undo;
    HistoryResult result;
    Place where;
    if (!CurrentPlace(where)) {
        result.Error = HistoryError::Off;
        return result;
    }
    GameChange change = GameChange::Open(gameDir);
    result.Recovery = change.Recovery();
    if (!change.Ok()) {
        result.Error = HistoryError::Change;
        result.Change = change.Status();
        return result;
    }
    const std::string folder = HistoryFolderPath(where.ProgramDir, change.GameDir());
    StepList list;
    if (result.Io = ReadStepList(folder, list); !result.Io.Ok()) {
        result.Error = HistoryError::Unreadable;
        return result;
    }
    for (; result.Steps < steps; ++result.Steps) {
        const std::size_t done = list.DoneCount();
        if (undo ? done == 0 : done == list.Steps.size()) {
            if (result.Steps == 0)
                result.Error = undo ? HistoryError::NothingToUndo : HistoryError::NothingToRedo;
            break;
        }
        StepSummary& step = list.Steps[undo ? done - 1 : done];
        result.Step = step;
        if (!ApplyStep(change, where, folder, step, undo, progress, groupBytes, result)) break;
        step.Done = !undo;
        result.Step = step;
        if (result.Io = WriteStepList(folder, list); !result.Io.Ok()) {
            result.Error = HistoryError::StoreFailed;
            break;
        }
    }
    return result;
}

} // namespace

HistoryResult UndoSteps(const std::string& gameDir, int steps, const HistoryProgress& progress,
                        std::size_t groupBytes) {
    return MoveThroughHistory(gameDir, steps, HistoryMove::Undo, progress, groupBytes);
}

HistoryResult RedoSteps(const std::string& gameDir, int steps, const HistoryProgress& progress,
                        std::size_t groupBytes) {
    return MoveThroughHistory(gameDir, steps, HistoryMove::Redo, progress, groupBytes);
}

} // namespace visagist
