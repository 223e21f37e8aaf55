// The four portrait images cut out of the maker's composite by its frames, and the names of the
// files they are saved under.
#pragma once

#include "imaging/Bitmap.h"
#include "maker/Compose.h"
#include "maker/MakerFrames.h"

#include <array>
#include <optional>
#include <string>

namespace visagist::maker {

// Each at the visible size of its type.
struct PortraitImages {
    Bitmap halfBody;
    Bitmap mediumHead;
    Bitmap smallHead;
    Bitmap microHead;
};

// Where each image is taken from in the composite (picture coordinates):
//   half-body and medium head: the half-body frame;
//   small head: the small-head frame's width and left edge, the head frame's full height;
//   micro head: the whole head frame.
Rect HalfBodySource(const MakerFrames& frames);
Rect SmallHeadSource(const MakerFrames& frames);
Rect MicroHeadSource(const MakerFrames& frames);

// The four images of the composite of the three layers, each resampled from its source
// rectangle with colour and alpha apart (CropScale, Bgra32). Only the parts of the composite
// under the frames are composed; parts of a frame beyond the composite are transparent white.
PortraitImages GeneratePortraits(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                                 const MakerFrames& frames);
// Only the half-body image.
Bitmap GenerateHalfBody(const Bitmap& background, const Bitmap& foreground, MaskRows mask,
                        const MakerFrames& frames);

// ---- Saving ----

// The extension of the save dialog's filter 1 to 4 (BMP, PNG, JPEG, TGA), upper case:
// ".BMP", ".PNG", ".JPG", ".TGA". Empty for any other index.
std::string ExtensionForFilter(int filterIndex);

// The list row the picture's entry is shown in: number and owner name as the list shows them.
struct EntryLabel {
    int entry = 0;
    std::string ownerName;
};

// The file name the save dialog proposes. A picture from the game: "number_name" of the selected
// list row; with no row selected, the number of the entry the picture was taken from
// (fromGameEntry). Any other picture: the source file's name without folder and extension.
std::string ProposedSaveName(bool fromGame, const std::optional<EntryLabel>& selectedRow,
                             int fromGameEntry, const std::string& sourceName);

// The four files of "save all types", in the order they are written: base + "_3", "_4", "_2",
// "_1" + extension, where base is the chosen path without its extension. The digit is the
// image's portrait type.
std::array<std::string, 4> AllTypesFileNames(const std::string& chosenPath,
                                             const std::string& extension);
// The half-body file: the chosen path with its extension replaced.
std::string HalfBodyFileName(const std::string& chosenPath, const std::string& extension);

// Where the save dialog starts: the Outputdir setting when that folder exists, else the
// program's own faces folder (matched without regard to case) when it exists, else the
// program's folder. programDir ends with a separator.
std::string SaveDialogFolder(const std::string& outputDirSetting, const std::string& programDir);

} // namespace visagist::maker
