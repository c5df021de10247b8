// A GoogleTest fixture that runs each test in a fresh scratch folder made
// the current directory, since the bridge names its files relative to the
// current directory.
#pragma once

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace marvek::test {

class TempDirTest : public ::testing::Test {
protected:
    // A derived fixture that overrides these calls them too.
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dir;  // the test's folder, current while it runs

private:
    std::filesystem::path previous;
    std::optional<TempDir> scratch;
};

}  // namespace marvek::test
