#include "common/file.h"

namespace file {

bool read_stream(std::FILE* f, std::string& out) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return std::ferror(f) == 0;
}

std::string read_whole(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    read_stream(f, out);
    std::fclose(f);
    return out;
}

}  // namespace file
