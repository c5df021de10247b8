#include "support/temp_dir.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace marvek::test {

std::filesystem::path makeTempDir(std::string_view prefix) {
    // The clock is mixed in because some MinGW runtimes give the same
    // random_device sequence in every process.
    std::random_device device;
    std::mt19937_64 random(device() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path dir = base / (std::string(prefix) + "-" + std::to_string(random() % 1000000000U));
        // False when the name is taken: draw another.
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

TempDir::TempDir(std::string_view prefix) : path(makeTempDir(prefix)) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace marvek::test
