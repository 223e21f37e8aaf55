// JPEG reader: any bytes give a picture or a reason, as a main picture and as an alpha side
// file.
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    const PictureResult read = DecodeJpeg(data, size, std::uint64_t(1) << 22);
    if (read.Ok() == read.Picture.Empty()) std::abort();
    if (read.Ok() && read.Picture.Format() != PixelFormat::Bgra32) std::abort();
    // As a side file it meets a picture of another size.
    Bitmap target(7, 5, PixelFormat::Bgra32);
    (void)ApplyJpegAlpha(target, data, size, std::uint64_t(1) << 22);
    return 0;
}
