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

// A line gathered from bytes that may arrive in pieces: CRs dropped, the LF
// taken off, the first size - 1 characters kept and the rest of a longer line
// passed over, so that it can never pass for a line of its own. The pieces
// may end anywhere: the line comes out the same.
struct LineGather {
    std::size_t length = 0;  // characters kept so far
    bool started = false;    // a byte of the line has been taken (a CR too)
    bool ended = false;      // its LF has been taken
};

// Takes bytes into `line` (capacity `size`, at least 1) up to and including
// the first LF and keeps it NUL-terminated; returns how many bytes it took.
// Each line starts with a fresh LineGather.
std::size_t gatherLine(LineGather& gather, char* line, std::size_t size, std::string_view bytes);

// Reads raw bytes up to and including the next LF, at most `size`; returns
// how many (0 at the end of the file or on an error). Stopping at the LF
// keeps a short line from costing a read beyond it.
std::size_t readRawLine(std::FILE* file, char* buffer, std::size_t size);

// Writes text with every LF turned into CR LF. False when a write failed.
bool writeText(std::FILE* file, std::string_view text);

}  // namespace marvek
