// The settings that say how picture files are read and written, as the options the picture
// readers and writers take.
#pragma once

#include "imaging/ImageFiles.h"

#include <string>

namespace visagist {

// Whether reading a TGA may write its preview JPEG beside it: as the setting says, or never
// (reading a mask, or a tool that never writes beside its input).
enum class TgaPreviewWriting { AsSet, Never };

// JpgAlphaExtName names a JPEG's alpha side file and MaxPixels is the pixel budget of every
// read. TGAView = 1 makes reading a TGA 512 rows high write its preview JPEG, where preview
// allows it. An empty iniPath gives every setting its default.
PictureOptions ReadPictureOptions(const std::string& iniPath, TgaPreviewWriting preview);

} // namespace visagist
