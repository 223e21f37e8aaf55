/*
 * Writes the chosen portrait types of the listed entries as picture files into an existing folder.
 * ExportPortraits checks the options, opens the container, clears leftovers of killed runs and
 * hands the rows to an Exporter through RunOrdered. Produce locates, decodes, resizes and encodes
 * an entry's images and flushes them under temporary names; Consume then puts them in place and
 * sorts them into the result. A FileWork carries each file between the two steps, and trouble with
 * one file is recorded there without ending the run.
 */
#include "game/Export.h"

#include "common/FileHandle.h"
#include "common/FileIo.h"
#include "common/ParallelPipeline.h"
#include "common/TemporaryFiles.h"
#include "game/Container.h"
#include "game/WriteLock.h"
#include "imaging/PixelOps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unordered_set>

namespace visagist {

// A number that is no portrait type gives a default PictureSize. Texture size is the full square
// of the slot's edge, otherwise the type's visible width and height are used.
PictureSize ExportPictureSize(int portraitType, ExportSize size) {
    if (!IsPortraitTypeNumber(portraitType)) return {};
    const PortraitType type = PortraitType(portraitType);
    const int edge = TextureEdgeOf(type);
    if (size == ExportSize::Texture) return {edge, edge};
    const VisibleSize visible = VisibleSizeOf(type);
    return {visible.Width, visible.Height};
}

// Length of the well-formed UTF-8 sequence at text[i] (no overlong forms, no surrogates, nothing
// beyond U+10FFFF), or 0.
static std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
    // Plain char may be signed, so bytes are compared as unsigned; otherwise 0xC3 could come out
    // negative and fail the range tests.
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte has special limits. After E0, a byte below A0 would be an overlong
        // form of a shorter sequence; after ED, one above 9F would start a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would again be overlong, and F4 followed by more than 8F
        // would pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Lands here for a stray continuation byte (80 to BF), for C0 and C1, which could only
        // start overlong forms, and for F5 and above.
        return 0;
    }
    // Must come before the reads below: a name cut off in the middle of a character would
    // otherwise be read past its end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// Makes an owner name usable inside a file name: outer spaces and tabs go, and control characters,
// bytes that are not valid UTF-8 and characters reserved in file names each become an underscore.
// An empty or all-blank name gives an empty string.
std::string SafeOwnerName(const std::string& owner) {
    constexpr std::size_t MaxBytes = 120;
    std::size_t first = 0, last = owner.size();
    while (first < last && (owner[first] == ' ' || owner[first] == '\t'))
        ++first;
    while (last > first && (owner[last - 1] == ' ' || owner[last - 1] == '\t'))
        --last;
    const std::string trimmed = owner.substr(first, last - first);

    std::string safe;
    for (std::size_t i = 0; i < trimmed.size();) {
        const std::size_t length = Utf8SequenceLength(trimmed, i);
        std::string piece;
        if (length == 0) {
            piece = "_";
            i += 1;
        } else if (length == 1) {
            const char c = trimmed[i];
            // The test for control characters stands first because strchr also finds the
            // terminating zero, so a zero byte is refused either way.
            const bool refused =
                std::uint8_t(c) < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
            piece = refused ? std::string("_") : std::string(1, c);
            i += 1;
        } else {
            piece = trimmed.substr(i, length);
            i += length;
        }
        // The limit counts bytes but cuts between whole characters. With 41 three-byte characters,
        // 40 fill exactly 120 bytes and the last is dropped rather than split.
        if (safe.size() + piece.size() > MaxBytes) break;
        safe += piece;
    }
    return safe;
}

// Entry 7 of owner "A/B" with type 3 gives "0007_A_B_3" and the kind's extension. Four digits are
// a minimum, so entry 12345 keeps all five. The extension table is indexed by the kind's value, so
// its order must follow ExportKind.
std::string ExportFileName(int entry, const std::string& owner, int portraitType, ExportKind kind) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", entry);
    return std::string(number) + "_" + SafeOwnerName(owner) + "_" + std::to_string(portraitType) +
           ImageKindExtensions[std::size_t(kind)];
}

namespace {

// The temporary files an export that was killed left in the folder, of the names this one writes
// (a picture and its side file share the name up to the extension): a file another export is
// still writing is left alone.
void ClearAbandonedExportFiles(const ExportOptions& options, const std::string& folder) {
    // Names are built with the same function the export itself uses, so the two cannot drift
    // apart.
    std::unordered_set<std::string> stems;
    for (const ExportRow& row : options.Rows)
        for (int type = 1; type <= SlotCount; ++type)
            if (options.Types & ExportTypeBit(type)) {
                const std::string name = ExportFileName(row.Entry, row.Owner, type, options.Kind);
                stems.insert(name.substr(0, name.find('.')));
            }
    ClearAbandonedTemporaries(folder, [&](const std::string& target) {
        return stems.count(target.substr(0, target.find('.'))) != 0;
    });
}

enum class FileState { Staged, Skipped, Failed };

// What a worker hands over for one file. The defaults describe a failed write, so an early return
// from ExportOne after a failed Stage needs to set nothing but Io. Picture and Side hold the
// staged files until PutInPlace commits them.
struct FileWork {
    ExportedFile File;
    FileState State = FileState::Failed;
    ExportFileError Failure = ExportFileError::WriteFailed;
    IoResult Io;
    std::unique_ptr<AtomicFile> Picture;
    std::unique_ptr<AtomicFile> Side; // the JPEG's alpha side file
    std::string SidePath;
};

using EntryWork = std::vector<FileWork>;

// A name that exists and is not a plain file (a folder, say) is never replaced.
bool BlocksReplacement(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as a link whatever it points to,
    // and may be replaced. A name that does not exist blocks nothing.
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

// Shared by all workers of a run. It holds references to the options and the open container, so
// both must outlive it; its methods are const, and the one thing they lock is the drawing mutex.
class Exporter {
public:
    Exporter(const ExportOptions& options, const FileHandle& container, std::string folder)
        : options_(options), container_(container), folder_(std::move(folder)) {}

    // Runs on several threads at once, each call filling a list of its own. The entry's files are
    // only staged here, so no final name in the folder changes yet.
    EntryWork Produce(std::size_t index) const {
        const ExportRow& row = options_.Rows[index];
        EntryWork work;
        // The entry's images are read as one state: no change is committed meanwhile.
        const ReadLock readLock = ReadLock::Acquire(FolderOf(options_.ContainerPath));
        for (int type = 1; type <= SlotCount; ++type) {
            if (!(options_.Types & ExportTypeBit(type))) continue;
            FileWork& file = work.emplace_back();
            file.File = {row.Entry, type,
                         folder_ + ExportFileName(row.Entry, row.Owner, type, options_.Kind)};
            // An exception costs this one file: whatever was staged for it is dropped and the
            // entry's next type goes on.
            try {
                ExportOne(row, file);
            } catch (const std::exception&) { // out of memory, in practice
                file.Picture.reset();
                file.Side.reset();
                file.State = FileState::Failed;
                file.Failure = ExportFileError::EncodeFailed;
            }
        }
        return work;
    }

    // Appends to the shared result without a lock, so calls must not overlap.
    void Consume(EntryWork&& work, ExportResult& result) const {
        for (FileWork& file : work) {
            switch (file.State) {
            case FileState::Skipped:
                result.Skipped.push_back(std::move(file.File));
                break;
            // Trouble in the container (not located, not readable) is listed apart from trouble in
            // encoding or writing.
            case FileState::Failed:
                (file.Failure == ExportFileError::Unlocated ||
                         file.Failure == ExportFileError::Unreadable
                     ? result.Unreadable
                     : result.Failed)
                    .push_back({std::move(file.File), file.Failure, file.Io});
                break;
            case FileState::Staged:
                // PutInPlace still needs the path, so the file record is moved into a result list
                // only afterwards.
                if (IoResult placed = PutInPlace(file); !placed.Ok())
                    result.Failed.push_back(
                        {std::move(file.File), ExportFileError::WriteFailed, std::move(placed)});
                else
                    result.Written.push_back(std::move(file.File));
                break;
            }
        }
    }

private:
    void ExportOne(const ExportRow& row, FileWork& file) const {
        const int slot = file.File.Type - 1;
        const std::optional<LocatedImage> located = LocateSlot(container_, slot, row.Entry);
        if (!located) {
            file.Failure = ExportFileError::Unlocated;
            return;
        }
        // Tested before decoding, because a blank image also decodes to an empty picture and would
        // be reported as unreadable instead of skipped.
        if (IsBlank(*located)) {
            file.State = FileState::Skipped;
            return;
        }
        Bitmap picture = ReadSlotBitmap(container_, located->ImageOffset);
        if (picture.Empty()) {
            file.Failure = ExportFileError::Unreadable;
            return;
        }
        const PictureSize size = ExportPictureSize(file.File.Type, options_.Size);
        // Brought to the export size before the name is drawn, so the callback sees the dimensions
        // that are written.
        picture.SetSize(size.Width, size.Height);
        if (options_.DrawName && file.File.Type == 3) {
            // The name changes the colour channels only; the stored alpha comes back.
            const Bitmap alpha = AlphaToGrey(picture);
            {
                // Workers share the one callback, so the lock lets it run for one picture at a
                // time; decoding and encoding stay parallel.
                std::lock_guard lock(drawing_);
                options_.DrawName(picture, row.Owner);
            }
            picture = CompositeLayers(picture, picture, alpha);
        }

        // A JPEG and its side file name one tag, so that neither is read with another's.
        const std::uint64_t pairTag = options_.Kind == ExportKind::Jpeg ? NewJpegPairTag() : 0;
        std::vector<std::uint8_t> bytes;
        if (!Encode(picture, false, pairTag, bytes)) {
            file.Failure = ExportFileError::EncodeFailed;
            return;
        }
        file.Io = Stage(file.File.Path, bytes, file.Picture);
        if (!file.Io.Ok()) return;
        if (options_.Kind == ExportKind::Jpeg) {
            // The buffer can be reused, since the picture's bytes have already been written and
            // flushed. If the side file fails here or in staging, the picture is dropped as well:
            // a JPEG is exported with its alpha or not at all.
            if (!Encode(picture, true, pairTag, bytes)) {
                file.Picture.reset();
                file.Failure = ExportFileError::EncodeFailed;
                return;
            }
            file.SidePath = AlphaSideFilePath(file.File.Path, options_.Pictures);
            file.Io = Stage(file.SidePath, bytes, file.Side);
            if (!file.Io.Ok()) {
                file.Picture.reset();
                return;
            }
        }
        file.State = FileState::Staged;
    }

    bool Encode(const Bitmap& picture, bool alphaSide, std::uint64_t pairTag,
                std::vector<std::uint8_t>& bytes) const {
        switch (options_.Kind) {
        case ExportKind::Bmp:
            return EncodeBmp(picture, bytes);
        case ExportKind::Png:
            return EncodePng(picture, bytes);
        case ExportKind::Jpeg:
            return EncodeJpeg(picture, 85, alphaSide, bytes, pairTag);
        case ExportKind::Tga:
            return EncodeTga(picture, bytes);
        }
        return false;
    }

    // Written and flushed under a temporary name; put in place later, in entry order.
    static IoResult Stage(const std::string& path, const std::vector<std::uint8_t>& bytes,
                          std::unique_ptr<AtomicFile>& staged) {
        // On any failure the pointer is cleared, so a non-null one means a file completely written
        // and flushed, ready to commit.
        staged = std::make_unique<AtomicFile>();
        IoResult io = staged->Open(path);
        if (io.Ok()) io = staged->Write(bytes.data(), bytes.size());
        if (io.Ok()) io = staged->Flush();
        if (!io.Ok()) staged.reset();
        return io;
    }

    // The side file first, so that a picture in place always has its own side file beside it.
    // The folder is synced once at the end.
    static IoResult PutInPlace(FileWork& file) {
        // Both names are checked before either file is committed, so a folder in the side file's
        // place also holds back the picture. For kinds other than JPEG the side path is empty and
        // passed over.
        for (const std::string* path : {&file.File.Path, &file.SidePath}) {
            if (!path->empty() && BlocksReplacement(*path)) {
                file.Picture.reset();
                file.Side.reset();
                return IoResult::Failed(IoError::NotAFile, *path);
            }
        }
        if (file.Side) return CommitPair(*file.Side, *file.Picture, false);
        return file.Picture->CommitLeavingFolderUnsynced();
    }

    const ExportOptions& options_;
    const FileHandle& container_;
    const std::string folder_;
    mutable std::mutex drawing_;
};

} // namespace

ExportResult ExportPortraits(const ExportOptions& options) {
    ExportResult result;
    // Only the low four bits select types, so a mask of 16 counts as no types at all.
    if ((options.Types & 15u) == 0) {
        result.Error = ExportRunError::NoTypes;
        return result;
    }
    if (options.Rows.empty()) {
        result.Error = ExportRunError::NoRows;
        return result;
    }
    std::string folder = options.OutputDir;
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        result.Error = ExportRunError::NoOutputFolder;
        result.Io =
            IoResult::FromErrno(folder.empty() || S_ISDIR(st.st_mode) ? ENOENT : ENOTDIR, folder);
        return result;
    }
    // File names are appended to the folder directly, so it must end in a slash.
    if (folder.back() != '/') folder += '/';
    const FileHandle container = OpenGameFile(options.ContainerPath, ModeRead);
    if (!container.IsOpen()) {
        result.Error = ExportRunError::CannotOpen;
        result.Io = IoResult::FromErrno(errno, options.ContainerPath);
        return result;
    }

    ClearAbandonedExportFiles(options, folder);
    const Exporter exporter(options, container, folder);
    // Zero jobs means the default count. With 4 workers, up to 8 entries are in hand at once.
    const unsigned jobs = options.Jobs == 0 ? DefaultJobCount() : options.Jobs;
    const int total = int(options.Rows.size());
    // Two entries in hand per worker keep every worker busy while the files of earlier entries
    // are put in place.
    RunOrdered<EntryWork>(
        options.Rows.size(), jobs, 2 * std::size_t(jobs),
        [&](std::size_t index) { return exporter.Produce(index); },
        [&](std::size_t, EntryWork&& work) {
            exporter.Consume(std::move(work), result);
            ++result.EntriesDone;
            // Returning false stops the run. A stop asked for after the last entry, say 10 of 10,
            // is not a cancellation, because nothing was left out; files already in place stay
            // there.
            if (options.Progress && !options.Progress(result.EntriesDone, total)) {
                result.Cancelled = result.EntriesDone < total;
                return false;
            }
            return true;
        });
    (void)SyncFolder(folder); // makes the renames durable
    return result;
}

} // namespace visagist
