// Text files as the bridge and its peers share them, the same on every
// platform: reading drops every CR byte, writing turns every LF into CR LF.
// Both work over binary streams so that no C runtime's text mode can make
// two platforms disagree.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace marvek {

// The size of every text buffer of the bridge; a line holds at most
// LINE_BUFFER_SIZE - 1 characters and its NUL.
inline constexpr std::size_t LINE_BUFFER_SIZE = 4048;

struct LineRead {
    bool gotLine = false;    // false: end of file before any byte
    bool endedByLf = false;  // false: the line was cut by the buffer or the end of file
    long long bytes = 0;     // raw bytes consumed from the stream, CRs and LF included
};

// Reads the next line into `line` (capacity `size`, at least 1): bytes up to
// the LF, CRs dropped, the LF taken off, at most size - 1 characters. A longer
// line stops at the buffer's end; its rest is left for the next read.
LineRead readTextLine(std::FILE* file, char* line, std::size_t size);

// Consumes the rest of a line that did not fit, up to and including its LF.
void skipRestOfLine(std::FILE* file);

// Writes text with every LF turned into CR LF. False when a write failed.
bool writeText(std::FILE* file, std::string_view text);

}  // namespace marvek
