#include "support/temp_dir_fixture.h"

namespace marvek::test {

void TempDirTest::SetUp() {
    previous = std::filesystem::current_path();
    scratch.emplace("marvek-unit");
    dir = scratch->path;
    std::filesystem::current_path(dir);
}

void TempDirTest::TearDown() {
    // Left before it is removed: Windows removes no folder that is some
    // process's current directory.
    std::filesystem::current_path(previous);
    scratch.reset();
}

}  // namespace marvek::test
