// A console on Windows: a console handle, which GetConsoleMode accepts; a
// file or a pipe it refuses.
#include <io.h>
#include <windows.h>

#include "platform/terminal.h"

namespace marvek::platform {

bool isConsole(std::FILE* stream) {
    intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

}  // namespace marvek::platform
