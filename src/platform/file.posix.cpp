// Files on POSIX systems (Linux).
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

}  // namespace marvek::platform
