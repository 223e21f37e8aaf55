// The rebuild of the portrait container: a fresh copy that holds only what the tables refer to,
// every image set laid out in entry order, put in place of the old file in one rename.
#pragma once

#include "common/FileIo.h"
#include "game/Check.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace visagist {

// Temporary file beside the container while the new copy is written: this suffix and six random
// characters, a name of its own that no other writer replaces or removes. Leftovers of an
// interrupted rebuild (with or without the random part) are removed by the next one.
constexpr const char* RebuildTempSuffix = ".New";

// Second link that keeps the old container's blocks through the rename, until they are given up.
constexpr const char* RebuildOldSuffix = ".Old";

// The old container's blocks, kept by a second link (the container's path + ".Old") so that the
// rename does not wait for them to be freed. Release gives them up: it removes that link, only
// while it still names the old file, at most once, from any thread. The last copy going away
// releases too. A link a crash left behind is removed by the next rebuild.
class KeptOldFile {
public:
    // Links the file at path under path + ".Old"; holds nothing when the file system has no
    // second links to give (the rename then frees the blocks itself).
    static KeptOldFile Keep(const std::string& path);

    bool Held() const { return link_ != nullptr; }
    void Release();

private:
    struct Link;
    std::shared_ptr<Link> link_;
};

// Marks the end of every image set in a rebuilt file, outside the set's recorded size.
constexpr std::uint8_t ImageSetTrailer[4] = {0xEF, 0xCD, 0xAB, 0x89};

struct RebuildProgress {
    int Block = 0;          // 1-based number of the block being copied
    std::int64_t Entry = 0; // 1-based entry just copied; 1 for a block that is not an image set
    bool ImageSet = false;  // the block is an image set
    std::int64_t BytesWritten = 0;
    std::int64_t NewSize = 0; // final size of the new file, known before the copy starts
};
// Called after every image and once for every other block; returning false stops the rebuild
// (the old file stays, the temporary file is removed). Called on the rebuilding thread.
using RebuildProgressFn = std::function<bool(const RebuildProgress&)>;

enum class RebuildError {
    None,
    CannotOpen,     // the container cannot be opened or its size taken
    NotRegularFile, // the container is no regular file
    NotContainer,   // it does not begin with "LINK"
    Damaged,        // a table, block or image lies outside the file: Damage says where
    TooLarge,       // the rebuilt file would reach past 4 GiB, beyond its 32-bit positions
    NoSpace,        // the folder's file system has less free space than the new file needs
    TempFile,       // the temporary file cannot be created
    WriteFailed,    // reading the old or writing the new file failed (a full disk, say)
    Cancelled,      // the progress callback asked to stop
    ReplaceFailed,  // the new file could not be renamed over the old one
    Busy,           // another Visagist is changing this game's files (its write lock is held)
    LockFailed,     // the game folder's lock file cannot be created or locked
    Interrupted,    // a change a crash interrupted could not be rolled back first
    Changed,        // something else changed the container while it was being copied
};

struct [[nodiscard]] RebuildResult {
    RebuildError Error = RebuildError::None;
    IoResult Io; // the system's reason and the file, for failures of a system call
    std::optional<CheckFinding> Damage; // for Damaged: what lies where, in the check's terms
    std::int64_t OldSize = 0;
    std::int64_t NewSize = 0;   // also for NoSpace: what the new file needs
    std::int64_t Available = 0; // for NoSpace: the free bytes beside the container
    // After success: the old file's blocks, to be given up once the success has been reported.
    KeptOldFile OldFile;

    bool Ok() const { return Error == RebuildError::None; }
    std::int64_t Reduction() const { return OldSize - NewSize; }
};

// Writes a temporary file beside path (path + ".New." and six random characters) with the file
// header, a new block table and every block (image sets rebuilt, other blocks copied byte for
// byte), flushes it and renames it over path. The whole container is checked before anything is
// written; on any failure the old file is unchanged and the temporary file is gone.
// The old file's blocks stay in use until result.OldFile is released (or goes away).
RebuildResult RebuildContainer(const std::string& path, const RebuildProgressFn& progress = {});

} // namespace visagist
