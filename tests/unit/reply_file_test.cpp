/*
 * Tests the reply side of the mailbox files. writeReplyFile writes one reply as the whole content
 * of REPLY_FILE and returns 1 on success or -1 when the file can't be opened. resetMailbox deletes
 * the command file and the reply file, each independently of the other. The tests run in the
 * fixture's temporary directory.
 */
#include "exchange/reply_file.h"

#include "exchange/command_file.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using ReplyFileTest = TempDirTest;

TEST_F(ReplyFileTest, EachReplyReplacesTheWholeFileInTextForm) {
    EXPECT_EQ(writeReplyFile("/READY\n"), 1);
    // The LF is written as CR LF, while the lone CR written below stays as it is.
    EXPECT_EQ(readFile(REPLY_FILE), "/READY\r\n");
    EXPECT_EQ(writeReplyFile("-3334FU\r"), 1);
    EXPECT_EQ(readFile(REPLY_FILE), "-3334FU\r");
}

TEST_F(ReplyFileTest, UnopenableReplyFileIsReported) {
    std::filesystem::create_directory(REPLY_FILE);
    EXPECT_EQ(writeReplyFile("/READY\n"), -1);
}

TEST_F(ReplyFileTest, ResetRemovesEachFileOnItsOwn) {
    struct Case {
        bool command;
        bool reply;
        int result;
    };
    for (Case c : {Case{true, true, 0}, Case{false, true, 1}, Case{true, false, 1}, Case{false, false, 1}}) {
        if (c.command) writeFile(COMMAND_FILE, "/NEW\n");
        if (c.reply) writeFile(REPLY_FILE, "%TORYO\r\n");
        // Returns 0 only when both files were there, and 1 when either was missing.
        EXPECT_EQ(resetMailbox(), c.result);
        // A stale reply never survives, also without a command file.
        EXPECT_FALSE(std::filesystem::exists(COMMAND_FILE));
        EXPECT_FALSE(std::filesystem::exists(REPLY_FILE));
    }
}

TEST_F(ReplyFileTest, ResetLeavesEmptyDirectoriesOfTheMailboxNamesAlone) {
    // remove() would take an empty directory too; the mailbox holds files.
    std::filesystem::create_directory(COMMAND_FILE);
    std::filesystem::create_directory(REPLY_FILE);
    EXPECT_EQ(resetMailbox(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(COMMAND_FILE));
    EXPECT_TRUE(std::filesystem::is_directory(REPLY_FILE));
}

}  // namespace
}  // namespace marvek::test
