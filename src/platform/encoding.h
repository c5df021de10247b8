// Text between marvek's UTF-8 and the system's ANSI code page, which old
// Windows programs and files written for them use.
#pragma once

#include <cstddef>
#include <string_view>

namespace marvek::platform {

// Converts text into `out` (capacity `size`, at least 1), NUL-terminated;
// what does not fit is left out at a character's start. Returns the length
// written. On POSIX systems, which have no ANSI code page, the bytes stay
// as they are. ASCII is the same in both.
std::size_t ansiToUtf8(std::string_view ansi, char* out, std::size_t size);
std::size_t utf8ToAnsi(std::string_view utf8, char* out, std::size_t size);

}  // namespace marvek::platform
