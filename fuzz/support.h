// What the fuzz targets share: a scratch directory to work in, whole files
// (the test support's, from tests/support), the way a broken property stops
// the run, and a way to see what the bridge prints on a standard stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/whole_file.h"

namespace marvek::fuzz {

// Makes a fresh directory under the temporary directory the current one (with `sub` inside it
// and entered, when given), once per process.
void enterScratchDirectory(const char* sub);

// Stops the run with a message when a property does not hold; libFuzzer
// then saves the input that broke it.
[[noreturn]] void fail(const char* what, std::string_view detail);
inline void check(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

// Whole files in bytes, from the test support (tests/support/whole_file.h)
// under the names the targets use. A file that cannot be written throws,
// which ends the run.
inline void writeWholeFile(const char* path, std::string_view bytes) { test::writeFile(path, bytes); }
inline void appendToFile(const char* path, std::string_view bytes) { test::appendFile(path, bytes); }
inline std::string readWholeFile(const char* path) { return test::readFile(path); }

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
