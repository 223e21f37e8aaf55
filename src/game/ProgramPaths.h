// Where the program keeps its own files, where the user's documents are, and where the game is.
#pragma once

#include "common/FileIo.h"
#include "common/Settings.h"

#include <functional>
#include <string>

namespace visagist {

// The program's own folder, ending with '/': the override when given (--home), else
// VISAGIST_HOME, else the executable's folder when writable, else $XDG_DATA_HOME/visagist/.
// The folder is created when missing.
std::string ResolveProgramDir(const std::string& homeOverride = "");
std::string ExecutableDir(); // the running executable's folder, ending with '/'

// A file the program ships (the help text visagist.Txt, translations/visagist_en.qm): in the
// program's folder, else beside the executable, else where cmake --install puts it
// (share/visagist/ beside the executable's bin/). When none exists, the path in the program's
// folder. name may hold a subfolder.
std::string FindShippedFile(const std::string& programDir, const std::string& executableDir,
                            const std::string& name);

// VISAGIST_DOCUMENTS when set (ending with '/'), else "".
std::string DocumentsOverride();

// The user's documents folder ending with '/', or "" when none exists: the override, else the
// Wine prefix's Documents (or My Documents) when gameDir lies inside a prefix (a path component
// drive_c), else the XDG documents folder.
std::string GetDocumentsFolder(const std::string& gameDir, const std::string& override = "");

// Writes the data.bin template built into the program (no names, every built-in flag set) to
// path in one step; a failure (with its reason) leaves an existing file as it was.
[[nodiscard]] IoResult WriteDataBinTemplate(const std::string& path);

// Asks the user for a folder (title, initial folder); returns "" when cancelled.
using GameFolderPicker =
    std::function<std::string(const std::string& title, const std::string& initialFolder)>;

struct GameFolderChoice {
    std::string Folder;    // ending with '/'; "" when the user cancels or no picker is given
    SettingsResult Stored; // storing a picked folder as GamePath; a failure leaves Folder ""
};

// The game folder: the program's folder when it holds resfiles_01.bin, else the setting
// GamePath when it holds the file, else the picker's choice, stored as GamePath.
GameFolderChoice LocateGameFolder(const std::string& programDir, const std::string& iniPath,
                                  const GameFolderPicker& picker);

// True when the folder holds resfiles_01.bin (any letter case), a regular file.
bool HoldsContainer(const std::string& folder);

} // namespace visagist
