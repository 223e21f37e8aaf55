// Truevision TGA pictures: true colour of 24 or 32 bits, uncompressed or run-length encoded,
// either vertical origin. Written uncompressed with the bottom row first.
#pragma once

#include "imaging/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace visagist {

// Raised on every file or picture the codec refuses; the text says why.
class ETGAException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The refusal texts. A file that ends before its pixels or states a picture beyond the size
// limit gets one of the last two.
inline constexpr const char* TgaColorMappedMessage = "ColorMapped TGA unsupported";
inline constexpr const char* TgaImageTypeMessage = "Unsupported TGA ImageType";
inline constexpr const char* TgaBitmapFormatMessage = "Unsupported Bitmap format";
inline constexpr const char* TgaTruncatedMessage = "Truncated TGA data";
inline constexpr const char* TgaTooLargeMessage = "TGA picture too large";

// The name under which a picture-format registry (the window program's) lists this codec.
inline constexpr const char* TgaFormatExtension = "tga";
inline constexpr const char* TgaFormatDescription = "Targa";

class TTGAImage : public Bitmap {
public:
    TTGAImage() = default;
    explicit TTGAImage(const Bitmap& picture) : Bitmap(picture) {}

    // Replaces the picture by the TGA picture in the bytes. maxPixels lets a caller refuse
    // pictures larger than it is prepared to hold (never more than MaxEdge × MaxEdge).
    void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                        std::uint64_t maxPixels = std::uint64_t(MaxEdge) * MaxEdge);
    // Reads from the stream's current position to its end.
    void LoadFromStream(std::istream& stream);
    void LoadFromFile(const std::string& path);

    // An uncompressed TGA, bottom row first, descriptor 0.
    void SaveToMemory(std::vector<std::uint8_t>& out) const;
    void SaveToStream(std::ostream& stream) const;
    void SaveToFile(const std::string& path) const;
};

} // namespace visagist
