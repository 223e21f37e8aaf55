// TGA reader: any bytes give a picture or a reason; a picture read survives a write and a
// second read unchanged.
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const PictureResult read = DecodeTga(data, size, std::uint64_t(1) << 22);
    if (!read.Ok()) {
        if (!read.Picture.Empty()) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> written;
    if (!EncodeTga(read.Picture, written)) std::abort();
    const PictureResult again = DecodeTga(written.data(), written.size());
    if (!again.Ok() || !(again.Picture == read.Picture)) std::abort();
    return 0;
}
