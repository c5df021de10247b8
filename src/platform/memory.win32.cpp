// The machine's memory on Windows.
#include "platform/handle.win32.h"
#include "platform/memory.h"

namespace marvek::platform {

std::uint64_t physicalMemoryBytes() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return static_cast<std::uint64_t>(status.ullTotalPhys);
}

}  // namespace marvek::platform
