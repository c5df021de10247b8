// The platform layer is the bridge's only door to the operating system:
// everything the bridge asks of it, and nothing else. One small header per
// concern (clock.h, file.h, notice.h, pipe.h, process.h), each with one
// implementation per platform (<concern>.posix.cpp, <concern>.win32.cpp);
// no operating-system type appears in any header. This one holds the handle
// the others pass around.
#pragma once

#include <cstdint>

namespace marvek::platform {

// An operating-system handle: a Win32 HANDLE or a POSIX pid / descriptor.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

}  // namespace marvek::platform
