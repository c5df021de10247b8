// The child the Win32 platform tests start through startChild: one command
// per line on stdin, one answer line on stdout (text mode, so CR LF).
//   ping        -> pong
//   arg         -> the first command-line argument
//   holds NAME  -> yes/no: does this process hold a handle on a file whose
//                  path ends with NAME (i.e. did it inherit one)?
//   late MS     -> pong, after MS milliseconds
//   hang        -> stops reading and writing, but stays alive
//   exit        -> ends at once, without an answer
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool holdsFileNamed(const char* name) {
    std::size_t nameLength = std::strlen(name);
    // Handle values are multiples of 4; an inherited handle keeps the value
    // it had in the parent, which stays small in a short-lived test.
    for (std::uintptr_t value = 4; value < 65536; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        if (GetFileType(handle) != FILE_TYPE_DISK) continue;
        char path[MAX_PATH * 2];
        DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, 0);
        if (length == 0 || length >= sizeof path || length < nameLength) continue;
        if (_stricmp(path + length - nameLength, name) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strcmp(line, "ping") == 0) {
            std::printf("pong\n");
        } else if (std::strcmp(line, "arg") == 0) {
            std::printf("%s\n", argc > 1 ? argv[1] : "");
        } else if (std::strncmp(line, "holds ", 6) == 0) {
            std::printf("%s\n", holdsFileNamed(line + 6) ? "yes" : "no");
        } else if (std::strncmp(line, "late ", 5) == 0) {
            Sleep(static_cast<DWORD>(std::atoi(line + 5)));
            std::printf("pong\n");
        } else if (std::strcmp(line, "hang") == 0) {
            Sleep(INFINITE);
        } else if (std::strcmp(line, "exit") == 0) {
            return 0;
        } else {
            std::printf("unknown: %s\n", line);
        }
        std::fflush(stdout);
    }
    return 0;
}
