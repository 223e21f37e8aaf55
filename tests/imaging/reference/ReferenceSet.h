// Picture files written by Pillow, ImageMagick and by hand, with the pixels a reference decoder
// gives for them (make_reference.py), and helpers to compare our pictures with those pixels.
#pragma once

#include "imaging/Bitmap.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace visagist::testing {

// Debian's interpreter, which has python3-pil; a python3 earlier on PATH may not.
inline const char* PythonPath() {
    return "/usr/bin/python3";
}

inline std::string ReferenceScript() {
    return std::string(VISAGIST_SOURCE_DIR) + "/tests/imaging/reference/make_reference.py";
}

inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the reference script with the arguments; true when it succeeded.
inline bool RunReferenceScript(const std::vector<std::string>& args) {
    std::string command = ShellQuote(PythonPath()) + " " + ShellQuote(ReferenceScript());
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    return std::system(command.c_str()) == 0;
}

// Expected pixels: RGBA bytes, top row first.
struct Dump {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline bool ReadDump(const std::string& path, Dump& dump) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (bytes.size() < 8) return false;
    auto u32 = [&](std::size_t at) {
        return int(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                   (bytes[at + 3] << 24));
    };
    dump.Width = u32(0);
    dump.Height = u32(4);
    dump.Rgba.assign(bytes.begin() + 8, bytes.end());
    return dump.Rgba.size() == std::size_t(dump.Width) * dump.Height * 4;
}

// A Bitmap as a dump (alpha 255 for Bgr24), for handing our pixels to the reference script.
inline void WriteDump(const std::string& path, const Bitmap& picture) {
    std::vector<std::uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = std::uint8_t(picture.Width() >> (8 * i));
        bytes[4 + i] = std::uint8_t(picture.Height() >> (8 * i));
    }
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            bytes.push_back(p[2]);
            bytes.push_back(p[1]);
            bytes.push_back(p[0]);
            bytes.push_back(bpp == 4 ? p[3] : 255);
        }
    }
    WriteBytes(path, bytes);
}

// Compares a picture with expected RGBA pixels; reports the first differing pixel.
inline ::testing::AssertionResult SamePixels(const Bitmap& picture, const Dump& expected,
                                             int tolerance = 0, bool compareAlpha = true) {
    if (picture.Width() != expected.Width || picture.Height() != expected.Height)
        return ::testing::AssertionFailure()
               << "size " << picture.Width() << "x" << picture.Height() << ", expected "
               << expected.Width << "x" << expected.Height;
    const int bpp = picture.BytesPerPixel();
    const int channels = compareAlpha && bpp == 4 ? 4 : 3;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            const std::uint8_t* e =
                expected.Rgba.data() + (std::size_t(y) * expected.Width + x) * 4;
            const int ours[4] = {p[2], p[1], p[0], bpp == 4 ? p[3] : 255};
            for (int c = 0; c < channels; ++c) {
                if (std::abs(ours[c] - e[c]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is RGBA " << ours[0] << " "
                           << ours[1] << " " << ours[2] << " " << ours[3] << ", expected "
                           << int(e[0]) << " " << int(e[1]) << " " << int(e[2]) << " " << int(e[3]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct ReferenceCase {
    std::string File; // full path
    std::string Name; // file name
    bool Bgra = true; // the reader must give Bgra32 (else Bgr24)
    int Tolerance = 0;
    Dump Expected;
};

// Generates the reference files of one kind ("bmp", "png", "jpeg", "tga") into folder (ending
// with '/') and reads the manifest. Empty when the script failed.
inline std::vector<ReferenceCase> GenerateReferenceSet(const std::string& kind,
                                                       const std::string& folder) {
    std::vector<ReferenceCase> cases;
    if (!RunReferenceScript({"generate", kind, folder})) return cases;
    std::ifstream manifest(folder + "manifest.txt");
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        ReferenceCase c;
        std::string format, dump;
        if (!(fields >> c.Name >> format >> c.Tolerance >> dump)) continue;
        c.File = folder + c.Name;
        c.Bgra = format == "bgra";
        if (!ReadDump(folder + dump, c.Expected)) return {};
        cases.push_back(std::move(c));
    }
    return cases;
}

// The kinds of reference sets, for ReferenceSuite.
struct BmpKind {
    static constexpr const char* Name = "bmp";
};
struct PngKind {
    static constexpr const char* Name = "png";
};
struct JpegKind {
    static constexpr const char* Name = "jpeg";
};
struct TgaKind {
    static constexpr const char* Name = "tga";
};

// A test suite over the reference set of one kind, generated once into a temporary folder.
template <typename Kind> class ReferenceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempFolder>();
        cases_ = std::make_unique<std::vector<ReferenceCase>>(
            GenerateReferenceSet(Kind::Name, folder_->Path()));
    }
    static void TearDownTestSuite() {
        cases_.reset();
        folder_.reset();
    }
    static const ReferenceCase* Find(const std::string& name) {
        for (const ReferenceCase& c : *cases_)
            if (c.Name == name) return &c;
        return nullptr;
    }

    static inline std::unique_ptr<TempFolder> folder_;
    static inline std::unique_ptr<std::vector<ReferenceCase>> cases_;
};

// Decodes a file with the reference decoder ("pil" or "im").
inline bool ReferenceDecode(const std::string& engine, const std::string& file, Dump& out,
                            const std::string& scratch) {
    return RunReferenceScript({"decode", engine, file, scratch}) && ReadDump(scratch, out);
}

// A small picture with varied colours and alpha, built without any codec.
inline Bitmap PatternPicture(int width, int height, PixelFormat format) {
    Bitmap picture(width, height, format);
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += bpp) {
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = std::uint8_t((x * 37 + y * 91) & 0xFF);
            if (bpp == 4) p[3] = std::uint8_t((x * 13 + y * 7 + 3) & 0xFF);
        }
    }
    return picture;
}

} // namespace visagist::testing
