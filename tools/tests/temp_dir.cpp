/*
 * Test helpers for files on disk. TempDir makes a randomly named directory under the system temp
 * directory and removes it, with its contents, on destruction. readFile and writeFile read and
 * write a whole file by path.
 */
#include "temp_dir.h"

#include "common/file.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace tooltest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // The seed mixes random_device with the steady clock, so names differ between runs.
    std::mt19937_64 rng(rd() ^
                        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Draws a new name until create_directory succeeds; it returns false when the name already
    // exists.
    for (;;) {
        path = fs::temp_directory_path() / ("standin-test-" + std::to_string(rng() % 1000000000ULL));
        std::error_code ec;
        if (fs::create_directory(path, ec)) return;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(path, ec);
}

std::string readFile(const fs::path& p) { return file::readWhole(p.string()); }

void writeFile(const fs::path& p, const std::string& content) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    // If the file cannot be opened, nothing is written and no error is reported.
    if (f == nullptr) return;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

}  // namespace tooltest
