// The notice on POSIX systems (Linux): on the console.
#include <cstdio>

#include "platform/console.h"
#include "platform/notice.h"

namespace marvek::platform {

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    tellConsole(stderr, "[%s] %s\n(press Enter)\n", caption[0] != '\0' ? caption : "marvek", text);
    // Any line, or the end of input, acknowledges the notice.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

// The console stays when the bridge ends: the error line is there to read.
void showStartFailure(const char*) {}

void holdOwnConsole() {}

}  // namespace marvek::platform
