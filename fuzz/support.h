// What the fuzz targets share: a scratch directory to work in, and a way to
// see what the bridge prints on a standard stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace marvek::fuzz {

// Makes a fresh directory under /tmp the current one (with `sub` inside it
// and entered, when given), once per process.
void enterScratchDirectory(const char* sub);

// Stops the run with a message when a property does not hold; libFuzzer
// then saves the input that broke it.
[[noreturn]] void fail(const char* what, std::string_view detail);
inline void check(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

void writeWholeFile(const char* path, std::string_view bytes);
void appendToFile(const char* path, std::string_view bytes);
std::string readWholeFile(const char* path);

// Sends what is written on descriptor `fd` into a file while it lives, and
// hands that back.
class Capture {
public:
    explicit Capture(int fd);
    ~Capture();
    std::string finish();

private:
    int fd_;
    int saved_;
    std::FILE* file_;
    bool finished_ = false;
};

}  // namespace marvek::fuzz
