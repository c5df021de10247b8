// The watch of platform/wake.h against the real system (under Wine for the
// Windows build): it follows the one file through writes, removal,
// creation and replacement, and lets other files' changes pass. Waits that
// must see a change are bounded generously; waits that must not are short,
// since nothing is expected to come.
#include "platform/wake.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

constexpr const char* WATCHED = "command.g2b";
constexpr int CHANGE_BOUND_MS = 10000;
constexpr int QUIET_MS = 300;

class FileWatchTest : public TempDirTest {
protected:
    void TearDown() override {
        platform::stopFileWatch(watch);
        TempDirTest::TearDown();
    }

    // Takes what is still to come of the last step (a write is a truncation
    // and a write, which may be told apart).
    void drain() {
        for (int i = 0; i < 20; ++i) {
            platform::Wake wake = platform::waitForChange(watch, platform::NO_HANDLE, QUIET_MS);
            if (!wake.fileChanged && !wake.pipeReady && !wake.lost) return;
        }
        ADD_FAILURE() << "the watch keeps reporting changes";
    }

    platform::FileWatch watch;
};

TEST_F(FileWatchTest, FollowsTheFileAndLetsOtherFilesPass) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool changed;
    };
    const std::vector<Step> steps = {
        {"the file created", [] { writeFile(WATCHED, "/NEW\r\n"); }, true},
        {"written in place", [] { writeFile(WATCHED, "+7776FU\r\n"); }, true},
        {"added to", [] { appendFile(WATCHED, "x"); }, true},
        {"another file created", [] { writeFile("game.csa", "PI\n"); }, false},
        {"another file written", [] { appendFile("game.csa", "+\n+7776FU\n"); }, false},
        {"another file replaced by a rename",
         [] {
             writeFile("command.b2g.tmp", "-3334FU\r\n");
             std::filesystem::rename("command.b2g.tmp", "command.b2g");
         },
         false},
        {"the file removed", [] { std::filesystem::remove(WATCHED); }, false},
        {"created again", [] { writeFile(WATCHED, "/MOVE\r\n"); }, true},
        {"replaced by a rename",
         [] {
             writeFile("command.g2b.tmp", "/EXIT\r\n");
             std::filesystem::rename("command.g2b.tmp", WATCHED);
         },
         true},
        {"the new file written in place", [] { writeFile(WATCHED, "%TORYO\r\n"); }, true},
    };
    ASSERT_TRUE(platform::startFileWatch(watch, ".", WATCHED)) << watch.reason;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        platform::Wake wake =
            platform::waitForChange(watch, platform::NO_HANDLE, step.changed ? CHANGE_BOUND_MS : QUIET_MS);
        EXPECT_EQ(wake.fileChanged, step.changed);
        EXPECT_FALSE(wake.pipeReady);
        EXPECT_FALSE(wake.lost) << watch.reason;
        drain();
    }
}

TEST_F(FileWatchTest, AWatchOfADirectoryThatIsNotThereFailsWithTheReason) {
    EXPECT_FALSE(platform::startFileWatch(watch, "no-such-directory", WATCHED));
    EXPECT_NE(std::string(watch.reason).find("the directory failed"), std::string::npos) << watch.reason;
    EXPECT_EQ(watch.handle, platform::NO_HANDLE);
}

}  // namespace
}  // namespace marvek::test
