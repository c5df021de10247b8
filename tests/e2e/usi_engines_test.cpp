// The bridge against USI engines that behave as the field's real ones do,
// played by the stand-in engine: an engine that answers "isready" only after
// its search or hangs on it, one that loads for long before "readyok", one
// that prints floods and binary noise before its move, one that ponders.
// The long thinks run at the intervals where a heartbeat "isready" used to
// give such engines up.
#include <sstream>
#include <string>
#include <thread>

#include "fixture.h"

namespace marvek::e2e {
namespace {

constexpr std::string_view PONDER_OFF = "setoption name USI_Ponder value false\n";
constexpr std::string_view PONDER_ON = "setoption name USI_Ponder value true\n";

class UsiEngines : public BridgeTest {
protected:
    void startUsi(std::string_view config, std::string_view engineConfig, std::string_view ponderLine = PONDER_OFF) {
        start("USI_ENGINE:./bonanza.exe\n" + std::string(config), "mode=usi\n" + std::string(engineConfig));
        ASSERT_TRUE(receivedAtLeast(ponderLine, 1)) << "the bridge did not come up: " << err();
    }
    bool replyIs(std::string_view bytes, std::chrono::milliseconds deadline = 10s) {
        return waitUntil([&] { return reply() == bytes; }, deadline);
    }
    void newGame() {
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n", 30s)) << "reply: " << reply() << "\nstderr: " << err();
    }
    // No line of the bridge's own about an engine gone silent or given up.
    void expectNoGivingUp() {
        EXPECT_EQ(err().find("No response"), std::string::npos) << err();
        EXPECT_EQ(err().find("ERROR"), std::string::npos) << err();
        EXPECT_EQ(err().find("sent \"stop\""), std::string::npos) << err();
    }
};

// --- long thinks ----------------------------------------------------------------

struct LongThink {
    const char* name;
    const char* engineFault;  // how it takes an "isready" during a search
    int intervalMs;           // 0: the default (1000)
    int thinkMs;
};

class UsiLongThink : public UsiEngines, public ::testing::WithParamInterface<LongThink> {};

TEST_P(UsiLongThink, AnEngineThatMustNotBeAskedIsreadyMidSearchGetsThroughItsThinks) {
    const LongThink& c = GetParam();
    const std::string interval = c.intervalMs > 0 ? "MONITOR_INTERVAL:" + std::to_string(c.intervalMs) + "\n" : "";
    // Byoyomi 20 s: the thinks are within the engine's time.
    startUsi(interval + "COMMAND_BEGIN:\nlimit time 0 20\nCOMMAND_END:\n",
             std::string(c.engineFault) + "moves=3c3d\nthink_ms=" + std::to_string(c.thinkMs) + "\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r", std::chrono::milliseconds(c.thinkMs) + 20s)) << reply() << "\n" << err();
    // Its moves used up, the engine's second long think ends in its
    // resignation, which the GUI learns from the record as for Bonanza.
    guiWrite(dir, "+2726FU\r\n");
    ASSERT_TRUE(replyIs("%TORYO\r\n", std::chrono::milliseconds(c.thinkMs) + 20s)) << reply() << "\n" << err();
    EXPECT_EQ(countOf(received(), "isready\n"), 1u) << received();
    EXPECT_TRUE(received().ends_with("go btime 0 wtime 0 byoyomi 20000\ngameover lose\n")) << received();
    expectNoGivingUp();
    exitBridge();
}

INSTANTIATE_TEST_SUITE_P(
    FieldEngines, UsiLongThink,
    ::testing::Values(LongThink{"ReadyOnlyAfterSearchAtTheDefaultInterval", "isready_after_search=1\n", 0, 15000},
                      LongThink{"ReadyOnlyAfterSearchAt100ms", "isready_after_search=1\n", 100, 8000},
                      LongThink{"HangsOnIsreadyAtTheDefaultInterval", "hang_on_isready_in_search=1\n", 0, 15000},
                      LongThink{"HangsOnIsreadyAt100ms", "hang_on_isready_in_search=1\n", 100, 8000}),
    [](const ::testing::TestParamInfo<LongThink>& info) { return std::string(info.param.name); });

// --- a new game in the middle of a long search ----------------------------------

TEST_F(UsiEngines, ANewGameMidSearchStopsItAndIsReadyInSecondsNotTheRestOfTheSearch) {
    // The engine answers "isready" only once its search is over: the bridge
    // must "stop" it first, then drop the move that answers the "stop".
    startUsi("COMMAND_BEGIN:\nlimit time 0 60\nCOMMAND_END:\n",
             "isready_after_search=1\nmoves=3c3d,8c8d\nthink_ms=40000\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("go btime 0 wtime 0 byoyomi 60000\n"); }, 10s))
        << received();
    guiWrite(dir, "/NEW\r\n");
    // Well inside the 40 s the search would have taken.
    ASSERT_TRUE(waitUntil([&] { return countOf(received(), "usinewgame\n") == 2 && reply() == "/READY\r\n"; }, 25s))
        << reply() << "\n" << received() << "\n" << err();
    EXPECT_TRUE(received().ends_with("stop\ngameover draw\nisready\nusinewgame\n")) << received();
    EXPECT_EQ(readFile(dir.engineDir / "game.csa"), "");
    // The new game starts from the start position with the next answer.
    guiWrite(dir, "+2726FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("moves 2g2f\ngo btime 0 wtime 0 byoyomi 60000\n"); }, 10s))
        << received();
    guiWrite(dir, "/EXIT\r\n");
    EXPECT_EQ(exitStatus(30s), 0);
    EXPECT_TRUE(received().ends_with(
        "position startpos moves 2g2f\ngo btime 0 wtime 0 byoyomi 60000\nstop\ngameover draw\nquit\n"))
        << received();
    EXPECT_EQ(reply(), "/READY\r\n");  // nothing of the stopped searches reached the GUI
}

// --- an engine that loads for long ----------------------------------------------

TEST_F(UsiEngines, AnEngineThatLoadsForLongWithKeepAlivesIsWaitedFor) {
    // 15 s before "readyok", an empty line every 5 s meanwhile.
    startUsi("", "ready_load_ms=15000\nkeepalive_ms=5000\nmoves=3c3d\n");
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(replyIs("/READY\r\n", 40s)) << reply() << "\n" << err();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r")) << reply() << "\n" << err();
    expectNoGivingUp();
    exitBridge();
}

TEST_F(UsiEngines, ExitIsTakenWhileTheEngineIsStillLoading) {
    startUsi("MONITOR_INTERVAL:100\n", "ready_load_ms=60000\nkeepalive_ms=5000\n");
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(receivedAtLeast("isready\n", 1)) << received();
    guiWrite(dir, "/EXIT\r\n");
    // The engine reads nothing while it loads: the bridge ends it after its
    // usual wait at shutdown.
    EXPECT_EQ(exitStatus(20s), 0);
    EXPECT_EQ(reply(), "");
}

// --- floods and noise before the move ------------------------------------------

TEST_F(UsiEngines, FloodsAndNoiseBeforeTheMoveNeitherDelayNorLoseIt) {
    struct Case {
        const char* name;
        const char* output;
        std::size_t atLeast;  // bytes of it in the transcript
    };
    const Case cases[] = {
        {"a MultiPV search of 100 lines, 20 times over", "multipv_lines=2000\n", 2000 * 200},
        {"a 1 MB line without a line end", "long_line_bytes=1048576\n", 1048576},
        {"64 KB of binary bytes", "binary_bytes=65536\n", 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startUsi("MONITOR_INTERVAL:100\n", std::string(c.output) + "moves=3c3d,8c8d\n");
        newGame();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(replyIs("-3334FU\r")) << reply() << "\n" << err();
        guiWrite(dir, "+2726FU\r\n");
        ASSERT_TRUE(replyIs("-8384FU\r")) << reply() << "\n" << err();
        expectNoGivingUp();
        exitBridge();
        EXPECT_GE(transcript().size(), c.atLeast);
        removeStartDir(dir);
    }
}

// --- ponder ---------------------------------------------------------------------

TEST_F(UsiEngines, APonderingEngineGetsPonderhitOrStopAndNothingPonderedReachesTheGui) {
    startUsi("MONITOR_INTERVAL:50\nCOMMAND_BEGIN:\nponder on\nlimit time 0 5\nCOMMAND_END:\n",
             "moves=3c3d,8c8d,4a3b,7a7b\nponder_moves=2g2f,2f2e,,5g5f\nthink_ms=300\n", PONDER_ON);
    EXPECT_TRUE(received().starts_with("usi\n" + std::string(PONDER_ON))) << received();
    newGame();
    const std::string go = "btime 0 wtime 0 byoyomi 5000\n";
    // The engine expects 2g2f; the GUI plays it: ponderhit.
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r")) << reply();
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("go ponder " + go); }, 10s)) << received();
    EXPECT_TRUE(received().ends_with("position startpos moves 7g7f 3c3d 2g2f\ngo ponder " + go)) << received();
    guiWrite(dir, "+2726FU\r\n");
    ASSERT_TRUE(replyIs("-8384FU\r")) << reply() << "\n" << err();
    // It now expects 2f2e; the GUI plays 6i7h: stop, its answer dropped,
    // then the real position and go.
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("go ponder " + go); }, 10s)) << received();
    guiWrite(dir, "+6978KI\r\n");
    ASSERT_TRUE(replyIs("-7172GI\r")) << reply() << "\n" << err();
    const std::string afterMiss =
        "position startpos moves 7g7f 3c3d 2g2f 8c8d 2f2e\ngo ponder " + go + "stop\n" +
        "position startpos moves 7g7f 3c3d 2g2f 8c8d 6i7h\ngo " + go;
    EXPECT_NE(received().find(afterMiss), std::string::npos) << received();
    EXPECT_EQ(countOf(received(), "ponderhit\n"), 1u) << received();
    // A ponder search at /EXIT is stopped, and the game ends undecided,
    // before "quit".
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("go ponder " + go); }, 10s)) << received();
    exitBridge();
    EXPECT_TRUE(received().ends_with("go ponder " + go + "stop\ngameover draw\nquit\n")) << received();
    // The record holds the game's moves only: the stopped ponder search's
    // answer (4a3b) is nowhere.
    const std::string record = readFile(dir.engineDir / "game.csa");
    std::string moves;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        if ((line.starts_with("+") || line.starts_with("-")) && line.size() > 1) moves += line + " ";
    }
    EXPECT_EQ(moves, "+7776FU -3334FU +2726FU -8384FU +6978KI -7172GI ") << record;
    expectNoGivingUp();
}

}  // namespace
}  // namespace marvek::e2e
