// Exporting portraits to picture files: the chosen types of the chosen entries, cut to their
// visible size or kept at texture size, optionally with the owner's name on the half-body, one
// file per entry and type named "0012_张三_3.PNG". Decoding, cutting, drawing and encoding run on
// worker threads; files are put in place on the calling thread, in entry order.
#pragma once

#include "common/FileIo.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace visagist {

// "最适合大小": the visible part at the top left; "原始大小": the whole texture.
enum class ExportSize { Visible, Texture };

struct PictureSize {
    int Width = 0, Height = 0;
};
// The size of an exported picture of type 1 to 4 (small head, micro head, half-body, medium head).
PictureSize ExportPictureSize(int portraitType, ExportSize size);

// Index into ImageKindExtensions.
enum class ExportKind { Bmp = 0, Png = 1, Jpeg = 2, Tga = 3 };

struct ExportRow {
    int Entry = 0;
    std::string Owner; // UTF-8, as listed
};

// The owner name part of a file name: leading and trailing blanks removed; characters that a
// Linux or Windows file system refuses or that would leave the folder (control characters,
// / \ : * ? " < > |, malformed UTF-8) become "_"; cut to at most 120 bytes.
std::string SafeOwnerName(const std::string& owner);
// "%0.4d_%s_%d%s": entry with at least four digits, the safe owner name, type, upper-case
// extension; e.g. "0012_张三_3.PNG".
std::string ExportFileName(int entry, const std::string& owner, int portraitType, ExportKind kind);

// Draws the owner's name on a half-body picture. Only its colour channels are kept: the engine
// restores the stored alpha afterwards. Called from worker threads, one call at a time.
using NameOverlay = std::function<void(Bitmap& halfBody, const std::string& owner)>;

// The bit of ExportOptions::Types (and of the OutputType setting) for a portrait type 1 to 4.
constexpr unsigned ExportTypeBit(int portraitType) {
    return 1u << (portraitType - 1);
}

struct ExportOptions {
    std::string ContainerPath;
    std::vector<ExportRow> Rows;
    unsigned Types = 15; // bit T − 1 set for type T
    ExportSize Size = ExportSize::Visible;
    ExportKind Kind = ExportKind::Bmp;
    NameOverlay DrawName;    // empty: no names
    std::string OutputDir;   // an existing folder; a final '/' is optional
    PictureOptions Pictures; // names the JPEG alpha side file
    unsigned Jobs = 0;       // worker threads; 0: one per core
    // After each entry, on the calling thread: entries done and their total. False cancels the
    // export: no further entry starts and nothing more is put in place.
    std::function<bool(int done, int total)> Progress;
};

// Why a run did not start.
enum class ExportRunError {
    None,
    NoTypes,        // no type selected
    NoRows,         // no entry to export
    NoOutputFolder, // the output folder does not exist
    CannotOpen,     // the container cannot be opened for reading
};

// Why one file was not written.
enum class ExportFileError {
    Unlocated,  // the entry's image cannot be found in the container's tables
    Unreadable, // its texture lies outside the file or has a size no picture can have
    EncodeFailed,
    WriteFailed, // creating, writing, flushing or renaming the file
};

struct ExportedFile {
    int Entry = 0;
    int Type = 0;
    std::string Path; // the picture's final path (for a JPEG, the side file goes with it)
};

struct ExportProblem {
    ExportedFile File;
    ExportFileError Failure = ExportFileError::WriteFailed;
    IoResult Io; // for WriteFailed: the file and the system's reason
};

struct [[nodiscard]] ExportResult {
    ExportRunError Error = ExportRunError::None;
    IoResult Io; // for CannotOpen and NoOutputFolder: the path and the system's reason
    std::vector<ExportedFile> Written;
    std::vector<ExportedFile> Skipped; // blank images: nothing to export
    // Images that cannot be located or read in the container: skipped as well, said once each,
    // and no failure of the export (Unlocated or Unreadable).
    std::vector<ExportProblem> Unreadable;
    std::vector<ExportProblem> Failed; // files that could not be written
    int EntriesDone = 0;
    bool Cancelled = false;

    bool Ok() const { return Error == ExportRunError::None && Failed.empty(); }
};

// Writes the files. Each goes to a temporary name in the output folder, is flushed and then
// renamed over its final name, so a cancelled or interrupted run never leaves a partial picture
// under a final name and an existing file is replaced only by a complete one. A JPEG's side file
// is put in place just before its picture. Memory stays within a few pictures per worker.
ExportResult ExportPortraits(const ExportOptions& options);

} // namespace visagist
