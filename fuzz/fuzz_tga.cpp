// TGA reader: any bytes either give a picture or ETGAException; a picture read survives a
// write and a second read unchanged.
#include "imaging/Tga.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    TTGAImage image;
    try {
        image.LoadFromMemory(data, size, std::uint64_t(1) << 22);
    } catch (const ETGAException&) {
        return 0;
    }
    std::vector<std::uint8_t> written;
    image.SaveToMemory(written);
    TTGAImage again;
    again.LoadFromMemory(written.data(), written.size());
    if (!(static_cast<const Bitmap&>(again) == image)) std::abort();
    return 0;
}
