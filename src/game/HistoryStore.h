// The files of the change history: the list of steps of a game folder (a small text file
// rewritten atomically) and each step's file of stored images. A step file is a head "VGHS" and
// a version, then one record an image (entry, slot, visible size, stored size, its bytes as a
// zlib stream of stored blocks or, from version 2 on, a zstd frame; version 1 files hold zlib
// streams only, compressed or not, and are read as ever), then the table of the step's entries with
// their digests, enable bits and names, then the table's position and "VGHE". The images an undo
// puts back are in "<id>.undo"; those a redo puts back are saved to "<id>.redo" by the first undo,
// just before it writes.
#pragma once

#include "common/FileHandle.h"
#include "common/FileIo.h"
#include "game/Container.h"
#include "game/History.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace visagist::history {

struct Place {
    std::string ProgramDir;
    int Steps = 0;
    std::int64_t Bytes = 0;
};
// The history's place and bounds; false when the history is off.
bool CurrentPlace(Place& place);

// What an image is: its visible size and stored bytes.
std::uint64_t ImageDigest(const std::vector<std::uint8_t>& bytes, VisibleSize shown);
// The same digest taken a piece at a time, every piece but the last a whole number of 8-byte
// words, so that an image need not be read whole.
class ImageDigester {
public:
    ImageDigester(std::uint64_t size, VisibleSize shown);
    void Add(const std::uint8_t* piece, std::size_t count);
    std::uint64_t Result() const;

private:
    std::uint64_t h_, at_ = 0, tail_ = 0;
};
// The pieces of an image's bytes: `count` bytes from `offset` into `piece`; false when they
// cannot be read.
using PieceReader =
    std::function<bool(std::int64_t offset, std::uint8_t* piece, std::size_t count)>;
// The digest of an image of `size` bytes read a piece at a time into a small buffer kept by the
// thread; 0 (which matches no image) when a piece cannot be read.
std::uint64_t ReadImageDigest(std::int64_t size, VisibleSize shown, const PieceReader& read);

using NameRecord = std::array<std::uint8_t, 8>;

struct EntryRecord {
    int Entry = 0;
    unsigned Slots = 0; // bit n: the image of slot n is in the step
    std::array<std::uint64_t, SlotCount> Before{}, After{};
    int EnableBefore = -1, EnableAfter = -1; // −1: no table, or no bit for the entry
    bool Named = false;
    NameRecord NameBefore{}, NameAfter{};
};

struct StepFile {
    std::vector<EntryRecord> Entries;
};

// The list of a game folder's steps.
struct StepList {
    std::string Game; // the game folder's real path
    std::uint64_t NextId = 1;
    std::vector<StepSummary> Steps; // oldest first; the done ones before the undone ones
    std::size_t DoneCount() const;
};

std::string ListPath(const std::string& folder);
std::string UndoFilePath(const std::string& folder, std::uint64_t id);
std::string RedoFilePath(const std::string& folder, std::uint64_t id);
// The game folder's real path ("" when it cannot be resolved).
std::string RealFolder(const std::string& gameDir);

// A missing list is an empty one.
IoResult ReadStepList(const std::string& folder, StepList& list);
IoResult WriteStepList(const std::string& folder, const StepList& list);
// The list as its file holds it.
std::string StepListText(const StepList& list);
// Removes the step's files.
void RemoveStepFiles(const std::string& folder, std::uint64_t id);
// Drops the oldest steps until the list holds at most `steps` steps and `bytes` bytes; returns
// their ids, whose files the caller removes once the list no longer names them.
std::vector<std::uint64_t> TrimStepList(StepList& list, int steps, std::int64_t bytes);

// How an image's bytes lie in its record: a step's first bytes as a zlib stream of stored
// blocks, written as they are read while the user waits for a single change (StepFileWriter::
// PutStored); the rest, a batch's, as zstd frames at level 1 packed on a thread of their own.
// Pictures of the game pack 40 to 50 times at zstd's level 1, several times faster than deflate
// at its fastest level, which held a batch import back.
inline constexpr std::int64_t StoredStepBytes = std::int64_t(8) << 20;

// An image's record as a step file holds it: its head and its bytes as a zstd frame. Safe to
// call on several threads at once.
void PackImage(int entry, int slot, const std::vector<std::uint8_t>& bytes, VisibleSize shown,
               std::vector<std::uint8_t>& record);

// Writes a step file front to back.
class StepFileWriter {
public:
    IoResult Open(const std::string& path);
    IoResult Put(int entry, int slot, const std::vector<std::uint8_t>& bytes, VisibleSize shown);
    // A record made by PackImage.
    IoResult PutPacked(const std::vector<std::uint8_t>& record);
    // A record of stored blocks written as `read` gives the image's bytes a piece at a time,
    // and the image's digest: no buffer of the image's size is filled, which costs more than
    // the copying itself. A piece that cannot be read fails the record, and with it the file.
    IoResult PutStored(int entry, int slot, std::int64_t size, VisibleSize shown,
                       const PieceReader& read, std::uint64_t& digest);
    // The table and the end; the file takes its name.
    IoResult Finish(const StepFile& table);
    // The same in three parts, so that the file's sync can overlap other work: the table and the
    // end, then the sync, then the name (the caller syncs the folder).
    IoResult WriteTable(const StepFile& table);
    IoResult Sync() { return file_.Flush(); }
    IoResult TakeName() { return file_.CommitLeavingFolderUnsynced(); }
    void Abandon() { file_.Abandon(); }
    std::int64_t Size() const { return size_; }

private:
    IoResult Append(const void* data, std::size_t size);
    AtomicFile file_;
    std::int64_t size_ = 0;
    std::vector<std::uint8_t> packed_;
};

// Where a step file holds one image.
struct StoredImage {
    int Entry = 0, Slot = 0;
    VisibleSize Shown{};
    std::uint32_t Size = 0, PackedSize = 0;
    std::int64_t Position = 0; // of the compressed bytes
};

// Reads a step file: its table, the heads of its images, and each image on its own.
class StepFileReader {
public:
    StepFileReader() = default;
    StepFileReader(const StepFileReader&) = delete;
    StepFileReader& operator=(const StepFileReader&) = delete;

    IoResult Open(const std::string& path, StepFile& table);
    // Every image's place, in the order written; Truncated when a head does not fit the file.
    IoResult List(std::vector<StoredImage>& images) const;
    // The image's stored bytes; false when they do not decompress to its size. Safe to call on
    // several threads at once.
    bool Unpack(const StoredImage& image, std::vector<std::uint8_t>& bytes) const;
    const std::string& Path() const { return path_; }

private:
    FileHandle file_;
    std::string path_;
    std::int64_t end_ = 0; // where the images end and the table begins
};

// The entry's enable bit as the change sees it; −1 without a table or a bit.
int ReadEnableBit(const GameChange& change, int entry);
// The entry's 8-byte owner name record of programDir's data.bin; false without one.
bool ReadNameRecord(const std::string& programDir, int entry, NameRecord& record);
bool WriteNameRecord(const std::string& programDir, int entry, const NameRecord& record);

} // namespace visagist::history
