// The notice on Windows: a message box.
#include <cstdio>

#include "platform/console.h"
#include "platform/notice.h"
#include "platform/wide.win32.h"

namespace marvek::platform {

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    // The box's text is at most a few lines of the console's.
    static wchar_t wideText[8192];
    wchar_t wideCaption[64];
    toWide(text, wideText, sizeof wideText / sizeof wideText[0]);
    toWide(caption, wideCaption, sizeof wideCaption / sizeof wideCaption[0]);
    MessageBoxW(nullptr, wideText, wideCaption, MB_OK);
}

// A user who double-clicked marvek.exe would otherwise see the console
// vanish before reading the error line; the box holds it until acknowledged.
void showStartFailure(const char* text) { showNotice(text, "ERROR"); }

void holdOwnConsole() {
    // A console opened for the bridge alone closes when it ends; one it
    // shares with a command prompt stays.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    writeConsole(stdout, "Press Enter to close this window.\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace marvek::platform
