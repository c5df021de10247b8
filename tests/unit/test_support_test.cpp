// The test support every other test stands on: whole files must come back
// byte for byte on every platform (a C runtime's text mode would add CR
// before LF and stop reading at Ctrl-Z), and a scratch folder must be fresh
// and go away with all it holds, also on Windows, which removes no folder
// that is still some process's current directory.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using WholeFileTest = TempDirTest;

TEST_F(WholeFileTest, BytesComeBackExactlyAsWrittenAppendedOrReplaced) {
    const std::vector<std::string> contents = {
        "line\n",
        "line\r\n",
        "lone\rcarriage return",
        std::string("nul\0inside", 10),
        "ctrl-z\x1a then more\n",
        "no line end",
        "",
    };
    for (const std::string& bytes : contents) {
        writeFile("file", bytes);
        EXPECT_EQ(readFile("file"), bytes);
        appendFile("file", bytes);
        EXPECT_EQ(readFile("file"), bytes + bytes);
    }
}

TEST_F(WholeFileTest, AMissingFileReadsEmptyAndOneThatCannotBeWrittenThrows) {
    EXPECT_EQ(readFile("not-there"), "");
    EXPECT_THROW(writeFile("no-such-folder/file", "x"), std::runtime_error);
    EXPECT_THROW(appendFile("no-such-folder/file", "x"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST(TempDir, EachIsFreshAndGoesWithAllItHolds) {
    std::filesystem::path gone;
    {
        TempDir one("marvek-unit");
        TempDir two("marvek-unit");
        EXPECT_NE(one.path, two.path);
        EXPECT_TRUE(std::filesystem::is_empty(one.path));
        std::filesystem::create_directory(one.path / "sub");
        writeFile(one.path / "sub" / "file", "x");
        gone = one.path;
    }
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// The fixture driven by hand, to see what it leaves after its TearDown.
struct FixtureProbe : TempDirTest {
    void TestBody() override {}
    std::filesystem::path enter() {
        SetUp();
        return dir;
    }
    void leave() { TearDown(); }
};

TEST(TempDirFixture, RunsATestInItsFolderAndLeavesNoTrace) {
    const std::filesystem::path before = std::filesystem::current_path();
    FixtureProbe probe;
    const std::filesystem::path dir = probe.enter();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir));
    writeFile("left", "behind");
    probe.leave();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), before));
    EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace marvek::test
