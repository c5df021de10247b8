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

    int poll(const char* fileBytes) {
        if (fileBytes == nullptr) {
            std::filesystem::remove(COMMAND_FILE);
        } else {
            writeFile(COMMAND_FILE, fileBytes);
        }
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
