// Whole-file reading for the stand-ins and their tests, in binary mode so the
// bytes are exactly those on disk.
#pragma once

#include <cstdio>
#include <string>

namespace file {

// Appends everything left in the stream to out; false on a read error.
bool readStream(std::FILE* f, std::string& out);

// The whole file, or an empty string when it cannot be opened.
std::string readWhole(const std::string& path);

}  // namespace file
