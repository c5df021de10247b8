// Scratch folders under the system's temporary directory, one fresh folder
// per call so that test programs running side by side never share one.
#pragma once

#include <filesystem>
#include <string_view>

namespace marvek::test {

// Creates a folder that did not exist before, named `prefix` and a random
// number (the prefix tells whose a left-over folder was), and returns it.
// The caller removes it.
std::filesystem::path makeTempDir(std::string_view prefix);

// A fresh folder, removed with all it holds when this ends.
struct TempDir {
    explicit TempDir(std::string_view prefix = "marvek-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

}  // namespace marvek::test
