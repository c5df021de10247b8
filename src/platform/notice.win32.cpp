// The notice on Windows: a message box.
#include <cstdio>

#include "platform/handle.win32.h"
#include "platform/notice.h"

namespace marvek::platform {

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace marvek::platform
