// What marvek tells the person at the console, in UTF-8 like all its text.
#pragma once

#include <cstdio>
#include <string_view>

namespace marvek::platform {

// Writes UTF-8 text to stdout or stderr. On Windows a console gets it
// through the console's Unicode function, so that a Japanese path shows
// right whatever the console's code page; a redirected stream gets the
// UTF-8 bytes through the C library, buffered as before, LF as CR LF.
// Elsewhere the bytes go to the stream.
void writeConsole(std::FILE* stream, std::string_view utf8);

// writeConsole of a formatted text, cut at 12 KB.
void tellConsole(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace marvek::platform
