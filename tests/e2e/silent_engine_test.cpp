// An engine that stops writing, freezes, answers late or ignores the end of
// its input. The bridge's read of the engine's output waits one second at
// most, so the heartbeat still counts silent cycles and the GUI's lines are
// still taken; and at its end the bridge leaves no engine behind, in either
// engine dialect.
#include <signal.h>

#include <string>

#include "dialects.h"
#include "fixture.h"

namespace marvek::e2e {
namespace {

// Bounds on waits, not speed checks: eleven silent cycles take about eleven
// seconds, the end of a frozen engine three more.
constexpr auto NO_RESPONSE_DEADLINE = 60s;

constexpr std::string_view NO_RESPONSE = "No response from bonanza.";
constexpr std::string_view TERMINATED = "terminating it";

class SilentEngineTest : public BridgeTest {
protected:
    void TearDown() override {
        // An engine left behind by a failed scenario must not outlive it.
        killEngines();
        BridgeTest::TearDown();
    }

    bool replyIs(std::string_view bytes) {
        return waitUntil([&] { return reply() == bytes; }, 10s);
    }

    // The notice is a message box on Windows, acknowledged by the harness.
    void expectNoResponseNotice() {
        if (!onWindows()) {
            EXPECT_NE(err().find(NO_RESPONSE), std::string::npos) << err();
        }
        EXPECT_TRUE(out().ends_with(FAREWELL)) << out();
    }
};

TEST_F(SilentEngineTest, AnEngineThatNeverWritesEndsTheRunWithTheNotice) {
    struct Case {
        const char* name;
        const char* engine;
        bool terminated;  // the engine does not end at the end of its input
    };
    const Case cases[] = {
        {"alive and reading, never writing", "silent=1\n", false},
        {"neither reading nor writing from the start", "banner=0\nhang_after_pings=0\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(FAST, c.engine);
        // Seen while it runs, so that "gone" below means something.
        ASSERT_GT(theEngine(), 0) << "no engine process found";
        EXPECT_EQ(exitStatus(NO_RESPONSE_DEADLINE), 2);
        expectNoResponseNotice();
        // No answer, so no second ping: eleven cycles read nothing.
        EXPECT_EQ(received(), c.terminated ? "" : "ping\n");
        EXPECT_TRUE(engineGone());
        EXPECT_EQ(err().find(TERMINATED) != std::string::npos, c.terminated) << err();
        removeStartDir(dir);
    }
}

TEST_F(SilentEngineTest, GuiLinesAreTakenWhileTheEngineIsSilent) {
    startAndWaitForFirstPing(FAST, "silent=1\n");
    guiWrite(dir, "/NEW\r\n");
    // The silent stand-in still starts its record, so the game gets ready.
    ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return withoutPings(received()).ends_with("7776FU\n"); }, 10s)) << received();
    // Taken before the eleventh silent cycle, or the status would be 2.
    exitBridge();
    EXPECT_EQ(err().find(NO_RESPONSE), std::string::npos) << err();
    EXPECT_TRUE(engineGone());
}

TEST_F(SilentEngineTest, AnEngineFrozenMidGameEndsTheRunAndIsGoneAfterwards) {
    struct Case {
        const char* name;
        const char* engine;
        bool stopBySignal;
    };
    const Case cases[] = {
        {"hung in its search for the GUI's second move", "moves=3334FU\nhang_after_gui_moves=2\n", false},
        {"stopped by the system (SIGSTOP)", "moves=3334FU\n", true},
    };
    for (const Case& c : cases) {
        if (c.stopBySignal && onWindows()) continue;  // Windows has no stopped state to send
        SCOPED_TRACE(c.name);
        startAndWaitForFirstPing(FAST, c.engine);
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(replyIs("-3334FU\r")) << "reply: " << reply();
        pid_t engine = theEngine();
        ASSERT_GT(engine, 0) << "no engine process found";
        if (c.stopBySignal) {
            ASSERT_EQ(kill(engine, SIGSTOP), 0);
        } else {
            guiWrite(dir, "+2726FU\r\n");
        }
        EXPECT_EQ(exitStatus(NO_RESPONSE_DEADLINE), 2);
        expectNoResponseNotice();
        EXPECT_EQ(reply(), "-3334FU\r");
        EXPECT_TRUE(engineGone());
        EXPECT_NE(err().find(TERMINATED), std::string::npos) << err();
        removeStartDir(dir);
    }
}

struct AtExitRow {
    const char* name;
    const EngineDialect* dialect;
    std::string engine;
    bool terminated;   // it does not end at the end of its input
    std::string sent;  // a short game, and the last words before the input closes
};

using EngineAtExit = DialectTest<AtExitRow>;

TEST_P(EngineAtExit, NoEngineOutlivesTheBridge) {
    const AtExitRow& row = GetParam();
    startAndWaitForFirstHeartbeat(row.engine);
    // Seen while it runs, so that "gone" below means something.
    ASSERT_GT(theEngine(), 0) << "no engine process found";
    newGame();
    play("+7776FU", "-3334FU\r");
    exitBridge();
    EXPECT_EQ(sent(), row.sent);
    EXPECT_TRUE(engineGone());
    EXPECT_EQ(err().find(TERMINATED) != std::string::npos, row.terminated) << err();
    EXPECT_TRUE(out().ends_with(FAREWELL)) << out();
}

const std::string USI_GAME = std::string(SETUP) + "usinewgame\n" + position("7g7f") + std::string(GO);
// A USI engine's game left unfinished at the end of the run ends undecided.
const std::string LEFT = "gameover draw\nquit\n";

INSTANTIATE_TEST_SUITE_P(
    BothDialects, EngineAtExit,
    ::testing::Values(
        // The old engine is told nothing: the end of its input ends it.
        AtExitRow{"bonanza_ignoring_the_end_of_its_input", &BONANZA, "moves=3334FU\nignore_end_of_input=1\n", true,
                  "new\n7776FU\n"},
        // The real engine's way: it sees no difference.
        AtExitRow{"bonanza_ending_there", &BONANZA, "moves=3334FU\n", false, "new\n7776FU\n"},
        AtExitRow{"usi_staying_after_quit", &USI, "moves=3c3d\nlinger_ms=60000\n", true, USI_GAME + LEFT},
        AtExitRow{"usi_ending_on_quit", &USI, "moves=3c3d\n", false, USI_GAME + LEFT}),
    rowName<AtExitRow>);

TEST_F(SilentEngineTest, AnEngineThatAnswersEveryPingLateKeepsTheRunGoing) {
    // Each answer comes 1.5 s after its ping, past one read's bound: a
    // cycle without answer, then one with it. Nine answers take longer than
    // eleven silent cycles would.
    startAndWaitForFirstPing(FAST, "pong_delay_ms=1500\n");
    ASSERT_TRUE(receivedAtLeast("ping\n", 9, NO_RESPONSE_DEADLINE)) << err();
    EXPECT_FALSE(hasExited(run.process)) << err();
    exitBridge();
    EXPECT_EQ(err().find(NO_RESPONSE), std::string::npos) << err();
}

}  // namespace
}  // namespace marvek::e2e
