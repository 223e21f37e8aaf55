// make PICTURE OUTDIR: the maker's four portrait images of a photo, cut where its face search
// places the frames, saved under the maker's names for all four types (NAME_3, _4, _2, _1);
// with --entry, NAME begins with the entry number as the bulk import reads it.
#include "cli/Cli.h"
#include "cli/ErrorText.h"
#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "imaging/ImageFiles.h"
#include "maker/PortraitMaker.h"

namespace visagist::cli {
namespace {

int RunMake(const CliContext& context, const std::vector<std::string>& args) {
    int kind = 1; // PNG: keeps the alpha channel in one file
    long long face = 1;
    long long entry = -1;
    const std::vector<CommandOption> options = {
        KindOption(kind),
        {"--face", true,
         [&face](const std::string& text) { return ParseNumber(text, face) && face >= 1; },
         "--face takes a face number from 1 (the largest)"},
        {"--entry", true,
         [&entry](const std::string& text) { return ParseNumber(text, entry) && entry <= 9999; },
         "--entry takes an entry number from 0 to 9999"},
    };
    std::vector<std::string> positional;
    if (const int status = ParseOptions("make", args, options, positional)) return status;
    if (positional.size() != 2) return UsageError("make", "expects PICTURE and OUTDIR");
    const std::string& path = positional[0];
    std::string outDir = positional[1];
    const PictureOptions pictureOptions = ToolPictureOptions(context);
    PictureResult read = LoadImageFile(path, ReadFormat::Bgra32, pictureOptions);
    if (!read.Ok())
        return Fail("make: " + path + " " + PictureFailureText(read, pictureOptions.MaxPixels));

    maker::PortraitMaker maker(ReadSetting(context.IniPath, settings::HeadFrameSide));
    maker.SetPixelBudget(pictureOptions.MaxPixels);
    maker.OpenPicture(std::move(read.Picture), path, {0, 0});
    const maker::FaceOutcome outcome = maker.PlaceOnFace(int(face - 1));
    if (outcome.failure != maker::FaceFailure::None)
        return Fail("make: " + FaceFailureText(outcome.failure));
    if (outcome.found == 0) return Fail("make: " + path + ": no face found; nothing written");
    if (outcome.placed < 0)
        return Fail("make: " + path + ": no face " + std::to_string(face) + ", only " +
                    std::to_string(outcome.found) + " found; nothing written");

    // Made once there is something to write into it, as the export makes its folder.
    if (const std::string failure = MakeOutputFolder(outDir); !failure.empty())
        return Fail("make: " + failure);
    if (outDir.back() != '/') outDir += '/';
    const std::string extension = maker::ExtensionForFilter(kind + 1);
    // With an entry: "0012_name", the names the bulk import reads.
    std::string name = maker::ProposedSaveName(false, std::nullopt, -1, path);
    if (entry >= 0) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d_", int(entry));
        name = number + name;
    }
    const std::string chosen = outDir + name + extension;
    const maker::SaveResult saved = maker.SaveAllTypes(
        chosen, extension, [] { return true; }, pictureOptions);
    for (const std::string& failed : saved.failedFiles)
        std::fprintf(stderr, "visagist-cli: make: cannot write %s\n", failed.c_str());
    if (!saved.failedFiles.empty()) return ExitFailed;
    std::printf("%s: %d faces, placed on face %d\n", path.c_str(), outcome.found,
                outcome.placed + 1);
    for (const std::string& name : maker::AllTypesFileNames(chosen, extension))
        std::printf("%s\n", name.c_str());
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

} // namespace

VISAGIST_CLI_COMMAND(Make, "make", "PICTURE OUTDIR [--kind png] [--face N] [--entry N]",
                     "write the four portrait images of a photo, framed on its largest face "
                     "(or face N)",
                     RunMake);

} // namespace visagist::cli
