// Time on Windows.
#include <cstdint>

#include "platform/clock.h"
#include "platform/handle.win32.h"

namespace marvek::platform {

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    Sleep(static_cast<DWORD>(milliseconds));
}

// The 64-bit tick count does not wrap after about 49 days, as the 32-bit one does.
std::int64_t monotonicMilliseconds() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace marvek::platform
