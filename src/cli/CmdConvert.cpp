// convert IN OUT: reads any picture file the program reads as a 32-bit picture and writes it in
// the kind OUT's extension names (.BMP, .PNG, .JPG with its alpha side file, .TGA).
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileIo.h"
#include "common/TemporaryFiles.h"
#include "imaging/ImageFiles.h"

namespace visagist::cli {
namespace {

// True when the path ends in one of the four writable kinds' extensions, in any letter case.
bool HasPictureExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const char* known : ImageKindExtensions)
        if (extension == known) return true;
    return false;
}

int RunConvert(const CliContext& context, const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("convert", "expects IN and OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];
    if (!HasPictureExtension(out))
        return Fail("convert: " + out + ": the name must end in .bmp, .png, .jpg or .tga");
    const PictureOptions options = ToolPictureOptions(context);
    const PictureResult read = LoadImageFile(in, ReadFormat::Bgra32, options);
    if (!read.Ok())
        return Fail("convert: " + in + " " + PictureFailureText(read, options.MaxPixels));
    // What a killed convert into the same name left behind goes first.
    const std::string outName = FileNameOf(out),
                      sideName = FileNameOf(AlphaSideFilePath(out, options));
    ClearAbandonedTemporaries(FolderOf(out), [&](const std::string& target) {
        return target == outName || target == sideName;
    });
    if (!SaveImageFile(out, read.Picture, options)) return Fail("convert: cannot write " + out);
    return ExitOk;
}

} // namespace
VISAGIST_CLI_COMMAND(Convert, "convert", "IN OUT", "convert a picture file to another kind",
                     RunConvert);
} // namespace visagist::cli
