// The check of a game folder: every table and image of the container, the enable table and the
// journal, read without changing anything, with how much a rebuild would give back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visagist {

enum class CheckProblem {
    CannotOpen,          // the container cannot be opened
    NotContainer,        // it does not begin with "LINK"
    HeaderCut,           // the file header or the block table runs past the end of the file
    TooFewBlocks,        // fewer than the four image sets
    BlockOutside,        // a block begins past the end of the file (Offset, Size)
    SetNotImageSet,      // one of the four image sets does not begin with "LINK"
    TablesOutside,       // an image set's header or tables run past the end of the file
    TablesMisplaced,     // the tables are not where the game keeps them (a rebuild refuses)
    EntryCountsDiffer,   // the image sets hold different numbers of entries (Value: the count)
    ImageOutside,        // an image runs past the end of the file
    ImageTooSmall,       // an image smaller than the 48-byte blank image
    ImageSizeMismatch,   // a texture's dimension byte gives another size than its item row
    HeaderSizeMismatch,  // a texture header's size field is not its item row's size (Value)
    BlankDimension,      // a blank image whose dimension byte is not 0, 1 × 1 (Value: the byte)
    InfoRowImpossible,   // an info row's visible size exceeds its set's texture edge (Value: the
                         // width, Size: the height, Offset: the row)
    BlockSizeImpossible, // an image set's block size does not cover its header and tables, or
                         // runs past the end of the file (Size: the block's size)
    ImagesOverlap,       // two images share bytes (Other: the second one)
    ImageOverlapsTable,  // an image reaches into a header or a table
    TablesOverlap,       // two tables or headers share bytes
    EnableTableMissing,  // Data/KAODATA.S12 does not exist
    EnableTableShort,    // it has no bit for some entries (Value: its length)
    JournalPending,      // an interrupted change waits to be rolled back (Value: ranges, Size:
                         // their bytes, Offset: appended bytes it cuts off)
    JournalMismatch,     // a journal that does not fit the container: nothing is rolled back
    JournalTorn,         // a journal cut short: removed by the next change, nothing to undo
    JournalStale,        // a journal of an earlier container file
    JournalUnreadable,   // a journal that cannot be read
    AbandonedFile,       // a temporary file a killed rebuild or backup left behind (Path, Size)
};

// An image or a table named in a finding; Set −1 for the file header and block table, Entry −1
// for a set's header and tables.
struct CheckPlace {
    int Set = -1;
    int Entry = -1;
    bool Table = false;
};

struct CheckFinding {
    CheckProblem Problem;
    CheckPlace Where;
    CheckPlace Other;        // the second party of an overlap
    std::int64_t Offset = 0; // absolute position concerned
    std::int64_t Size = 0;
    std::int64_t Value = 0; // the number the problem is about, see CheckProblem
    std::string Path;       // the file the problem is about, see CheckProblem
};

struct [[nodiscard]] CheckReport {
    std::vector<CheckFinding> Findings; // the first ones, up to the limit
    std::int64_t FindingCount = 0;      // all of them
    std::int64_t FileSize = 0;
    std::int64_t RebuiltSize = -1; // −1 when a rebuild would refuse the file
    std::int64_t EntryCount = 0;   // of image set 0
    bool Clean() const { return FindingCount == 0; }
    // Bytes a rebuild would give back (negative when the rebuilt file is larger); 0 when it
    // would refuse.
    std::int64_t Reclaimable() const { return RebuiltSize < 0 ? 0 : FileSize - RebuiltSize; }
};

// Reads the game folder's container, enable table and journal. Reports each problem once per
// image or table; the first maxFindings findings are kept, all are counted.
// The files killed rebuilds and backups left behind that no writer holds any more: temporary
// files beside the container and the old container's second name, and with programDir the
// temporary files in its Backup folder.
struct AbandonedFile {
    std::string Path;
    std::int64_t Size = 0;
};
std::vector<AbandonedFile> FindAbandonedFiles(const std::string& gameDir,
                                              const std::string& programDir = "");

// With programDir, the Backup folder there is looked at too.
CheckReport CheckGameFolder(const std::string& gameDir, std::size_t maxFindings = 1000,
                            const std::string& programDir = "");

} // namespace visagist
