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

// Gathers every line of bytes with a buffer of `size`, handing the bytes
// over in pieces of `piece`, each line as its text plus "$" when its LF was
// seen.
std::vector<std::string> gatheredLines(std::string_view bytes, std::size_t size, std::size_t piece = 1 << 20) {
    std::vector<std::string> lines;
    std::vector<char> line(size);
    LineGather gather;
    for (std::size_t start = 0; start < bytes.size(); start += piece) {
        std::string_view rest = bytes.substr(start, piece);
        while (!rest.empty()) {
            rest.remove_prefix(gatherLine(gather, line.data(), size, rest));
            if (gather.ended) {
                lines.push_back(std::string(line.data()) + "$");
                gather = LineGather{};
            }
        }
    }
    if (gather.started) lines.push_back(line.data());
    return lines;
}

TEST(TextLines, ReadingDropsEveryCrAndSplitsAtLfWherePiecesEnd) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {"$"}},
        {"a\r\nb\n", {"a$", "b$"}},
        {"a\r\rb\rc", {"abc"}},          // a CR anywhere is dropped, not just before LF
        {"last line", {"last line"}},    // no LF at the end of the bytes
        {"\r\n\r\nx", {"$", "$", "x"}},
        {"\r", {""}},                    // a CR alone still makes a (last) line
    };
    for (const Case& c : cases) {
        for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
            EXPECT_EQ(gatheredLines(c.bytes, 64, piece), c.lines) << "bytes: " << c.bytes << ", pieces of " << piece;
        }
    }
}

TEST(TextLines, ALongLineKeepsWhatFitsAndPassesOverTheRest) {
    // A buffer of 5 holds 4 characters; CRs do not count against it, and the
    // rest of a longer line never becomes a line of its own.
    for (std::size_t piece : {1, 3, 64}) {
        EXPECT_EQ(gatheredLines("abcdefg\nhi\n", 5, piece), (std::vector<std::string>{"abcd$", "hi$"}));
        EXPECT_EQ(gatheredLines("ab\rcd\r\nxy", 5, piece), (std::vector<std::string>{"abcd$", "xy"}));
        EXPECT_EQ(gatheredLines("abcd\n", 5, piece), (std::vector<std::string>{"abcd$"}));
        EXPECT_EQ(gatheredLines("abcde", 5, piece), (std::vector<std::string>{"abcd"}));
    }
}

TEST(TextLines, GatheringTakesBytesUpToAndWithTheLf) {
    char line[16];
    LineGather gather;
    EXPECT_EQ(gatherLine(gather, line, sizeof line, "ab\r\ncd"), 4u);
    EXPECT_TRUE(gather.ended);
    gather = LineGather{};
    EXPECT_EQ(gatherLine(gather, line, sizeof line, "cd"), 2u);
    EXPECT_FALSE(gather.ended);
    EXPECT_STREQ(line, "cd");
}

TEST_F(TextFileTest, RawReadingStopsAfterTheLfOrAtTheBuffer) {
    writeFile("raw.txt", "ab\r\ncdef");
    std::FILE* file = platform::openSharedFile("raw.txt", platform::FileMode::Read);
    ASSERT_NE(file, nullptr);
    char buffer[3];
    std::vector<std::string> pieces;
    for (std::size_t got; (got = readRawLine(file, buffer, sizeof buffer)) > 0;) pieces.emplace_back(buffer, got);
    std::fclose(file);
    EXPECT_EQ(pieces, (std::vector<std::string>{"ab\r", "\n", "cde", "f"}));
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
