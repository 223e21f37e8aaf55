// BMP reader: any bytes give a picture or a reason; a picture read survives a write and a
// second read unchanged.
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const PictureResult read = DecodeBmp(data, size, std::uint64_t(1) << 18);
    if (read.Ok() == read.Picture.Empty()) std::abort(); // a picture exactly when no reason
    if (!read.Ok()) return 0;
    std::vector<std::uint8_t> written;
    if (!EncodeBmp(read.Picture, written)) std::abort();
    if (!(DecodeBmp(written.data(), written.size()).Picture == read.Picture)) std::abort();
    return 0;
}
