/*
 * Turns picture files into bitmaps and back, joining file access to the codecs that work on bytes
 * or open streams. On reading, the first bytes choose a loader, which opens the file, passes the
 * size limits to its decoder and returns either a picture or the reason for failing. On saving,
 * the extension chooses an encoder, which fills a memory buffer that is written out only once
 * encoding has succeeded. JPEG needs more care, as its alpha lives in a second file: the two are
 * encoded with a shared tag and committed as a pair, and loading has to find that file again under
 * the same naming rule.
 */
#include "imaging/ImageFiles.h"

#include "common/FileHandle.h"
#include "common/FileIo.h"
#include "common/PortraitTypes.h"
#include "imaging/ImageFilesIo.h"
#include "imaging/PixelOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

// The two arrays run in parallel in the order of ImageFileType, whose values start at 1, so the
// index is the type's value minus one. Unknown has no entry.
const std::array<const char*, 4> ImageKindCaptions = {"位图文件", "PNG 文件", "JPEG 文件",
                                                      "TGA 文件"};
const std::array<const char*, 4> ImageKindExtensions = {".BMP", ".PNG", ".JPG", ".TGA"};

namespace {

// Changes only a to z, whatever the locale, so the bytes of UTF-8 names pass through unharmed.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Position of the extension's dot in the file-name part of the path, or npos.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/face" has no extension, and cutting at
    // that dot would lose the file name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const std::size_t dot = ExtensionDot(path);
    // The new extension replaces everything from the last dot, or is appended where there is none:
    // "face.tga" with ".TGA.JPG" becomes "face.TGA.JPG".
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string ExtensionUpper(const std::string& path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : UpperAscii(path.substr(dot));
}

} // namespace

// On success the caller owns the stream and has to close it; on failure file is null and there is
// nothing to close.
PictureError OpenPictureFile(const std::string& path, std::FILE*& file, std::uint64_t& size) {
    file = nullptr;
    // Not blocking: opening a named pipe must not wait for a writer.
    FileHandle opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!opened.IsOpen())
        return errno == ENOENT || errno == ENOTDIR ? PictureError::NotFound
                                                   : PictureError::Unreadable;
    struct stat st;
    // The check is made on the open descriptor, so the kind and size belong to the very file that
    // will be read, even if the path is replaced meanwhile.
    if (::fstat(opened.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))
        return PictureError::NotAPicture;
    file = ::fdopen(opened.Descriptor(), "rb");
    // Ownership is given up only after fdopen has succeeded. On failure the descriptor still
    // belongs to the handle.
    if (!file) return PictureError::Unreadable;
    opened.Release(); // the stream owns it now
    size = std::uint64_t(st.st_size);
    // The 64 KB buffer has to be set before the first read from the stream.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return PictureError::None;
}

PictureError ReadPictureBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    // A named pipe or a device is refused before it is opened: opening it could wait forever.
    struct stat st;
    // A failing stat is not reported here; ReadWholeFile runs into the same trouble and its error
    // gives the reason.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return PictureError::NotAPicture;
    const IoResult read = ReadWholeFile(path, bytes);
    switch (read.Error) {
    case IoError::None:
        return PictureError::None;
    case IoError::NotFound:
        return PictureError::NotFound;
    case IoError::NotAFile:
        return PictureError::NotAPicture;
    case IoError::TooLarge:
        return PictureError::TooLarge;
    // Whatever other error the reader reports counts as a file that exists but cannot be read.
    default:
        return PictureError::Unreadable;
    }
}

bool WritePictureFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileAtomically(path, bytes).Ok();
}

ImageFileType DetectImageType(const std::uint8_t* head, std::size_t size) {
    // Copying into a zeroed array lets the tests below look at fixed positions however short the
    // input is. Empty input is all zeros and matches none of them.
    std::uint8_t b[10] = {};
    for (std::size_t i = 0; i < size && i < sizeof b; ++i)
        b[i] = head[i];
    ImageFileType kind = ImageFileType::Unknown;
    // The four tests demand different values of the second byte (0x4D, 0x50, 0xD8, and 0 or 1), so
    // at most one can match and their order does not matter.
    if (b[0] == 0x42 && b[1] == 0x4D) kind = ImageFileType::Bmp;
    if (b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) kind = ImageFileType::Png;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) kind = ImageFileType::Jpeg;
    // TGA has no signature at its start, so this goes by plausible header values: the colour map
    // flag, then image type 2 for plain or 10 for run-length true colour.
    if ((b[1] == 0 || b[1] == 1) && (b[2] == 2 || b[2] == 10)) kind = ImageFileType::Tga;
    return kind;
}

ImageFileType DetectImageType(const std::string& path) {
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return ImageFileType::Unknown;
    struct stat st;
    // Failures of every sort come back as Unknown here; UnknownKindReason opens the file again to
    // tell them apart.
    if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) return ImageFileType::Unknown;
    std::uint8_t head[10];
    return DetectImageType(head, file.ReadUpTo(0, head, sizeof head));
}

bool PixelLimit::Take(std::uint64_t width, std::uint64_t height, PictureResult& result) const {
    if (!Shared) return true;
    // The product relies on the caller having bounded both edges first, as DecodeBmp does. The
    // reservation is kept in the result so that it lasts as long as the picture does.
    result.Pixels = Shared->Take(width * height);
    return result.Pixels.Held();
}

std::string AlphaSideFilePath(const std::string& path, const PictureOptions& options) {
    std::string extension = options.AlphaExtension;
    // The side file stays beside the picture: no folder part, no way up.
    if (UpperAscii(extension) == ".JPG" || extension.find_first_of("/\\") != std::string::npos ||
        extension.find("..") != std::string::npos)
        extension = DefaultAlphaExtension;
    // With the default setting "dir/face.jpg" gives "dir/face.Alpha.jpg". Loading and saving both
    // come through here, which is what lets a saved side file be found again.
    std::string side = ChangeExtension(path, extension);
    // Any other setting that names the picture itself (".jpeg" for face.jpeg, "" for a name
    // without extension) would read the picture's own colours as alpha and overwrite it on save.
    if (UpperAscii(side) == UpperAscii(path)) side = ChangeExtension(path, DefaultAlphaExtension);
    return side;
}

namespace {

// The reason a file gave no picture, for a file whose kind is unknown: a few common kinds
// this program does not read are named as such.
PictureError UnknownKindReason(const std::string& path) {
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    // Opening again brings out a missing or unreadable file, which must be reported as such and
    // not as an unknown kind.
    const PictureError opened = OpenPictureFile(path, file, size);
    if (opened != PictureError::None) return opened;
    std::uint8_t head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Compares only bytes that were really read, so the zeros that fill up a short file cannot
    // pass for a signature.
    auto starts = [&](std::string_view magic, std::size_t at = 0) {
        return got >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
    };
    using namespace std::string_view_literals;
    // The sv literals keep their length, so the zero bytes inside these signatures take part; as
    // plain C strings "MM\0*" would end after two letters. WEBP and the ftyp marks do not stand at
    // the start of the file, hence the offsets.
    if (starts("GIF8"sv) || starts("II*\0"sv) || starts("MM\0*"sv) || starts("WEBP"sv, 8) ||
        starts("\0\0\1\0"sv) || starts("ftypavif"sv, 4) || starts("ftypheic"sv, 4))
        return PictureError::UnsupportedKind;
    return PictureError::NotAPicture;
}

PictureResult FailureOpening(PictureError error) {
    return PictureResult::Failure(error);
}

} // namespace

PictureResult LoadBmpFile(const std::string& path, const PictureOptions& options) {
    std::vector<std::uint8_t> bytes;
    const PictureError read = ReadPictureBytes(path, bytes);
    if (read != PictureError::None) return FailureOpening(read);
    // The braces build a PixelLimit, so the per-picture limit and the shared budget reach the
    // decoder together.
    return DecodeBmp(bytes.data(), bytes.size(), {options.MaxPixels, options.SharedBudget});
}

PictureResult LoadPngFile(const std::string& path, const PictureOptions& options) {
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    const PictureError opened = OpenPictureFile(path, file, size);
    if (opened != PictureError::None) return FailureOpening(opened);
    PictureResult result = DecodePngFile(file, size, {options.MaxPixels, options.SharedBudget});
    // The decoder works on a stream that stays the caller's, so it is closed here whether or not
    // decoding succeeded.
    std::fclose(file);
    return result;
}

PictureResult LoadJpegFile(const std::string& path, const PictureOptions& options) {
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    PictureError opened = OpenPictureFile(path, file, size);
    if (opened != PictureError::None) return FailureOpening(opened);
    // Filled by the decoder from the picture and handed on with the side file, so that an alpha
    // file from a different save can be told apart.
    std::optional<std::uint64_t> pairTag;
    PictureResult result =
        DecodeJpegFile(file, size, {options.MaxPixels, options.SharedBudget}, &pairTag);
    std::fclose(file);
    if (!result.Ok()) return result;

    const std::string sidePath = AlphaSideFilePath(path, options);
    struct stat sideStat;
    // lstat looks at the name itself; stat would follow a link, and the test below could not see
    // it.
    if (::lstat(sidePath.c_str(), &sideStat) != 0) return result; // decoded with alpha 255
    // A link is not followed: it could take the alpha from anywhere outside the picture's folder.
    if (S_ISLNK(sideStat.st_mode))
        return PictureResult::Failure(PictureError::Unreadable,
                                      "the alpha side file " + sidePath +
                                          " is a link, which is not followed");
    // A folder or other special file under that name is ignored, and the picture keeps its alpha
    // of 255.
    if (!S_ISREG(sideStat.st_mode)) return result;
    // The stream variable is used a second time, which is possible because the picture's own
    // stream is closed by now.
    opened = OpenPictureFile(sidePath, file, size);
    PictureError side = opened;
    if (opened == PictureError::None) {
        side = ApplyJpegAlphaFile(result.Picture, file, size, options.MaxPixels, pairTag);
        std::fclose(file);
    }
    // The colours are given up along with the alpha: a picture that silently turned opaque could
    // later be saved over the good one.
    if (side != PictureError::None)
        return PictureResult::Failure(side, "the alpha side file " + sidePath);
    return result;
}

PictureResult LoadTgaFile(const std::string& path, const PictureOptions& options) {
    std::vector<std::uint8_t> bytes;
    const PictureError read = ReadPictureBytes(path, bytes);
    if (read != PictureError::None) return FailureOpening(read);
    PictureResult result =
        DecodeTga(bytes.data(), bytes.size(), {options.MaxPixels, options.SharedBudget});
    if (!result.Ok()) return result;
    Bitmap& picture = result.Picture;
    // 24-bit files come out of the decoder without alpha, and callers are promised Bgra32.
    if (picture.Format() != PixelFormat::Bgra32) SetAlpha(picture, 255);
    // A half-body TGA gets a medium-head sized JPEG preview of its visible part.
    constexpr VisibleSize halfBody = VisibleSizeOf(PortraitType::HalfBody);
    constexpr VisibleSize preview = VisibleSizeOf(PortraitType::MediumHead);
    // Only the height marks a half-body picture; the width may be larger than the visible part.
    if (options.TgaPreview && picture.Height() == halfBody.Height) {
        try {
            // This cuts the returned picture itself, not just the source of the preview, so
            // turning the option on changes what the caller gets.
            picture.SetSize(halfBody.Width, halfBody.Height);
            const Bitmap previewPicture =
                CropScale(picture, 0, 0, halfBody.Width, halfBody.Height, preview.Width,
                          preview.Height, PixelFormat::Bgr24);
            // The preview is a convenience: the picture itself was read whatever becomes of it.
            (void)SaveJpegFile(previewPicture, ChangeExtension(path, ".TGA.JPG"), false, 100,
                               options);
        } catch (const std::exception&) {
            // The picture may have been cut already when memory runs out, so it is not returned as
            // if nothing had happened.
            return PictureResult::Failure(PictureError::TooLarge);
        }
    }
    return result;
}

PictureResult LoadImageFile(const std::string& path, ReadFormat format,
                            const PictureOptions& options) {
    // Declared outside the try block because the handler at the end reads the picture's size from
    // it.
    PictureResult result;
    try {
        // The kind comes from the content, so a PNG named face.bmp still loads as a PNG.
        switch (DetectImageType(path)) {
        case ImageFileType::Bmp:
            result = LoadBmpFile(path, options);
            break;
        case ImageFileType::Png:
            result = LoadPngFile(path, options);
            break;
        case ImageFileType::Jpeg:
            result = LoadJpegFile(path, options);
            break;
        case ImageFileType::Tga:
            result = LoadTgaFile(path, options);
            break;
        case ImageFileType::Unknown:
            return PictureResult::Failure(UnknownKindReason(path));
        }
        if (!result.Ok()) return result;
        // A TGA of image type 0 holds no picture.
        if (result.Picture.Empty()) return PictureResult::Failure(PictureError::NotAPicture);
        // Of the loaders, only the BMP one can leave a picture without alpha, for depths below 32
        // bits.
        if (format == ReadFormat::Bgra32 && result.Picture.Format() != PixelFormat::Bgra32)
            SetAlpha(result.Picture, 255);
        return result;
    } catch (const std::exception&) {
        // Only memory can run out here: every size was checked against the budget.
        return PictureResult::TooLargeFailure(std::uint64_t(result.Picture.Width()),
                                              std::uint64_t(result.Picture.Height()));
    }
}

namespace {

// A picture and its side file as one unit: both are written and synced under temporary names,
// then put in place together.
bool WriteFilePair(const std::string& sidePath, const std::vector<std::uint8_t>& sideBytes,
                   const std::string& mainPath, const std::vector<std::uint8_t>& mainBytes) {
    AtomicFile side, main;
    // Both files are written in full before CommitPair is reached, so a full disk while writing
    // either one leaves the old pair in place.
    if (!side.Open(sidePath).Ok() || !side.Write(sideBytes.data(), sideBytes.size()).Ok())
        return false;
    if (!main.Open(mainPath).Ok() || !main.Write(mainBytes.data(), mainBytes.size()).Ok())
        return false;
    return CommitPair(side, main).Ok();
}

} // namespace

bool SaveBmpFile(const Bitmap& image, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // The short circuit keeps the existing file untouched when encoding fails, as nothing is
    // written before the whole file is in memory.
    return EncodeBmp(image, bytes) && WritePictureFile(path, bytes);
}

bool SavePngFile(const Bitmap& image, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    return EncodePng(image, bytes) && WritePictureFile(path, bytes);
}

bool SaveJpegFile(const Bitmap& image, const std::string& path, bool withAlphaFile, int quality,
                  const PictureOptions& options) {
    // A picture saved alone carries tag 0; one saved with its alpha shares a fresh nonzero tag
    // with the side file, and both encodings below must be given the same one.
    const std::uint64_t pairTag = withAlphaFile ? NewJpegPairTag() : 0;
    std::vector<std::uint8_t> bytes;
    if (!EncodeJpeg(image, quality, false, bytes, pairTag)) return false;
    if (!withAlphaFile) return WritePictureFile(path, bytes);
    std::vector<std::uint8_t> sideBytes;
    // The second encoding turns the alpha into the grey picture. It comes before any writing, so a
    // failure here leaves both files as they were.
    if (!EncodeJpeg(image, quality, true, sideBytes, pairTag)) return false;
    return WriteFilePair(AlphaSideFilePath(path, options), sideBytes, path, bytes);
}

bool SaveTgaFile(const Bitmap& image, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    return EncodeTga(image, bytes) && WritePictureFile(path, bytes);
}

bool SaveImageFile(const std::string& path, const Bitmap& image, const PictureOptions& options) {
    // Upper case makes ".jpg" and ".JPG" equal in the tests below. A name ending in ".jpeg"
    // matches none of them and is refused.
    const std::string extension = ExtensionUpper(path);
    try {
        if (extension == ".BMP") return SaveBmpFile(image, path);
        if (extension == ".JPG") return SaveJpegFile(image, path, true, 85, options);
        if (extension == ".PNG") return SavePngFile(image, path);
        if (extension == ".TGA") return SaveTgaFile(image, path);
    } catch (const std::exception&) {
    }
    // Reached for an unknown extension and also after an exception, such as memory running out, so
    // callers see a plain false in both cases.
    return false;
}

} // namespace visagist
