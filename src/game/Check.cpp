/*
 * Examines a game folder and gathers what is wrong with it in a CheckReport, along with the size a
 * rebuilt container would have. CheckGameFolder runs one Checker, which goes through the
 * container, the enable table, the journal and the leftover files. The container comes first,
 * since its walk finds the entry count that the enable table is measured against. That walk also
 * records the byte range of the tables and images it meets, and FindOverlaps compares these at the
 * end. Problems that a rebuild refuses as well go through AddFatal, which withdraws the rebuilt
 * size.
 */
#include "game/Check.h"

#include "common/ByteOrder.h"
#include "common/FileHandle.h"
#include "common/FileUtil.h"
#include "common/TemporaryFiles.h"
#include "game/Backup.h"
#include "game/Container.h"
#include "game/ContainerReader.h"
#include "game/Journal.h"
#include "game/Rebuild.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

namespace visagist {
namespace {

// Bytes the rebuilt size counts besides headers, tables and images: the padding once for each
// image larger than a blank one, the trailer once for each image set.
constexpr std::int64_t PaddingSize = 4, TrailerSize = 4;
// The largest offset 32 bits can hold, 4294967295; a rebuild that would come out longer gets no
// size in the report.
constexpr std::int64_t MaxPosition = std::numeric_limits<std::uint32_t>::max();

// A half-open byte range of the container, End being the first byte after it, so that neighbours
// which only touch do not overlap.
struct Region {
    std::int64_t Begin, End;
    CheckPlace Place;
};

// Good for a single Run: the totals, regions and findings build up in the members, and Run moves
// the report out. Both folders must end with '/' unless empty, which CheckGameFolder sees to.
class Checker {
public:
    Checker(const std::string& gameDir, std::size_t maxFindings, const std::string& programDir)
        : gameDir_(gameDir), programDir_(programDir), maxFindings_(maxFindings) {}

    CheckReport Run() {
        CheckContainer();
        CheckEnableTable();
        CheckJournal();
        CheckLeftovers();
        // One fatal finding is enough for -1, because the walk skips parts after such a finding
        // and the sum is then incomplete.
        report_.RebuiltSize = rebuildable_ ? rebuiltSize_ : -1;
        return std::move(report_);
    }

private:
    void Add(CheckProblem problem, CheckPlace where, std::int64_t offset = 0, std::int64_t size = 0,
             std::int64_t value = 0, CheckPlace other = {}) {
        // Counted even when the list is full: with room for 100 findings and 250 problems, the
        // report says 250 and describes the first 100.
        ++report_.FindingCount;
        if (report_.Findings.size() < maxFindings_)
            report_.Findings.push_back({problem, where, other, offset, size, value, {}});
    }
    // A problem that a rebuild refuses as well.
    void AddFatal(CheckProblem problem, CheckPlace where, std::int64_t offset = 0,
                  std::int64_t size = 0, std::int64_t value = 0) {
        // Nothing sets this back to true, so the order in which problems are met does not matter.
        rebuildable_ = false;
        Add(problem, where, offset, size, value);
    }

    // An early return here ends the container's part alone; the enable table, journal and
    // leftovers are still checked, with maxEntries_ at whatever was reached.
    void CheckContainer() {
        const FileHandle file = OpenGameFile(ContainerPath(gameDir_), ModeRead);
        size_ = file.Size();
        if (!file.IsOpen() || size_ < 0) return AddFatal(CheckProblem::CannotOpen, {});
        report_.FileSize = size_;
        const FileHandleSource source(file);
        const ContainerReader reader(source);
        if (!reader.IsContainer()) return AddFatal(CheckProblem::NotContainer, {});
        const std::optional<std::int64_t> blocks = reader.BlockCount();
        if (!blocks) return AddFatal(CheckProblem::HeaderCut, {}, 0, FileHeaderSize);
        const std::int64_t tableEnd = FileHeaderSize + BlockRowSize * *blocks;
        const std::optional<std::vector<BlockRow>> rows = reader.Blocks();
        if (!rows) return AddFatal(CheckProblem::HeaderCut, {}, 0, tableEnd);
        // The file header and block table form one region that belongs to no block (-1), so an
        // image or set placed over them shows up as an overlap.
        regions_.push_back({0, tableEnd, {-1, -1, true}});
        rebuiltSize_ = tableEnd;
        if (*blocks < SlotCount) Add(CheckProblem::TooFewBlocks, {}, 0, 0, *blocks);
        for (std::size_t k = 0; k < rows->size(); ++k)
            CheckBlock(file, reader, int(k), (*rows)[k]);
        // Tested once all blocks are summed up. This adds no finding: the container as it stands
        // may be sound, and just the rebuilt size is withheld.
        if (rebuiltSize_ > MaxPosition) rebuildable_ = false;
        FindOverlaps();
    }

    // Checks one block and adds its share to rebuiltSize_. The steps run from the set's header to
    // its tables to its images, and each relies on the one before having found its bytes inside
    // the file.
    void CheckBlock(const FileHandle& file, const ContainerReader& reader, int k,
                    const BlockRow& row) {
        const CheckPlace block{k, -1, true};
        const std::int64_t position = row.Position, size = row.Size;
        // A block that holds no image set counts with its whole size. It is a finding if it
        // reaches past the end of the file, or if it is one of the first SlotCount blocks, which
        // have to be image sets.
        if (!reader.HoldsImageSet(position)) {
            if (size > 0 && position + size > size_)
                AddFatal(CheckProblem::BlockOutside, block, position, size);
            else if (k < SlotCount)
                Add(CheckProblem::SetNotImageSet, block, position, size);
            rebuiltSize_ += size;
            return;
        }
        const std::optional<ImageSetHeader> set = reader.SetAt(position);
        if (!set || position + SetHeaderSize > size_)
            return AddFatal(CheckProblem::TablesOutside, block, position, SetHeaderSize);
        const std::int64_t entries = set->Entries;
        const std::int64_t itemTable = set->ItemTable;
        const std::int64_t infoTable = set->InfoTable;
        // The first SlotCount sets describe the same entries, so their counts must agree with that
        // of block 0. The largest of them decides how long the enable table has to be; later
        // blocks have no say in it.
        if (k < SlotCount) {
            if (k == 0)
                report_.EntryCount = entries;
            else if (entries != report_.EntryCount)
                Add(CheckProblem::EntryCountsDiffer, block, position, 0, entries);
            maxEntries_ = std::max(maxEntries_, entries);
        }
        regions_.push_back({position, position + SetHeaderSize, block});
        const std::int64_t itemEnd = set->ItemTableEnd();
        const std::int64_t infoEnd = set->InfoTableEnd();
        if (itemEnd > size_ || infoEnd > size_)
            return AddFatal(CheckProblem::TablesOutside, block, position,
                            std::max(itemEnd, infoEnd) - position);
        // Fatal for a rebuild, yet the walk goes on: the tables lie within the file, so their
        // images can still be checked.
        if (!set->TablesInPlace()) AddFatal(CheckProblem::TablesMisplaced, block, position);
        // The game's block size covers the set's header, tables and images; appended images lie
        // beyond it, but nothing ever makes it shorter than the tables or longer than the file.
        if (size < std::max(itemEnd, infoEnd) - position || position + size > size_)
            Add(CheckProblem::BlockSizeImpossible, block, position, size);
        // Recorded before the test for a set already walked, since a second block naming the same
        // set is noticed through these repeated regions.
        regions_.push_back({itemTable, itemEnd, block});
        regions_.push_back({infoTable, infoEnd, block});
        // A set named by a second block (its tables overlap themselves, reported below) is
        // walked once: a rebuild copies it again, the check counts its size again. Tables that
        // together claim more rows than the file holds overlap one another; their images are
        // not walked. So a damaged block count costs no more than the file's size.
        if (const auto walked = walkedSets_.find(position); walked != walkedSets_.end()) {
            rebuiltSize_ += walked->second;
            return;
        }
        // Summed over the sets walked, not taken per set. As long as the sum fits the file, the
        // buffer for the item rows below cannot be larger than the file either.
        tableRows_ += entries;
        if (tableRows_ * ItemRowSize > size_) {
            rebuildable_ = false;
            return;
        }

        std::vector<std::uint8_t> items(std::size_t(ItemRowSize * entries));
        if (!file.ReadAt(itemTable, items.data(), items.size()))
            return AddFatal(CheckProblem::TablesOutside, block, itemTable, ItemRowSize * entries);
        if (k < SlotCount) CheckInfoRows(file, k, infoTable, entries);
        // The difference from here to the end of the walk is this set's rebuilt size, kept in
        // walkedSets_ for further blocks that name the set.
        const std::int64_t setStart = rebuiltSize_;
        rebuiltSize_ += SetHeaderSize + (ItemRowSize + InfoRowSize) * entries + TrailerSize;
        for (std::int64_t t = 0; t < entries; ++t) {
            // Item rows give an image's place relative to the set: with the set at 1000 and a row
            // saying 500, the image begins at 1500. The second field is its length in bytes.
            const std::int64_t at = position + LoadLE32(items.data() + ItemRowSize * t);
            const std::int64_t bytes = LoadLE32(items.data() + ItemRowSize * t + 4);
            CheckImage(file, {k, int(t), false}, at, bytes);
        }
        walkedSets_[position] = rebuiltSize_ - setStart;
    }

    // Checks one image's range first, then its header against its length. The length is added to
    // the rebuilt size up front; if the image then proves to lie outside the file, the total is
    // withdrawn anyway.
    void CheckImage(const FileHandle& file, CheckPlace image, std::int64_t at, std::int64_t bytes) {
        // An image of 1072 bytes adds 1076, a blank one just its own size.
        rebuiltSize_ += bytes + (bytes > BlankImageSize ? PaddingSize : 0);
        if (at + bytes > size_) return AddFatal(CheckProblem::ImageOutside, image, at, bytes);
        // An image without bytes occupies nothing and must not count as lying inside another
        // region.
        if (bytes > 0) regions_.push_back({at, at + bytes, image});
        // Stops before the header is read: in so short an image those bytes would partly belong to
        // whatever follows it.
        if (bytes < BlankImageSize) return Add(CheckProblem::ImageTooSmall, image, at, bytes);
        std::uint8_t header[TextureHeaderSize] = {};
        file.ReadAt(at, header, sizeof header);
        const std::int64_t sizeField = LoadLE32(header + 8);
        const std::uint8_t dimension = header[38];
        if (sizeField != bytes) Add(CheckProblem::HeaderSizeMismatch, image, at, bytes, sizeField);
        if (bytes == BlankImageSize) {
            if (dimension != 0) Add(CheckProblem::BlankDimension, image, at, bytes, dimension);
            return;
        }
        // The two halves of the dimension byte are powers of two for the sides, at four bytes a
        // pixel: 0x88 gives 256 × 256, so 262144 bytes plus the header.
        const std::int64_t expected =
            TextureHeaderSize +
            4 * (std::int64_t(1) << (dimension >> 4)) * (std::int64_t(1) << (dimension & 0x0F));
        if (expected != bytes) Add(CheckProblem::ImageSizeMismatch, image, at, bytes, expected);
    }

    // Every image written into a set gets a visible size no larger than the set's texture edge,
    // the blank image 1 × 1; entries that trade images keep their info rows in the same set.
    void CheckInfoRows(const FileHandle& file, int slot, std::int64_t infoTable,
                       std::int64_t entries) {
        std::vector<std::uint8_t> infos(std::size_t(InfoRowSize * entries));
        if (!file.ReadAt(infoTable, infos.data(), infos.size())) return;
        const int edge = TextureEdgeOf(TypeOfSlot(slot));
        for (std::int64_t t = 0; t < entries; ++t) {
            const std::uint8_t* row = infos.data() + InfoRowSize * t;
            const int width = LoadLE16(row + 4), height = LoadLE16(row + 6);
            // The finding carries the row's place in the file as its offset, the height as its
            // size and the width as its value.
            if (width > edge || height > edge)
                Add(CheckProblem::InfoRowImpossible, {slot, int(t), false},
                    infoTable + InfoRowSize * t, height, width);
        }
    }

    // One finding for each region that begins inside an earlier one. Blank images of the same
    // place are not counted: writing a picture never goes into a blank image's bytes.
    void FindOverlaps() {
        // Sorted by beginning, so that one pass is enough: a region can only begin inside one that
        // comes before it here.
        std::sort(regions_.begin(), regions_.end(), [](const Region& a, const Region& b) {
            return a.Begin != b.Begin ? a.Begin < b.Begin : a.End < b.End;
        });
        // The region reaching furthest so far, not simply the previous one: of [0,100), [10,20)
        // and [50,60), the third lies clear of the second but inside the first. It points into
        // regions_, which must not grow during the loop.
        const Region* reach = nullptr;
        for (const Region& region : regions_) {
            if (reach && region.Begin < reach->End) {
                const bool bothBlank = !region.Place.Table && !reach->Place.Table &&
                                       region.End - region.Begin == BlankImageSize &&
                                       reach->End - reach->Begin == BlankImageSize &&
                                       region.Begin == reach->Begin;
                // Two tables, a table and an image, or two images; the middle case is reached when
                // exactly one of them is a table.
                const CheckProblem problem =
                    region.Place.Table && reach->Place.Table   ? CheckProblem::TablesOverlap
                    : region.Place.Table || reach->Place.Table ? CheckProblem::ImageOverlapsTable
                                                               : CheckProblem::ImagesOverlap;
                // The image named first in an image–table overlap.
                const bool swap = problem == CheckProblem::ImageOverlapsTable && reach->Place.Table;
                if (!bothBlank)
                    Add(problem, swap ? region.Place : reach->Place, region.Begin,
                        std::min(region.End, reach->End) - region.Begin, 0,
                        swap ? reach->Place : region.Place);
            }
            // Moves on only for a region that ends later; on a tie the earlier one stays and is
            // named in the findings that follow.
            if (!reach || region.End > reach->End) reach = &region;
        }
    }

    void CheckEnableTable() {
        const std::string path = EnableTablePath(gameDir_);
        if (!FileExists(path)) return Add(CheckProblem::EnableTableMissing, {});
        const FileHandle table = OpenGameFile(path, ModeRead);
        const std::int64_t length = table.Size();
        // One bit for each entry after the head, rounded up to whole bytes: 1001 entries need
        // (1001 + 7) / 8 = 126 bytes.
        if (length < EnableTableHead + (maxEntries_ + 7) / 8)
            Add(CheckProblem::EnableTableShort, {}, 0, 0, length);
    }

    // Fills in the findings itself, as Add has no parameter for a path, and so has to keep the
    // same rule of counting all and storing up to maxFindings_.
    void CheckLeftovers() {
        for (const AbandonedFile& file : FindAbandonedFiles(gameDir_, programDir_)) {
            ++report_.FindingCount;
            if (report_.Findings.size() < maxFindings_)
                report_.Findings.push_back(
                    {CheckProblem::AbandonedFile, {}, {}, 0, file.Size, 0, file.Path});
        }
    }

    void CheckJournal() {
        const JournalInspection journal = InspectJournal(gameDir_);
        switch (journal.State) {
        case JournalState::None:
            break;
        case JournalState::Pending:
            // A pending journal uses the number fields in its own way: the cut bytes as offset,
            // the bytes as size and the number of ranges as value.
            Add(CheckProblem::JournalPending, {}, journal.CutBytes, journal.Bytes,
                std::int64_t(journal.Ranges));
            break;
        case JournalState::Mismatch:
            Add(CheckProblem::JournalMismatch, {});
            break;
        case JournalState::Torn:
            Add(CheckProblem::JournalTorn, {});
            break;
        case JournalState::Stale:
            Add(CheckProblem::JournalStale, {});
            break;
        case JournalState::Unreadable:
            Add(CheckProblem::JournalUnreadable, {});
            break;
        }
    }

    std::string gameDir_;
    std::string programDir_; // "" when the Backup folder is not looked at
    std::size_t maxFindings_;
    CheckReport report_;
    std::int64_t size_ = 0;
    // Grows along the walk from the header and block table onwards; meaningful only while
    // rebuildable_ holds.
    std::int64_t rebuiltSize_ = 0;
    bool rebuildable_ = true;
    // Largest entry count among the first SlotCount image sets, 0 when none was reached.
    std::int64_t maxEntries_ = 0;
    std::vector<Region> regions_;
    std::map<std::int64_t, std::int64_t> walkedSets_; // image sets walked: position → rebuilt size
    std::int64_t tableRows_ = 0;                      // item rows of every set met so far
};

// Adds the regular files in folder whose name the leftover test accepts. The folder must end with
// '/', because names are appended to it directly.
template <typename Leftover>
void FindAbandoned(const std::string& folder, Leftover leftover,
                   std::vector<AbandonedFile>& found) {
    // With an error code the iterator of a missing or unreadable folder is simply at its end, so
    // nothing is found and nothing is thrown for it.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (!leftover(name)) continue;
        const std::string path = folder + name;
        // lstat does not follow links, so a symbolic link with a fitting name is passed over,
        // whatever it points to.
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A temporary file still being written is held by its writer.
        if (!TemporaryTarget(name).empty() && !IsAbandonedTemporary(path)) continue;
        found.push_back({path, std::int64_t(st.st_size)});
    }
}

} // namespace

// Looks in the game folder for leftovers of the container and, unless programDir is empty, in the
// Backup folder for those of backups. Either folder may be given with or without its closing '/'.
std::vector<AbandonedFile> FindAbandonedFiles(const std::string& gameDir,
                                              const std::string& programDir) {
    std::vector<AbandonedFile> found;
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string container = FileNameOf(ContainerPath(folder));
    FindAbandoned(
        folder,
        [&](const std::string& name) {
            // A temporary file counts when its target begins with the container's name, which
            // takes in targets with something appended to that name. The rebuild's own two names
            // have no temporary ending and are compared whole.
            const std::string target = TemporaryTarget(name);
            return (!target.empty() && target.rfind(container, 0) == 0) ||
                   name == container + RebuildTempSuffix || name == container + RebuildOldSuffix;
        },
        found);
    if (programDir.empty()) return found;
    std::string backups = programDir;
    if (backups.back() != '/') backups += '/';
    backups += BackupFolder;
    // The closing '/' goes before the letter case is resolved and is put back afterwards, since
    // FindAbandoned needs it.
    backups.pop_back();
    FindAbandoned(
        ResolveCaseInsensitive(backups) + "/",
        [](const std::string& name) {
            // "0012_1.Bak.a1B2c3" has the target "0012_1.Bak" and is accepted, in any letter case
            // of the ending; a target that is nothing but the ending is not.
            const std::string target = TemporaryTarget(name);
            const std::size_t suffix = std::strlen(BackupExtension);
            return target.size() > suffix &&
                   ::strcasecmp(target.c_str() + target.size() - suffix, BackupExtension) == 0;
        },
        found);
    return found;
}

CheckReport CheckGameFolder(const std::string& gameDir, std::size_t maxFindings,
                            const std::string& programDir) {
    // An empty folder stays empty: adding '/' would turn it into the root of the file system, and
    // an empty programDir has to keep its meaning of no Backup folder.
    std::string folder = gameDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string home = programDir;
    if (!home.empty() && home.back() != '/') home += '/';
    return Checker(folder, maxFindings, home).Run();
}

} // namespace visagist
