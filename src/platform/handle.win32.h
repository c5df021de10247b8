// The Win32 side of handle.h, private to the platform layer's *.win32.cpp
// files: <windows.h> as they all include it, the HANDLE behind a Handle, and
// what the process and pipe code share.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/handle.h"

namespace marvek::platform {

// A Handle is an intptr_t so handle.h needs no Windows header; NO_HANDLE
// (-1) has the same bits as INVALID_HANDLE_VALUE.
inline HANDLE toWin32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline Handle fromWin32(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

inline void closeIfOpen(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// How long an ended child is given to be gone: terminateChild waits this
// long for it (process.win32.cpp), and closing its output pipe this long for
// a read still waiting there (pipe.win32.cpp).
inline constexpr int CHILD_KILL_WAIT_MS = 1000;

}  // namespace marvek::platform
