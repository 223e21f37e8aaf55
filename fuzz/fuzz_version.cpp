// The version-record reader over arbitrary bytes: it must answer true or false, never crash or
// read outside the input.
#include "game/VersionInfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    visagist::VersionInfo info;
    if (visagist::ReadVersionInfoFromBytes(data, size, info) && info.FixedInfo[0] != 0xFEEF04BD)
        std::abort();
    return 0;
}
