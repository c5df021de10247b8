// Files on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/file.h"
#include "platform/handle.win32.h"
#include "platform/wide.win32.h"

namespace marvek::platform {

std::FILE* openSharedFile(const char* path, FileMode mode) {
    const bool reading = mode == FileMode::Read;
    wchar_t widePath[WIDE_PATH_SIZE];
    if (!toWide(path, widePath, WIDE_PATH_SIZE)) return nullptr;
    // No security attributes: the handle is not inheritable, so the engine,
    // started while the transcript is open, never holds the file. Without
    // FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    HANDLE handle = CreateFileW(widePath, reading ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_BINARY | (reading ? _O_RDONLY : 0));
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, reading ? "rb" : "wb");
    if (file == nullptr) _close(descriptor);  // closes the handle too
    return file;
}

std::int64_t fileLength(std::FILE* file) {
    LARGE_INTEGER size;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return -1;
    return static_cast<std::int64_t>(size.QuadPart);
}

bool removeFile(const char* path) {
    wchar_t widePath[WIDE_PATH_SIZE];
    return toWide(path, widePath, WIDE_PATH_SIZE) && DeleteFileW(widePath) != 0;
}

char directorySeparator() { return '\\'; }

bool changeDirectory(const char* path) {
    wchar_t widePath[WIDE_PATH_SIZE];
    return toWide(path, widePath, WIDE_PATH_SIZE) && SetCurrentDirectoryW(widePath) != 0;
}

bool fullPath(const char* path, char* buffer, std::size_t size) {
    wchar_t widePath[WIDE_PATH_SIZE];
    wchar_t full[WIDE_PATH_SIZE];
    if (!toWide(path, widePath, WIDE_PATH_SIZE)) return false;
    DWORD length = GetFullPathNameW(widePath, static_cast<DWORD>(WIDE_PATH_SIZE), full, nullptr);
    return length > 0 && length < WIDE_PATH_SIZE && fromWide(full, buffer, size);
}

bool isAbsolutePath(const char* path) {
    bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    return drive || path[0] == '\\' || path[0] == '/';
}

bool pathExists(const char* path) {
    wchar_t widePath[WIDE_PATH_SIZE];
    return toWide(path, widePath, WIDE_PATH_SIZE) && GetFileAttributesW(widePath) != INVALID_FILE_ATTRIBUTES;
}

bool makeDirectories(const char* path) {
    wchar_t partial[WIDE_PATH_SIZE];
    if (path[0] == '\0' || !toWide(path, partial, WIDE_PATH_SIZE)) return false;
    const std::size_t length = std::wcslen(partial);
    // Each directory on the way, then the whole path; a drive ("C:") or a
    // share's first parts cannot be made and need not be.
    for (std::size_t at = 1; at <= length; ++at) {
        if (partial[at] != L'/' && partial[at] != L'\\' && partial[at] != L'\0') continue;
        wchar_t kept = partial[at];
        partial[at] = L'\0';
        if (!CreateDirectoryW(partial, nullptr)) {
            DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_NAME) {
                return false;
            }
        }
        partial[at] = kept;
    }
    DWORD attributes = GetFileAttributesW(partial);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A virus scanner or an indexer may hold a file just written for a moment:
// a refusal for sharing is tried again a few times before it counts.
bool replaceFile(const char* from, const char* to) {
    wchar_t wideFrom[WIDE_PATH_SIZE];
    wchar_t wideTo[WIDE_PATH_SIZE];
    if (!toWide(from, wideFrom, WIDE_PATH_SIZE) || !toWide(to, wideTo, WIDE_PATH_SIZE)) return false;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        DWORD error = GetLastError();
        if (attempt == 4 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
        Sleep(10);
    }
}

}  // namespace marvek::platform
