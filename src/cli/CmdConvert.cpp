// convert IN OUT: placeholder until the picture files exist.
#include "cli/Cli.h"

namespace visagist::cli {
namespace {
int RunConvert(const CliContext&, const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("convert", "expects IN and OUT");
    return Fail("convert: not available yet");
}
} // namespace
VISAGIST_CLI_COMMAND(Convert, "convert", "IN OUT", "convert a picture file to another kind",
                     RunConvert);
} // namespace visagist::cli
