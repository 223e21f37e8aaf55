// BMP reader: any bytes give a picture or none; a picture read survives a write and a second
// read unchanged.
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const Bitmap picture = DecodeBmp(data, size, std::uint64_t(1) << 18);
    if (picture.Empty()) return 0;
    std::vector<std::uint8_t> written;
    if (!EncodeBmp(picture, written)) std::abort();
    if (!(DecodeBmp(written.data(), written.size()) == picture)) std::abort();
    return 0;
}
