// The notice on Windows: a message box.
#include <cstdio>

#include "platform/handle.win32.h"
#include "platform/notice.h"

namespace marvek::platform {

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    MessageBoxA(nullptr, text, caption, MB_OK);
}

// A user who double-clicked marvek.exe would otherwise see the console
// vanish before reading the error line; the box holds it until acknowledged.
void showStartFailure(const char* text) { showNotice(text, "ERROR"); }

void holdOwnConsole() {
    // A console opened for the bridge alone closes when it ends; one it
    // shares with a command prompt stays.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    std::printf("Press Enter to close this window.\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace marvek::platform
