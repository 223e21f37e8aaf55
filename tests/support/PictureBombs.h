// Picture files of a few hundred bytes that state a picture far larger than their data: a
// reader must refuse them before allocating the stated size. Written byte by byte from the
// formats' layouts, independent of the codecs under test.
#pragma once

#include "support/ByteBuffer.h"

#include <string>

namespace visagist::fixtures {

namespace bombs {

inline void PutU32BigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

inline void PutU16BigEndian(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

inline void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
    PutU32BigEndian(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BigEndian(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

} // namespace bombs

// A run-length (RLE8) BMP stating width × height whose only code ends the picture.
inline Bytes RleBmpBomb(std::uint32_t width, std::uint32_t height) {
    Bytes out = {'B', 'M'};
    PutU32(out, 14 + 40 + 4 + 2); // file size
    PutU32(out, 0);
    PutU32(out, 14 + 40 + 4); // pixel offset
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1); // planes
    PutU16(out, 8); // bits
    PutU32(out, 1); // RLE8
    PutU32(out, 2); // data size
    PutZeros(out, 8);
    PutU32(out, 1); // colours used
    PutU32(out, 0);
    out.insert(out.end(), {10, 20, 30, 0}); // the palette
    out.insert(out.end(), {0, 1});          // end of picture
    return out;
}

// An RGBA PNG stating width × height, padded with a text chunk of padding bytes, with an IDAT
// holding a complete but empty zlib stream.
inline Bytes PaddedPngBomb(std::uint32_t width, std::uint32_t height, std::size_t padding,
                           std::uint8_t colorType = 6) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    bombs::PutU32BigEndian(header, width);
    bombs::PutU32BigEndian(header, height);
    header.insert(header.end(), {8, colorType, 0, 0, 0});
    bombs::PutPngChunk(out, "IHDR", header);
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(text.size() + padding, 'x');
    bombs::PutPngChunk(out, "tEXt", text);
    bombs::PutPngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    bombs::PutPngChunk(out, "IEND", {});
    return out;
}

// A JPEG stating width × height: start, one quantization table, the frame (baseline SOF0 or
// progressive SOF2, three components 4:4:4), one Huffman table, a scan header and a few bytes
// of scan data, no end marker.
inline Bytes JpegBomb(std::uint16_t width, std::uint16_t height, bool progressive) {
    Bytes out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, std::uint8_t(progressive ? 0xC2 : 0xC0), 0x00, 0x11, 8});
    bombs::PutU16BigEndian(out, height);
    bombs::PutU16BigEndian(out, width);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    // DC table 0: one code of length 1 for category 0.
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 1});
    out.insert(out.end(), 15, 0);
    out.push_back(0);
    // Scan of the three DC coefficients (progressive: first DC scan).
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0x3F, 0});
    if (progressive) out[out.size() - 2] = 0; // Ss 0, Se 0: DC only
    out.insert(out.end(), 16, 0x00);
    return out;
}

// A 1 × 1 PNG whose text chunk states 2 GiB of data and holds a few bytes: a reader must not
// allocate what an ancillary chunk claims.
inline Bytes PngChunkBomb() {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    bombs::PutU32BigEndian(header, 1);
    bombs::PutU32BigEndian(header, 1);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    bombs::PutPngChunk(out, "IHDR", header);
    bombs::PutU32BigEndian(out, 0x7FFFFFFF);
    out.insert(out.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm', 0});
    return out;
}

// A progressive grey JPEG of edge × edge pixels: a first DC scan, then `refinements` DC
// refinement scans of one byte each, then the end. Each scan is a pass over every block.
inline Bytes ManyScanJpeg(std::uint16_t edge, int refinements) {
    Bytes out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC2, 0x00, 0x0B, 8});
    bombs::PutU16BigEndian(out, edge);
    bombs::PutU16BigEndian(out, edge);
    out.insert(out.end(), {1, 1, 0x11, 0});
    // DC table 0: one code of length 1 for category 0.
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 1});
    out.insert(out.end(), 15, 0);
    out.push_back(0);
    // First DC scan (Ss 0, Se 0, Ah 0, Al 1): every block's difference is category 0.
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0x01});
    out.insert(out.end(), std::size_t(edge / 8) * (edge / 8) / 8 + 1, 0x00);
    for (int i = 0; i < refinements; ++i) {
        // DC refinement (Ah 1, Al 0): one bit a block, read as it comes.
        out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0x10});
        out.push_back(0x00);
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A run-length TGA (type 10, 32 bits) stating width × height with a single run packet.
inline Bytes RleTgaBomb(std::uint16_t width, std::uint16_t height) {
    Bytes out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU16(out, width);
    PutU16(out, height);
    out.insert(out.end(), {32, 0});
    out.insert(out.end(), {0xFF, 1, 2, 3, 4});
    return out;
}

} // namespace visagist::fixtures
