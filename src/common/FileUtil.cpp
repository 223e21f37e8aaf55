/*
 * Turns stored Windows-style paths into names that exist on a case-sensitive disk and answers
 * questions about the files there. ResolveCaseInsensitive does the work: it tries the path as
 * given and, if that is missing, walks it one component at a time, searching the folder reached so
 * far for a matching entry. The existence and size queries pass their path through it before
 * calling stat.
 */
#include "common/FileUtil.h"

#include <algorithm>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace visagist {

std::string ToNativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

static bool PathExists(const std::string& path) {
    struct stat st;
    // lstat makes a link with a missing target count as present, so its name is kept as given.
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of the folder whose name equals the wanted one without regard to ASCII letter case.
static std::string FindEntryIgnoringCase(const std::string& folder, const std::string& wanted) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        // When several entries differ only in case, the first that readdir returns wins, and that
        // order is not defined.
        if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string ResolveCaseInsensitive(const std::string& rawPath) {
    const std::string path = ToNativeSeparators(rawPath);
    if (path.empty() || PathExists(path)) return path;

    std::string resolved = path[0] == '/' ? "/" : "";
    std::size_t pos = path[0] == '/' ? 1 : 0;
    bool matching = true;
    // With "/Data/A.png" asked for and "/data/a.png" on disk, "/Data" is missing, so resolved
    // becomes "/data/" and the next search runs in that folder. After the first component without
    // a match the rest is copied without further searches.
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string component = path.substr(pos, next - pos);
        if (!component.empty()) {
            if (matching && component != "." && component != "..") {
                const std::string candidate = resolved + component;
                if (!PathExists(candidate)) {
                    const std::string match = FindEntryIgnoringCase(resolved, component);
                    if (match.empty())
                        matching = false;
                    else
                        component = match;
                }
            }
            resolved += component;
            if (next < path.size()) resolved += '/';
        } else if (next < path.size() && !resolved.empty() && resolved.back() != '/') {
            resolved += '/';
        }
        pos = next + 1;
    }
    return resolved;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(ResolveCaseInsensitive(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(ResolveCaseInsensitive(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> FileSize(const std::string& path) {
    struct stat st;
    if (::stat(ResolveCaseInsensitive(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::int64_t(st.st_size);
}

} // namespace visagist
