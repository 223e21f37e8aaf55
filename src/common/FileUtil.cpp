#include "common/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace visagist {

std::string ToNativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

static bool PathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of the folder whose name equals the wanted one without regard to ASCII letter case.
static std::string FindEntryIgnoringCase(const std::string& folder, const std::string& wanted) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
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

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes) {
    const int fd = ::open(ResolveCaseInsensitive(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (done != bytes.size()) return std::nullopt; // a failed or short read gives no content
    return bytes;
}

std::string ReplaceFileAtomically(const std::string& path, const void* data, std::size_t size) {
    const std::string folder = FolderOf(path);
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    auto failWith = [&](const char* what) {
        const std::string reason = std::string(what) + " " + pattern + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        return reason;
    };
    // Keep the old file's permissions when there is one; mkstemp gives 0600.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failWith("cannot write");
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) return failWith("cannot flush");
    if (::close(fd) != 0) {
        const std::string reason = "cannot close " + pattern + ": " + std::strerror(errno);
        ::unlink(pattern.c_str());
        return reason;
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const std::string reason = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(pattern.c_str());
        return reason;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

} // namespace visagist
