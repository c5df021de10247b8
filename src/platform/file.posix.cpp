// Files on POSIX systems (Linux).
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace marvek::platform {

std::FILE* openSharedFile(const char* path, FileMode mode) {
    return std::fopen(path, mode == FileMode::Read ? "rbe" : "wbe");
}

std::int64_t fileLength(std::FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// unlink, not remove(): an empty directory named like a mailbox file stays.
bool removeFile(const char* path) { return unlink(path) == 0; }

char directorySeparator() { return '/'; }

bool changeDirectory(const char* path) { return chdir(path) == 0; }

bool fullPath(const char* path, char* buffer, std::size_t size) {
    // The directory part must exist for realpath; the name behind it need
    // not. A directory part of PATH_MAX bytes or more is not resolved.
    const char* slash = std::strrchr(path, '/');
    char directory[PATH_MAX] = ".";
    const char* name = path;
    if (slash != nullptr) {
        std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        if (length >= sizeof directory) return false;
        std::memcpy(directory, path, length);
        directory[length] = '\0';
        name = slash + 1;
    }
    char resolved[PATH_MAX];
    if (realpath(directory, resolved) == nullptr) return false;
    if (std::strcmp(name, ".") == 0) name = "";
    const char* separator = name[0] == '\0' || std::strcmp(resolved, "/") == 0 ? "" : "/";
    return std::snprintf(buffer, size, "%s%s%s", resolved, separator, name) < static_cast<int>(size);
}

bool isAbsolutePath(const char* path) { return path[0] == '/'; }

bool pathExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

bool makeDirectories(const char* path) {
    char partial[PATH_MAX];
    std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof partial) return false;
    std::memcpy(partial, path, length + 1);
    // Each directory on the way, then the whole path.
    for (std::size_t at = 1; at <= length; ++at) {
        if (partial[at] != '/' && partial[at] != '\0') continue;
        char kept = partial[at];
        partial[at] = '\0';
        if (mkdir(partial, 0777) != 0 && errno != EEXIST) return false;
        partial[at] = kept;
    }
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool replaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

}  // namespace marvek::platform
