#include "exchange/command_file.h"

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

}  // namespace
}  // namespace marvek::test
