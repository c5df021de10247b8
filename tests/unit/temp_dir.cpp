/*
 * Supports the TempDirTest fixture, whose SetUp remembers the current directory, creates a
 * randomly named directory under the system temp path and changes into it. TearDown changes back
 * and removes that tree. The file helpers open streams in binary mode, so bytes pass through
 * unchanged.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace marvek::test {

void TempDirTest::SetUp() {
    previous = std::filesystem::current_path();
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("marvek-unit-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
}

void TempDirTest::TearDown() {
    // The process returns to the previous directory before the removal, and the error_code
    // overload keeps a failed cleanup from throwing.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void appendFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace marvek::test
