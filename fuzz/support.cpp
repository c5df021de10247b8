#include "support.h"

#include <unistd.h>

#include <cstring>

namespace marvek::fuzz {

void enterScratchDirectory(const char* sub) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    char pattern[] = "/tmp/marvek-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) fail("no scratch directory", pattern);
    if (sub != nullptr) {
        std::string command = std::string("mkdir -p ") + sub;
        if (std::system(command.c_str()) != 0 || chdir(sub) != 0) fail("no scratch subdirectory", sub);
    }
}

void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n", what);
    std::string shown(detail.substr(0, 400));
    for (char& c : shown) {
        if (c == '\r') c = '~';
        if (c == '\0') c = '@';
    }
    if (!shown.empty()) std::fprintf(stderr, "  %s\n", shown.c_str());
    std::abort();
}

void writeWholeFile(const char* path, std::string_view bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) fail("cannot write", path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void appendToFile(const char* path, std::string_view bytes) {
    std::FILE* file = std::fopen(path, "ab");
    if (file == nullptr) fail("cannot append", path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string readWholeFile(const char* path) {
    std::string bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

Capture::Capture(int fd) : fd_(fd) {
    std::fflush(fd == 1 ? stdout : stderr);
    file_ = std::tmpfile();
    if (file_ == nullptr) fail("no capture file", "");
    saved_ = dup(fd);
    dup2(fileno(file_), fd);
}

Capture::~Capture() { finish(); }

std::string Capture::finish() {
    if (finished_) return {};
    finished_ = true;
    std::fflush(fd_ == 1 ? stdout : stderr);
    if (saved_ >= 0) {
        dup2(saved_, fd_);
        close(saved_);
    } else {
        close(fd_);
    }
    std::string bytes;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) bytes.append(buffer, n);
    std::fclose(file_);
    return bytes;
}

}  // namespace marvek::fuzz
