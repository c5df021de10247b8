// Files on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "platform/file.h"
#include "platform/handle.win32.h"

namespace marvek::platform {

std::FILE* openSharedFile(const char* path, FileMode mode) {
    const bool reading = mode == FileMode::Read;
    // No security attributes: the handle is not inheritable, so the engine,
    // started while the transcript is open, never holds the file. Without
    // FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    HANDLE handle = CreateFileA(path, reading ? GENERIC_READ : GENERIC_WRITE,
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

bool removeFile(const char* path) { return DeleteFileA(path) != 0; }

bool changeDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool fullPath(const char* path, char* buffer, std::size_t size) {
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(size), buffer, nullptr);
    return length > 0 && length < size;
}

}  // namespace marvek::platform
