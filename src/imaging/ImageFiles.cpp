#include "imaging/ImageFiles.h"

#include "common/Settings.h"
#include "imaging/ImageFilesIo.h"
#include "imaging/ImgFun.h"
#include "imaging/Tga.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

const std::array<const char*, 4> ImageKindCaptions = {"位图文件", "PNG 文件", "JPEG 文件",
                                                      "TGA 文件"};
const std::array<const char*, 4> ImageKindExtensions = {".BMP", ".PNG", ".JPG", ".TGA"};

namespace {

constexpr const char* DefaultAlphaExt = ".Alpha.jpg";

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Position of the extension's dot in the file-name part of the path, or npos.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const std::size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string ExtensionUpper(const std::string& path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : UpperAscii(path.substr(dot));
}

bool FileIsRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::FILE* OpenFileForReading(const std::string& path, std::uint64_t& size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    size = std::uint64_t(st.st_size);
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return file;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::exception&) {
        ::close(fd);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

bool WriteFileBytes(const std::string& path, const void* data, std::size_t size) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of a file being replaced; a new one gets the usual 0644.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

ImageFileType DetectImageType(const std::uint8_t* head, std::size_t size) {
    std::uint8_t b[10] = {};
    for (std::size_t i = 0; i < size && i < sizeof b; ++i)
        b[i] = head[i];
    ImageFileType kind = ImageFileType::Unknown;
    if (b[0] == 0x42 && b[1] == 0x4D) kind = ImageFileType::Bmp;
    if (b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) kind = ImageFileType::Png;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) kind = ImageFileType::Jpeg;
    if ((b[1] == 0 || b[1] == 1) && (b[2] == 2 || b[2] == 10)) kind = ImageFileType::Tga;
    return kind;
}

ImageFileType DetectImageType(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ImageFileType::Unknown;
    struct stat st;
    std::uint8_t head[10];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            got = ::pread(fd, head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    if (got < 0) return ImageFileType::Unknown;
    return DetectImageType(head, std::size_t(got));
}

std::string AlphaSideFilePath(const std::string& path, const std::string& iniPath) {
    std::string extension = DefaultAlphaExt;
    if (!iniPath.empty())
        extension = IniReadString(iniPath, "Option", "JpgAlphaExtName", DefaultAlphaExt);
    if (UpperAscii(extension) == ".JPG") extension = DefaultAlphaExt;
    std::string side = ChangeExtension(path, extension);
    // Any other setting that names the picture itself (".jpeg" for face.jpeg, "" for a name
    // without extension) would read the picture's own colours as alpha and overwrite it on save.
    if (UpperAscii(side) == UpperAscii(path)) side = ChangeExtension(path, DefaultAlphaExt);
    return side;
}

Bitmap LoadBmpFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    return DecodeBmp(bytes.data(), bytes.size());
}

Bitmap LoadPngFile(const std::string& path) {
    return DecodePngFile(path);
}

Bitmap LoadJpegFile(const std::string& path, const std::string& iniPath) {
    Bitmap picture = DecodeJpegFile(path);
    if (picture.Empty()) return {};
    const std::string sidePath = AlphaSideFilePath(path, iniPath);
    if (!FileIsRegular(sidePath)) return picture; // decoded with alpha 255
    if (!ApplyJpegAlphaFile(picture, sidePath)) return {};
    return picture;
}

Bitmap LoadTgaFile(const std::string& path, const std::string& iniPath) {
    Bitmap picture;
    try {
        std::vector<std::uint8_t> bytes;
        if (!ReadFileBytes(path, bytes)) return {};
        TTGAImage tga;
        tga.LoadFromMemory(bytes.data(), bytes.size());
        picture = std::move(static_cast<Bitmap&>(tga));
        if (picture.Format() != PixelFormat::Bgra32) SetAlpha(picture, 255);
    } catch (const std::exception&) {
        return {};
    }
    if (picture.Empty()) return {};
    if (!iniPath.empty() && picture.Height() == 512 &&
        IniReadInteger(iniPath, "Option", "TGAView", 0) == 1) {
        try {
            picture.SetSize(360, 512);
            const Bitmap preview = CropScale(picture, 0, 0, 360, 512, 90, 128, PixelFormat::Bgr24);
            SaveJpegFile(preview, ChangeExtension(path, ".TGA.JPG"), false, 100, iniPath);
        } catch (const std::exception&) {
            // The preview is a convenience; the picture itself was read.
        }
    }
    return picture;
}

Bitmap LoadImageFile(const std::string& path, bool want32, const std::string& iniPath) {
    try {
        Bitmap picture;
        switch (DetectImageType(path)) {
        case ImageFileType::Bmp:
            picture = LoadBmpFile(path);
            break;
        case ImageFileType::Png:
            picture = LoadPngFile(path);
            break;
        case ImageFileType::Jpeg:
            picture = LoadJpegFile(path, iniPath);
            break;
        case ImageFileType::Tga:
            picture = LoadTgaFile(path, iniPath);
            break;
        case ImageFileType::Unknown:
            return {};
        }
        if (picture.Empty()) return {};
        if (want32 && picture.Format() != PixelFormat::Bgra32) SetAlpha(picture, 255);
        return picture;
    } catch (const std::exception&) {
        return {};
    }
}

bool SaveBmpFile(const Bitmap& image, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    return EncodeBmp(image, bytes) && WriteFileBytes(path, bytes.data(), bytes.size());
}

bool SavePngFile(const Bitmap& image, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    return EncodePng(image, bytes) && WriteFileBytes(path, bytes.data(), bytes.size());
}

bool SaveJpegFile(const Bitmap& image, const std::string& path, bool withAlphaFile, int quality,
                  const std::string& iniPath) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeJpeg(image, quality, false, bytes)) return false;
    if (!WriteFileBytes(path, bytes.data(), bytes.size())) return false;
    if (!withAlphaFile) return true;
    if (!EncodeJpeg(image, quality, true, bytes)) return false;
    return WriteFileBytes(AlphaSideFilePath(path, iniPath), bytes.data(), bytes.size());
}

bool SaveTgaFile(const Bitmap& image, const std::string& path) {
    try {
        std::vector<std::uint8_t> bytes;
        TTGAImage(image).SaveToMemory(bytes);
        return WriteFileBytes(path, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveImageFile(const std::string& path, const Bitmap& image, const std::string& iniPath) {
    const std::string extension = ExtensionUpper(path);
    try {
        if (extension == ".BMP") return SaveBmpFile(image, path);
        if (extension == ".JPG") return SaveJpegFile(image, path, true, 85, iniPath);
        if (extension == ".PNG") return SavePngFile(image, path);
        if (extension == ".TGA") return SaveTgaFile(image, path);
    } catch (const std::exception&) {
    }
    return false;
}

std::string BuildImageFilter(bool withAllEntry) {
    std::string all = "所有支持的图像|";
    std::string entries;
    for (std::size_t i = 0; i < ImageKindExtensions.size(); ++i) {
        const std::string pattern = std::string("*") + ImageKindExtensions[i];
        all += pattern + ";";
        entries += std::string(ImageKindCaptions[i]) + " (" + pattern + ")|" + pattern + "|";
    }
    all.pop_back();
    entries.pop_back();
    return UpperAscii(withAllEntry ? all + "|" + entries : entries);
}

} // namespace visagist
