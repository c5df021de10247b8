/*
 * Helpers the fuzz targets share. enterScratchDirectory moves the process into a fresh temporary
 * directory once. fail prints a broken property and aborts. Capture sends a descriptor into a
 * temporary file until finish restores it and returns what was written.
 */
#include "support.h"

#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace marvek::fuzz {

void enterScratchDirectory(const char* sub) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::filesystem::path dir = test::makeTempDir("marvek-fuzz");
    if (sub != nullptr) dir /= sub;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error) std::filesystem::current_path(dir, error);
    if (error) fail("no scratch directory", dir.string());
}

void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n", what);
    // Detail is cut to 400 bytes, and CR and NUL are shown as ~ and @, so the printed line is not
    // cut short or overwritten.
    std::string shown(detail.substr(0, 400));
    for (char& c : shown) {
        if (c == '\r') c = '~';
        if (c == '\0') c = '@';
    }
    if (!shown.empty()) std::fprintf(stderr, "  %s\n", shown.c_str());
    std::abort();
}

Capture::Capture(int fd) : fd_(fd) {
    // Flushing first sends output buffered before the capture to the old target.
    std::fflush(fd == 1 ? stdout : stderr);
    file_ = std::tmpfile();
    if (file_ == nullptr) fail("no capture file", "");
    saved_ = dup(fd);
    dup2(fileno(file_), fd);
}

Capture::~Capture() { finish(); }

std::string Capture::finish() {
    // finish runs only once, so the destructor's call after an explicit one returns nothing.
    if (finished_) return {};
    finished_ = true;
    std::fflush(fd_ == 1 ? stdout : stderr);
    // If dup failed, there is nothing to restore, and the descriptor is closed.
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
