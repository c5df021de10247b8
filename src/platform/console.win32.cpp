// The console on Windows. The C runtime writes a console's text byte by
// byte in the console's code page, which garbles UTF-8 (and Japanese on an
// English system); WriteConsoleW shows every character.
#include <io.h>

#include "platform/console.h"
#include "platform/wide.win32.h"
#include "text/utf8.h"

namespace marvek::platform {
namespace {

// The console behind a stream, or null when it is redirected.
HANDLE consoleOf(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

}  // namespace

void writeConsole(std::FILE* stream, std::string_view utf8) {
    HANDLE console = consoleOf(stream);
    if (console == nullptr) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    // What the stream still holds comes first.
    std::fflush(stream);
    constexpr std::size_t SLICE = 1024;
    wchar_t wide[SLICE + 1];
    while (!utf8.empty()) {
        std::size_t length = utf8Prefix(utf8, SLICE);
        if (length == 0) length = utf8.size() < SLICE ? utf8.size() : SLICE;
        if (toWide(utf8.substr(0, length), wide, SLICE + 1)) {
            DWORD written = 0;
            WriteConsoleW(console, wide, static_cast<DWORD>(wcslen(wide)), &written, nullptr);
        }
        utf8.remove_prefix(length);
    }
}

}  // namespace marvek::platform
