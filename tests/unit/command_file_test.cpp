#include "exchange/command_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"
#include "text/text_file.h"

namespace marvek::test {
namespace {

TEST(CommandGrammar, ClassifiesByPrefix) {
    const std::vector<std::pair<const char*, GuiCommandKind>> cases = {
        {"/NEW", GuiCommandKind::New},   {"/NEWGAME", GuiCommandKind::New},
        {"/EXIT", GuiCommandKind::Exit}, {"/EXITNOW", GuiCommandKind::Exit},
        {"/MOVE", GuiCommandKind::Move}, {"/new", GuiCommandKind::None},
        {"/NE", GuiCommandKind::None},   {" /NEW", GuiCommandKind::None},
        {"", GuiCommandKind::None},      {"/RESET", GuiCommandKind::None},
    };
    for (const auto& [line, kind] : cases) EXPECT_EQ(classifyCommand(line), kind) << line;
    EXPECT_EQ(isResignCommand("%TORYO"), 1);
    EXPECT_EQ(isResignCommand("%TORYO NOW"), 1);
    EXPECT_EQ(isResignCommand("%toryo"), 0);
    EXPECT_EQ(isResignCommand("%KACHI"), 0);
    EXPECT_EQ(isResignCommand("x%TORYO"), 0);
}

class PollTest : public TempDirTest {
protected:
    char line[LINE_BUFFER_SIZE + 1] = "untouched";
    char last[LINE_BUFFER_SIZE] = "";

    int poll(const char* fileBytes, bool wholeLineOnly = false) {
        if (fileBytes == nullptr) {
            std::filesystem::remove(COMMAND_FILE);
        } else {
            writeFile(COMMAND_FILE, fileBytes);
        }
        return pollCommandFile(line, last, wholeLineOnly);
    }

    int poll(std::string_view fileBytes) {
        writeFile(COMMAND_FILE, fileBytes);
        return pollCommandFile(line, last);
    }
};

TEST_F(PollTest, ANewFirstLineIsTakenOnce) {
    struct Step {
        const char* file;  // null: no file
        int result;
        std::string last;
    };
    const std::vector<Step> steps = {
        {nullptr, -1, ""},
        {"", 0, ""},
        {"/MOVE\r\n+7776FU\n", 1, "/MOVE"},    // first line only, CR dropped
        {"/MOVE", 0, "/MOVE"},                 // same line again
        {"\n/EXIT\n", 0, "/MOVE"},             // empty first line never counts
        {nullptr, -1, "/MOVE"},                // deleting the file does not count
        {"/MOVE\n", 0, "/MOVE"},
        {"/move\n", 1, "/move"},               // letter case counts
        {"+7776FU\n", 1, "+7776FU"},
        {"/MOVE\n", 1, "/MOVE"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(poll(steps[i].file), steps[i].result) << "step " << i;
        EXPECT_EQ(std::string(last), steps[i].last) << "step " << i;
    }
}

// A wake on a change may catch the GUI between its writes: a line without
// its LF is not taken then, nor remembered, and a poll at the end of the
// interval takes it as it stands.
TEST_F(PollTest, AWakeTakesOnlyAWholeLine) {
    struct Step {
        const char* file;
        bool wholeLineOnly;
        int result;
        std::string last;
    };
    const std::vector<Step> steps = {
        {"", true, 0, ""},                       // opened and truncated, nothing written yet
        {"+77", true, 0, ""},                    // half the line
        {"+7776FU\r", true, 0, ""},              // the CR before the LF
        {"+7776FU\r\n", true, 1, "+7776FU"},     // the whole line, taken once
        {"+7776FU\r\n", true, 0, "+7776FU"},
        {"+2726FU", true, 0, "+7776FU"},         // a GUI that writes no line end ...
        {"+2726FU", false, 1, "+2726FU"},        // ... has it taken by the poll
        {"/MOVE\n+77", true, 1, "/MOVE"},        // only the first line must be whole
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(poll(steps[i].file, steps[i].wholeLineOnly), steps[i].result) << "step " << i;
        EXPECT_EQ(std::string(last), steps[i].last) << "step " << i;
    }
    // A line longer than the buffer is as whole as it will be read.
    EXPECT_EQ(poll(std::string(10000, 'A').c_str(), true), 1);
}

TEST_F(PollTest, MissingFileLeavesTheLineAlone) {
    EXPECT_EQ(poll(nullptr), -1);
    EXPECT_STREQ(line, "untouched");
}

TEST_F(PollTest, OverlongFirstLineIsCutToTheBuffer) {
    std::string longLine(10000, 'A');
    EXPECT_EQ(poll((longLine + "\n").c_str()), 1);
    EXPECT_EQ(std::string(line), std::string(LINE_BUFFER_SIZE - 1, 'A'));
    EXPECT_EQ(poll((longLine + "B\n").c_str()), 0);  // same first 4047 characters
}


// The first line as both the parse of the bytes and the poll of the file
// take it, each into a fresh line and with "/MOVE" taken last.
TEST_F(PollTest, TheFileAndItsBytesGiveTheSameFirstLine) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::string line;
    };
    const std::string longLine(LINE_BUFFER_SIZE - 1, 'A');
    const std::vector<Case> cases = {
        {"CRs anywhere are dropped", "\r/MO\rVE\r\r\n+7776FU\n", 0, "/MOVE"},
        {"no line end", "+7776FU", 1, "+7776FU"},
        {"CRs only", "\r\r\r", 0, ""},
        {"a NUL ends the line's text", "+77\0" "76FU\n"s, 1, "+77"},
        {"a NUL first leaves it empty", "\0/NEW\n"s, 0, ""},
        {"more CRs before the line than one read takes", std::string(10000, '\r') + "/NEW\r\n", 1, "/NEW"},
        {"CRs between the characters of a long line", [] {
             std::string bytes;
             for (int i = 0; i < 3000; ++i) bytes += "B\r";
             return bytes + "\n";
         }(), 1, std::string(3000, 'B')},
        {"a line just full, then CR LF", longLine + "\r\n", 1, longLine},
        {"a line one longer is cut", longLine + "Z\n", 1, longLine},
    };
    for (const Case& c : cases) {
        char parsed[LINE_BUFFER_SIZE + 1];
        char parsedLast[LINE_BUFFER_SIZE] = "/MOVE";
        std::memset(parsed, '~', sizeof parsed);
        int result = parseCommandFile(c.bytes, parsed, parsedLast);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(std::string(parsed), c.line) << c.name;
        EXPECT_EQ(std::string(parsedLast), c.result == 1 ? c.line : "/MOVE") << c.name;

        std::memset(line, '~', sizeof line);
        std::snprintf(last, sizeof last, "/MOVE");
        EXPECT_EQ(poll(c.bytes), result) << c.name;
        EXPECT_EQ(std::memcmp(line, parsed, sizeof line), 0) << c.name;  // every byte, past the NUL too
        EXPECT_STREQ(last, parsedLast) << c.name;
    }
}

}  // namespace
}  // namespace marvek::test
