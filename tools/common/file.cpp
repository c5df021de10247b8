/*
 * Reads a stream or a whole file, opened in binary mode, into a string by appending 4096-byte
 * chunks until fread returns nothing.
 */
#include "common/file.h"

namespace file {

bool readStream(std::FILE* f, std::string& out) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return std::ferror(f) == 0;
}

std::string readWhole(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened and an empty file both give an empty string.
    if (f == nullptr) return out;
    readStream(f, out);
    std::fclose(f);
    return out;
}

}  // namespace file
