// UTF-8 and the UTF-16 of the Win32 wide functions, private to the platform
// layer's *.win32.cpp files: every path and text goes to Windows through
// them, so that a folder such as C:\将棋 エンジン works whatever the ANSI
// code page.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/handle.win32.h"

namespace marvek::platform {

// Room for a path: Windows' MAX_PATH characters, as UTF-16 units and as
// UTF-8 bytes (up to three per unit).
inline constexpr std::size_t WIDE_PATH_SIZE = MAX_PATH + 1;
inline constexpr std::size_t UTF8_PATH_SIZE = 3 * MAX_PATH + 1;

// UTF-8 into `wide` (capacity `count` units), NUL-terminated; false when it
// does not fit (wide is then empty). Bytes that are not UTF-8 become U+FFFD.
bool toWide(std::string_view utf8, wchar_t* wide, std::size_t count);

// UTF-16 into `utf8` (capacity `size` bytes), NUL-terminated; false when it
// does not fit (utf8 is then empty).
bool fromWide(const wchar_t* wide, char* utf8, std::size_t size);

// Text in code page `codePage` into `out`, through UTF-16 in slices, cut at
// a character's start when it does not fit; returns the length written.
std::size_t convertCodePage(std::string_view text, unsigned fromCodePage, unsigned toCodePage, char* out,
                            std::size_t size);

}  // namespace marvek::platform
