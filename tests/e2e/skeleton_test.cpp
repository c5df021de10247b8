// Start-up, heartbeat and shutdown, seen from outside the bridge.
#include <string>
#include <thread>

#include "fixture.h"

namespace marvek::e2e {
namespace {

using Skeleton = BridgeTest;

// The opening of the settings echo on stderr for a config with MONITOR_INTERVAL:20 and no PRIORITY
// line, so the priority shows as -15.
constexpr std::string_view ECHO_PREFIX = "set Thread Priority to : -15\nset Monitor Interval to : 20\n";

TEST_F(Skeleton, StartsTheEngineWithConfiguredSettingsAndEndsInOrderWhenItStopsAnswering) {
    // The engine ends itself after its third ping, so the run has to end with no /EXIT from the
    // GUI; the one command-block line, "book off", is expected back after the echoed "new".
    start("# fast\nMONITOR_INTERVAL:20\nCOMMAND_BEGIN:\nbook off\nCOMMAND_END:\n", "exit_after_pings=3\n");
    // Status 2 is what a run gets when its engine stops answering; a start that fails gets 1 (see
    // the test below).
    EXPECT_EQ(exitStatus(), 2);
    // Only the banner, the file notices, the start line and the farewell reach stdout; no ping or
    // pong does.
    EXPECT_EQ(out(), std::string(BANNER) + "open: marvek.log\nread: marvek.cfg\nstart: bonanza.exe csa_shogi\n" +
                         std::string(FAREWELL));
    // Only the start of stderr is checked, because further lines follow the init-command echo.
    EXPECT_TRUE(err().starts_with(std::string(ECHO_PREFIX) + "set Init-Command to :\nnew\nbook off\n")) << err();
    // Exactly three pings arrive, because nothing more is sent once the engine has gone.
    EXPECT_EQ(received(), "ping\nping\nping\n");
    // The engine records its argv, so this shows the program name and its one argument, csa_shogi.
    EXPECT_EQ(readFile(dir.engineDir / "standin.args"), "bonanza.exe\ncsa_shogi\n");
}

TEST_F(Skeleton, NoResponseNoticeThenExitNoticeThenFarewell) {
    if (onWindows()) GTEST_SKIP() << "the notices are message boxes there, not console text";
    // Merging stderr into stdout puts the notices and the farewell in one stream, so their
    // positions can be compared.
    start(FAST, "exit_after_pings=1\n", true, /*combinedOutput=*/true);
    EXPECT_EQ(exitStatus(), 2);
    std::string all = out();
    std::size_t error = all.find("ERROR: No response from bonanza.");
    std::size_t exitNotice = all.find("Exit.\n(press Enter)");
    std::size_t farewell = all.find(FAREWELL);
    ASSERT_NE(error, std::string::npos) << all;
    ASSERT_NE(exitNotice, std::string::npos) << all;
    ASSERT_NE(farewell, std::string::npos) << all;
    EXPECT_LT(error, exitNotice);
    EXPECT_LT(exitNotice, farewell);
}

TEST_F(Skeleton, TheExitBoxIsOnScreenBeforeTheFarewell) {
    if (!onWindows()) GTEST_SKIP() << "message boxes exist on Windows only";
    start(FAST, "exit_after_pings=1\n");
    // The first box has the caption ERROR and must be acknowledged before the run can go on.
    EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / "no-response-box.png", 20), 0);
    // While "Exit." shows, the bridge is still running and has not said
    // goodbye; the screenshot is left for a person to look at.
    std::string stillRunning = "kill -0 " + std::to_string(run.process.pid) + " && ! grep -q 'Thank you' " +
                               run.stdoutPath.string();
    // The second box is matched with no caption, and the shell condition above must hold while it
    // is on screen.
    EXPECT_EQ(acknowledgeBox("", outputDir() / "exit-box.png", 20, stillRunning), 0);
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_TRUE(out().ends_with(FAREWELL)) << out();
}

TEST_F(Skeleton, TenReadsWithoutPongGoOnAndTheEleventhEndsTheRun) {
    if (onWindows()) GTEST_SKIP() << "Wine's pipes do not hand over 4048 bytes per read reliably";
    // One flood of filler in a single write: each read takes 4048 bytes of it,
    // so the reads before the pong are counted exactly.
    constexpr int CHUNK = 4048;
    {
        // Ten chunks of 4048 bytes, 40480 in all, take ten reads with no pong, which must still be
        // allowed.
        start("MONITOR_INTERVAL:100\n", "flood_bytes=" + std::to_string(10 * CHUNK) + "\n");
        // A second ping can only come after the pong that follows the flood, so the run survived
        // the ten reads.
        ASSERT_TRUE(receivedAtLeast("ping\n", 2)) << "ten silent reads ended the run";
        exitBridge();
    }
    // The start directory is removed, so the second run starts from a fresh one.
    removeStartDir(dir);
    // 11 × 4048 = 44528 bytes make an eleventh read with no pong, which must end the run.
    start("MONITOR_INTERVAL:100\n", "flood_bytes=" + std::to_string(11 * CHUNK) + "\n");
    EXPECT_EQ(exitStatus(), 2);
    // The run ends before the pong that would allow a second ping.
    EXPECT_EQ(received(), "ping\n");
}

TEST_F(Skeleton, AnEngineThatAlwaysAnswersKeepsTheBridgeRunning) {
    start(FAST, "stderr_text=engine chatter\n");
    // Thirty pings, each answered, show that the run keeps going.
    ASSERT_TRUE(receivedAtLeast("ping\n", 30));
    exitBridge();
    // The engine's stderr reaches the console, never the transcript.
    EXPECT_NE(err().find("engine chatter"), std::string::npos);
    EXPECT_EQ(transcript().find("chatter"), std::string::npos);
    EXPECT_EQ(transcript().find("pong"), std::string::npos);
}

TEST_F(Skeleton, APongSplitAcrossTwoReadsStillCounts) {
    // The pong is cut after its second byte, and its rest comes 300 ms later in another read.
    start(FAST, "split_pong_at=2\nsplit_pause_ms=300\n");
    ASSERT_TRUE(receivedAtLeast("ping\n", 3)) << "the bridge stopped after a split pong";
    exitBridge();
}

TEST_F(Skeleton, OnePingOutstandingAtATime) {
    start(FAST, "silent=1\n");
    ASSERT_TRUE(receivedAtLeast("ping\n", 1));
    // Many monitor intervals later there is still only the first ping.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(received(), "ping\n");
}

TEST_F(Skeleton, AnEngineThatCannotBeStartedEndsTheRunWithAMessage) {
    // The start directory has neither an engine nor marvek.cfg, so the defaults are used and the
    // start fails.
    start("", "", /*withEngine=*/false);
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_EQ(out(), std::string(BANNER) + "open: marvek.log\ncan't read: marvek.cfg\nuse default setting of marvek.exe\n");
    EXPECT_NE(err().find("ERROR: can't start \"bonanza.exe csa_shogi\""), std::string::npos) << err();
    EXPECT_EQ(err().find("Exit."), std::string::npos);
    // No mailbox file is made when the engine never starts.
    EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "command.g2b"));
}

TEST_F(Skeleton, StartUpClearsTheMailbox) {
    dir = makeStartDir(FAST, "");
    // The stale files are written before the bridge starts; a /EXIT read from them would end the
    // run at once.
    writeFile(dir.engineDir / "command.g2b", "/EXIT\r\n");
    writeFile(dir.engineDir / "command.b2g", "%TORYO\r\n");
    run = startBridge(dir);
    // Three pings show that the run went on past start-up.
    ASSERT_TRUE(receivedAtLeast("ping\n", 3)) << "a stale /EXIT was taken up";
    EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "command.b2g"));
    exitBridge();
}

TEST_F(Skeleton, NoDescriptorOfTheBridgeLeaksIntoTheEngine) {
    if (onWindows()) GTEST_SKIP() << "descriptors are read from /proc";
    start(FAST, "");
    ASSERT_TRUE(receivedAtLeast("ping\n", 2));
    // This /proc file lists the children of the bridge's main thread, separated by spaces.
    std::string children = readFile("/proc/" + std::to_string(run.process.pid) + "/task/" +
                                     std::to_string(run.process.pid) + "/children");
    ASSERT_FALSE(children.empty());
    // The first listed child is taken as the engine.
    std::string enginePid = children.substr(0, children.find(' '));
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + enginePid + "/fd")) {
        // With the error_code overload, a link that can't be read gives an empty path instead of
        // throwing.
        std::error_code ignored;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ignored);
        EXPECT_EQ(target.string().find("marvek.log"), std::string::npos) << "the transcript leaked";
        EXPECT_EQ(target.string().find("marvek.cfg"), std::string::npos);
    }
    exitBridge();
}

}  // namespace
}  // namespace marvek::e2e
