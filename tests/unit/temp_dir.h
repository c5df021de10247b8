// A fresh scratch directory made the current one for the length of a test,
// since the bridge's files are named relative to its current directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace marvek::test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dir;

private:
    std::filesystem::path previous;
};

// Whole-file helpers working in bytes, with no line-end translation.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
void appendFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);

}  // namespace marvek::test
