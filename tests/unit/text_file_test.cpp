#include "text/text_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using TextFileTest = TempDirTest;

// Reads every line of bytes with a buffer of `size`, each as "text|" plus
// "$" when its LF was seen.
std::vector<std::string> linesOf(std::string_view bytes, std::size_t size) {
    writeFile("lines.txt", bytes);
    std::FILE* file = platform::openSharedFile("lines.txt", platform::FileMode::Read);
    std::vector<std::string> lines;
    std::vector<char> line(size);
    for (LineRead read; (read = readTextLine(file, line.data(), size)).gotLine;) {
        lines.push_back(std::string(line.data()) + (read.endedByLf ? "$" : ""));
    }
    std::fclose(file);
    return lines;
}

TEST_F(TextFileTest, ReadingDropsEveryCrAndSplitsAtLf) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {"$"}},
        {"a\r\nb\n", {"a$", "b$"}},
        {"a\r\rb\rc", {"abc"}},          // a CR anywhere is dropped, not just before LF
        {"last line", {"last line"}},    // no LF at the end of the file
        {"\r\n\r\nx", {"$", "$", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.bytes, 64), c.lines) << "bytes: " << c.bytes;
    }
}

TEST_F(TextFileTest, ALongLineStopsAtTheBufferAndLeavesTheRest) {
    // A buffer of 5 holds 4 characters; CRs do not count against it.
    EXPECT_EQ(linesOf("abcdefg\nhi\n", 5), (std::vector<std::string>{"abcd", "efg$", "hi$"}));
    EXPECT_EQ(linesOf("ab\rcd\r\nxy", 5), (std::vector<std::string>{"abcd$", "xy"}));
    EXPECT_EQ(linesOf("abcd\n", 5), (std::vector<std::string>{"abcd$"}));
}

TEST_F(TextFileTest, ByteCountIncludesCrAndLf) {
    writeFile("count.txt", "ab\r\ncd");
    std::FILE* file = platform::openSharedFile("count.txt", platform::FileMode::Read);
    char line[16];
    EXPECT_EQ(readTextLine(file, line, sizeof line).bytes, 4);
    EXPECT_EQ(readTextLine(file, line, sizeof line).bytes, 2);
    std::fclose(file);
}

TEST_F(TextFileTest, WritingTurnsEveryLfIntoCrLf) {
    std::string longText(3000, 'x');
    longText += "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/READY\n", "/READY\r\n"},
        {"pong\r\n", "pong\r\r\n"},  // an LF after a CR still gains its own CR
        {"-3334FU\r", "-3334FU\r"},
        {"\n\n", "\r\n\r\n"},
        {longText, std::string(3000, 'x') + "\r\n"},
    };
    for (const auto& [text, bytes] : cases) {
        std::FILE* file = platform::openSharedFile("out.txt", platform::FileMode::Write);
        ASSERT_TRUE(writeText(file, text));
        std::fclose(file);
        EXPECT_EQ(readFile("out.txt"), bytes);
    }
}

TEST_F(TextFileTest, OpeningForReadingNeedsAnExistingFile) {
    EXPECT_EQ(platform::openSharedFile("missing.txt", platform::FileMode::Read), nullptr);
}

TEST_F(TextFileTest, FileLengthTellsRegularFilesFromDirectories) {
    writeFile("seven.txt", "7 bytes");
    std::FILE* file = platform::openSharedFile("seven.txt", platform::FileMode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::fileLength(file), 7);
    appendFile("seven.txt", "\n");  // grown by another program while open
    EXPECT_EQ(platform::fileLength(file), 8);
    std::fclose(file);
    std::filesystem::create_directory("folder");
    file = platform::openSharedFile("folder", platform::FileMode::Read);
    if (file != nullptr) {  // POSIX opens a directory for reading
        EXPECT_EQ(platform::fileLength(file), -1);
        std::fclose(file);
    }
}

}  // namespace
}  // namespace marvek::test
