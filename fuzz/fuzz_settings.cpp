// Settings reader over any file contents: reading never fails or throws, and writing one value
// reads back as written while another key keeps the value it had.
#include "common/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace visagist;
    char folder[] = "/tmp/visagist-fuzz-settings-XXXXXX";
    if (!::mkdtemp(folder)) return 0;
    const std::string path = std::string(folder) + "/visagist.Ini";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::string gamePath = IniReadString(path, "Option", "GamePath", "-");
    (void)IniReadInteger(path, "Option", "MaxPixels", 7);
    (void)IniReadBool(path, "option", "tgaview", false);
    const SettingsResult written = WriteSettingText(path, "Option", "FuzzKey", "value 1");
    if (written.Ok()) {
        if (IniReadString(path, "Option", "FuzzKey", "") != "value 1") std::abort();
        if (IniReadString(path, "Option", "GamePath", "-") != gamePath) std::abort();
    }
    std::remove(path.c_str());
    ::rmdir(folder);
    return 0;
}
