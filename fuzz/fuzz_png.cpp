// PNG reader: any bytes give a picture or a reason; a picture read survives a write and a
// second read unchanged.
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const PictureResult read = DecodePng(data, size, std::uint64_t(1) << 20);
    if (read.Ok() == read.Picture.Empty()) std::abort();
    if (!read.Ok()) return 0;
    if (read.Picture.Format() != PixelFormat::Bgra32) std::abort();
    std::vector<std::uint8_t> written;
    if (!EncodePng(read.Picture, written)) std::abort();
    if (!(DecodePng(written.data(), written.size()).Picture == read.Picture)) std::abort();
    return 0;
}
