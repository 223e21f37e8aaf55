/*
 * Works out which folders the program uses by trying candidates in a fixed order and taking the
 * first that fits. Environment variables, the Wine prefix around the game and the XDG settings
 * feed the search for the documents folder; the program's folder comes from an override, the
 * environment or the executable's place. The program folder has to be resolved before the game
 * folder, whose search starts there and then turns to the settings file and the picker. Folders
 * are passed on with a trailing '/', and an empty string means that none was found.
 */
#include "game/ProgramPaths.h"

#include "common/FileHandle.h"
#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "common/Settings.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// Declared outside the namespace to match the global definition; the array has no known bound
// here, so its size comes as a second symbol.
extern const unsigned char DataBinTemplate[];
extern const std::size_t DataBinTemplate_size;

namespace visagist {

namespace {

// An empty folder stays empty instead of becoming "/", the root, so callers can still test the
// result for "not given".
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A variable that is unset and one set to nothing give the same result, and both let the caller go
// on to its next choice.
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDir() {
    std::string home = EnvironmentValue("HOME");
    return home.empty() ? std::string("/") : WithSeparator(home);
}

bool MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The check decides, not the result of the creation, which is also false when the folder
    // already exists.
    return std::filesystem::is_directory(folder, error);
}

// The text of a regular file of at most 1 MiB at exactly that path; "" for anything else.
std::string SmallFileText(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const std::int64_t size = file.Size();
    if (size <= 0 || size > (1 << 20)) return {};
    std::string text(std::size_t(size), '\0');
    // Cuts the text to the bytes really read, should the file have become shorter since its size
    // was taken.
    text.resize(file.ReadUpTo(0, text.data(), text.size()));
    return text;
}

// The XDG documents folder: XDG_DOCUMENTS_DIR, else user-dirs.dirs, else ~/Documents.
std::string XdgDocumentsDir() {
    std::string folder = EnvironmentValue("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        std::string config = EnvironmentValue("XDG_CONFIG_HOME");
        config = config.empty() ? HomeDir() + ".config/" : WithSeparator(config);
        const std::string text = SmallFileText(config + "user-dirs.dirs");
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::string key = "XDG_DOCUMENTS_DIR=";
            // The key must start the line, so commented lines are passed over. The loop runs on
            // after a match, and a later matching line replaces an earlier one.
            if (line.rfind(key, 0) != 0) continue;
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // HomeDir ends with '/', so the six characters of "$HOME/" are dropped whole: with
            // HOME=/home/u, "$HOME/Docs" becomes "/home/u/Docs".
            if (value.rfind("$HOME/", 0) == 0) value = HomeDir() + value.substr(6);
            folder = value;
        }
    }
    if (folder.empty()) folder = HomeDir() + "Documents";
    return folder;
}

// drive_c/users/<user>/Documents (or My Documents) of the Wine prefix holding gameDir.
std::string WineDocumentsDir(const std::string& gameDir) {
    // The added '/' closes the last component too, so a game folder that is itself drive_c is
    // recognised.
    const std::string path = WithSeparator(ToNativeSeparators(gameDir));
    std::size_t pos = 0;
    std::string driveC;
    while (pos < path.size()) {
        const std::size_t next = path.find('/', pos);
        if (next == std::string::npos) break;
        // Compares whole components only. In "/p/drive_c/Game/" the one from 3 to 10 matches and
        // driveC becomes "/p/drive_c/".
        if (next - pos == 7 && ::strncasecmp(path.c_str() + pos, "drive_c", 7) == 0) {
            driveC = path.substr(0, next + 1);
            break;
        }
        pos = next + 1;
    }
    if (driveC.empty()) return {};
    std::vector<std::string> users;
    // The current user goes first so that their documents are preferred to those of other users in
    // the prefix.
    if (const std::string user = EnvironmentValue("USER"); !user.empty()) users.push_back(user);
    std::error_code error;
    // With the error argument a missing users folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(driveC + "users", error))
        if (entry.is_directory(error)) users.push_back(entry.path().filename().string());
    for (const std::string& user : users) {
        for (const char* documents : {"Documents", "My Documents"}) {
            const std::string candidate = driveC + "users/" + user + "/" + documents;
            if (DirectoryExists(candidate)) return WithSeparator(ResolveCaseInsensitive(candidate));
        }
    }
    return {};
}

} // namespace

std::string ExecutableDir() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return WithSeparator(exe.parent_path().string());
}

std::string FindShippedFile(const std::string& programDir, const std::string& executableDir,
                            const std::string& name) {
    const std::string exeDir = WithSeparator(executableDir);
    for (const std::string& candidate :
         {WithSeparator(programDir) + name, exeDir + name, exeDir + "../share/visagist/" + name}) {
        // Normalising removes the detour: "/usr/bin/../share/visagist/x" becomes
        // "/usr/share/visagist/x".
        if (FileExists(candidate)) return std::filesystem::path(candidate).lexically_normal();
    }
    // Nothing was found, so this path names no existing file and the caller's open has to cope
    // with that.
    return WithSeparator(programDir) + name;
}

std::string ResolveProgramDir(const std::string& homeOverride) {
    std::string folder = homeOverride;
    if (folder.empty()) folder = EnvironmentValue("VISAGIST_HOME");
    if (folder.empty()) {
        const std::string exeDir = ExecutableDir();
        // A folder the user cannot write to, as in a system-wide installation, is passed over for
        // the user's own data folder.
        if (::access(exeDir.c_str(), W_OK) == 0) {
            folder = exeDir;
        } else {
            const std::string data = EnvironmentValue("XDG_DATA_HOME");
            folder =
                (data.empty() ? HomeDir() + ".local/share/" : WithSeparator(data)) + "visagist";
        }
    }
    folder = WithSeparator(folder);
    MakeFolder(folder);
    return folder;
}

std::string DocumentsOverride() {
    return WithSeparator(EnvironmentValue("VISAGIST_DOCUMENTS"));
}

std::string GetDocumentsFolder(const std::string& gameDir, const std::string& override) {
    // Fallbacks are tried only while no folder is named. An override that names a missing folder
    // therefore gives "" at the end, not the Wine or XDG folder.
    std::string folder = override.empty() ? DocumentsOverride() : WithSeparator(override);
    if (folder.empty()) folder = WineDocumentsDir(gameDir);
    if (folder.empty()) folder = WithSeparator(XdgDocumentsDir());
    // Found in any letter case once, then looked at once.
    const std::string found = ResolveCaseInsensitive(folder);
    struct stat st;
    return !found.empty() && ::stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
               ? WithSeparator(found)
               : std::string();
}

IoResult WriteDataBinTemplate(const std::string& path) {
    return WriteFileAtomically(path, DataBinTemplate, DataBinTemplate_size);
}

bool HoldsContainer(const std::string& folder) {
    // Without the empty test the bare file name would be looked up in the current directory.
    return !folder.empty() && FileExists(WithSeparator(folder) + "resfiles_01.bin");
}

GameFolderChoice LocateGameFolder(const std::string& programDir, const std::string& iniPath,
                                  const GameFolderPicker& picker) {
    GameFolderChoice choice;
    // A program placed in the game folder always uses that folder.
    if (HoldsContainer(programDir)) {
        choice.Folder = WithSeparator(programDir);
        return choice;
    }
    std::string stored =
        WithSeparator(ToNativeSeparators(ReadSetting(iniPath, settings::GameFolder)));
    // A setting that comes out as the bare root counts as no stored folder.
    if (stored == "/") stored.clear();
    if (HoldsContainer(stored)) {
        choice.Folder = stored;
        return choice;
    }
    // Without a picker the choice stays empty, and the caller must handle having no game folder.
    if (!picker) return choice;
    std::string chosen = picker("请选择游戏所在目录:", "");
    if (chosen.empty()) return choice;
    chosen = WithSeparator(chosen);
    choice.Stored = WriteSetting(iniPath, settings::GameFolder, chosen);
    // The chosen folder counts only once it is saved; after a failed write Folder stays empty and
    // Stored tells why.
    if (choice.Stored.Ok()) choice.Folder = chosen;
    return choice;
}

} // namespace visagist
