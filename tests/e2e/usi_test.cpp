// The bridge speaking USI to the engine that USI_ENGINE names, end to end
// against the stand-in engine in its USI mode: what the engine is sent, what
// the GUI gets in command.b2g, game.csa as the bridge writes it, the
// transcript, and the faults at start and during a game. A whole game, the
// player's resignation, an engine that ends and the engine at the end of
// the run are played in both dialects (game_test.cpp, fault_test.cpp,
// silent_engine_test.cpp).
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "dialects.h"
#include "fixture.h"

namespace marvek::e2e {
namespace {

class UsiTest : public BridgeTest {
protected:
    void startUsi(std::string_view engineConfig, std::string_view config = USI_CONFIG) {
        start(config, "mode=usi\n" + std::string(engineConfig));
        ASSERT_TRUE(receivedAtLeast(PONDER_OFF, 1)) << "the bridge did not come up: " << err();
    }

    // What the engine was sent, less the "isready" before each game (counted
    // where it matters).
    std::string sent() const { return withoutLines(received(), "isready\n"); }
    bool engineGets(std::string_view expected) {
        return waitUntil([&] { return sent() == expected; }, 10s);
    }
    bool replyIs(std::string_view bytes) {
        return waitUntil([&] { return reply() == bytes; }, 10s);
    }
    void newGame() {
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply() << "\nstderr: " << err();
    }
    // The GUI plays `line` and the engine answers `answer` in command.b2g.
    void play(std::string_view line, std::string_view answer) {
        guiWrite(dir, std::string(line) + "\r\n");
        ASSERT_TRUE(replyIs(answer)) << "after " << line << ": " << reply() << "\nstderr: " << err();
    }
    // Lets the bridge go through a few cycles (an idle USI engine is sent
    // nothing that would show them).
    void letCyclesPass() { std::this_thread::sleep_for(onWindows() ? 600ms : 300ms); }

    std::string record() const { return readFile(dir.engineDir / "game.csa"); }
    std::string recordMoves() const { return e2e::recordMoves(dir); }
};

// --- games --------------------------------------------------------------------

// What the resignation itself tells the engine and the GUI, in both
// dialects: PlayersResignation (game_test.cpp); here, what follows it.

TEST_F(UsiTest, IsreadyComesOnlyBeforeAGameAndAnIdleEngineIsSentNothing) {
    // At the default interval: the engine's 2.3 s search is relayed as soon
    // as it ends, and the record gives it the whole seconds it used.
    startUsi("moves=3c3d,8c8d\nthink_ms=2300\n", "USI_ENGINE:./bonanza.exe\n");
    EXPECT_EQ(countOf(received(), "isready\n"), 0u);
    newGame();
    EXPECT_EQ(received(), "usi\n" + std::string(PONDER_OFF) + "isready\nusinewgame\n");
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return reply() == "-3334FU\r"; }, 10s)) << reply() << "\n" << err();
    const std::string afterMove = received();
    std::this_thread::sleep_for(2500ms);  // two cycles and more of an idle engine
    EXPECT_EQ(received(), afterMove);
    EXPECT_EQ(countOf(received(), "isready\n"), 1u);
    // The engine's move: T2 for 2.3 s; the GUI's, made at once, T0 or T1.
    std::istringstream lines(record());
    std::vector<std::string> times;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("T")) times.push_back(line.substr(0, line.find(' ')));
    }
    ASSERT_EQ(times.size(), 2u) << record();
    EXPECT_EQ(times[1], "T2") << record();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(replyIs("/READY\r\n")) << reply();
    EXPECT_TRUE(received().ends_with(position("7g7f") + std::string(GO) + "gameover draw\nisready\nusinewgame\n"))
        << received();
    EXPECT_EQ(countOf(received(), "isready\n"), 2u);
    exitBridge();
}

TEST_F(UsiTest, AMoveBeforeAnyNewGameWaitsForTheEngineToBeReady) {
    startUsi("moves=3c3d\nready_load_ms=1500\nkeepalive_ms=500\n");
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r")) << reply() << "\n" << err();
    EXPECT_TRUE(received().ends_with("isready\nusinewgame\n" + position("7g7f") + std::string(GO))) << received();
    exitBridge();
}

TEST_F(UsiTest, TheEngineMovesFirstOnMoveAndThePlayersResignationEndsTheGame) {
    startUsi("moves=7g7f,2g2f\n");
    newGame();
    // A GUI playing White says so with a lone sign first: no move, and
    // nothing to tell a USI engine, whose side follows from the position.
    guiWrite(dir, "-\r\n");
    letCyclesPass();
    play("/MOVE", "+7776FU\r");
    play("-3334FU", "+2726FU\r");
    ASSERT_TRUE(engineGets(std::string(SETUP) + "usinewgame\n" + position("") +
                           std::string(GO) + position("7g7f 3c3d") + std::string(GO)))
        << sent();
    guiWrite(dir, "%TORYO\r\n");
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with("gameover win\n"); }, 10s)) << sent();
    // The game is over: a move and /MOVE go nowhere.
    guiWrite(dir, "-8384FU\r\n");
    letCyclesPass();
    guiWrite(dir, "/MOVE\r\n");
    letCyclesPass();
    EXPECT_TRUE(sent().ends_with("gameover win\n")) << sent();
    EXPECT_EQ(reply(), "+2726FU\r");  // no %TORYO for the player's own resignation
    EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n-3334FU\n+2726FU\n");
    EXPECT_NE(err().find("WARNING: the GUI's move \"-8384FU\" is not sent to the engine: the game is over; start a "
                         "new one with /NEW\n"),
              std::string::npos)
        << err();
    EXPECT_NE(err().find("WARNING: /MOVE is not sent to the engine: the game is over; start a new one with /NEW\n"),
              std::string::npos)
        << err();
    EXPECT_EQ(countOf(err(), USI.resignedNotice), 0u);
    EXPECT_EQ(countOf(err(), "WARNING"), 2u) << err();  // none for the lone sign
    // A new game is played from the start again.
    newGame();
    play("/MOVE", "+7776FU\r");
    EXPECT_TRUE(sent().ends_with("gameover win\nusinewgame\n" + position("") + std::string(GO))) << sent();
    EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n");
    exitBridge();
}

TEST_F(UsiTest, CapturesPromotionsAndDropsInBothNotations) {
    // Bishops exchanged on 22 and each dropped again; the engine's answers
    // as engines write them, with a ponder move and extra blanks.
    startUsi("moves=3c3d,=bestmove 3a2b ponder B*5e\\n,=bestmove  B*4e \\n\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    play("+8822UM", "-3122GI\r");
    play("+0055KA", "-0045KA\r");
    EXPECT_TRUE(sent().ends_with(position("7g7f 3c3d 8h2b+ 3a2b B*5e") + std::string(GO))) << sent();
    EXPECT_TRUE(recordMoves().ends_with("\n+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0055KA\n-0045KA\n")) << record();
    exitBridge();
}

TEST_F(UsiTest, AWinDeclaredWithoutTheRightIsTheEnginesLoss) {
    // The engine declares after two moves from the start: its king is
    // still at home. The GUI sees it resign, through the record watch.
    startUsi("moves=3c3d\nwin_after=2\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    play("+2726FU", "%TORYO\r\n");
    EXPECT_TRUE(recordMoves().ends_with("\n+2726FU\n%TORYO\n")) << record();
    EXPECT_TRUE(sent().ends_with(std::string(GO) + "gameover lose\n")) << sent();
    const std::string warning =
        "WARNING: Stand-in USI 1.0 declared a win it does not have (its king is not in the enemy camp: 0 points, 0 "
        "pieces in the enemy camp); it loses as if it had resigned\n";
    EXPECT_NE(err().find(warning), std::string::npos) << err();
    EXPECT_NE(transcript().find("bestmove win"), std::string::npos) << transcript();
    EXPECT_EQ(countOf(err(), "DECLARED A WIN"), 0u) << err();
    exitBridge();
}

TEST_F(UsiTest, ANewGameStopsASearchAndDropsItsMove) {
    startUsi("moves=3c3d\nthink_ms=2000\n");  // time enough for /MOVE and /NEW, also under Wine
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with(GO); }, 10s)) << sent();
    // The engine is thinking already: neither a move nor /MOVE is sent.
    guiWrite(dir, "+2726FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return err().find("WARNING: the GUI's move") != std::string::npos; }, 10s)) << err();
    guiWrite(dir, "/MOVE\r\n");
    ASSERT_TRUE(waitUntil([&] { return err().find("WARNING: /MOVE") != std::string::npos; }, 10s)) << err();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(waitUntil([&] { return countOf(received(), "usinewgame\n") == 2 && reply() == "/READY\r\n"; }, 10s))
        << reply() << "\n" << sent();
    EXPECT_TRUE(sent().ends_with(position("7g7f") + std::string(GO) + "stop\ngameover draw\nusinewgame\n")) << sent();
    EXPECT_NE(err().find("WARNING: the GUI's move \"+2726FU\" is not sent to the engine: the engine is "
                                      "still thinking about its move\n"
                                      "WARNING: /MOVE is not sent to the engine: it is thinking already\n"),
              std::string::npos)
        << err();
    // The stopped search's bestmove came and went unrelayed.
    ASSERT_TRUE(waitUntil([&] { return transcript().find("bestmove 3c3d") != std::string::npos; }, 10s));
    EXPECT_EQ(reply(), "/READY\r\n");
    EXPECT_EQ(record(), "");
    play("+2726FU", "-3334FU\r");
    EXPECT_TRUE(sent().ends_with("usinewgame\n" + position("2g2f") + std::string(GO))) << sent();
    exitBridge();
}

TEST_F(UsiTest, TheOldEnginesCommandsAreNamedAndLimitTimeSetsTheClocks) {
    startUsi("moves=3c3d,8c8d\n", std::string(USI_CONFIG) +
                                      "COMMAND_BEGIN:\n"
                                      "new\n"
                                      "book on\n"
                                      "limit time 1 5\n"
                                      "ponder off\n"
                                      "COMMAND_END:\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    play("+2726FU", "-8384FU\r");
    exitBridge();
    // "ponder off" has its meaning here: no word about it.
    EXPECT_EQ(countOf(err(), "WARNING: marvek.cfg: \"book on\" in the command block is for bonanza.exe and is not "
                             "sent to the USI engine (only \"limit time A B\" and \"ponder on|off\" are used there); "
                             "a USI engine's own book is set with USI_OPTION\n"),
              1u)
        << err();
    EXPECT_EQ(countOf(err(), "WARNING: marvek.cfg: "), 1u) << err();
    for (std::string_view command : {"book", "go ponder", "limit", "new\n"}) {
        EXPECT_EQ(countOf(received(), command), 0u) << command;
    }
    // One minute each and 5 s a move; the GUI's own time runs from the
    // start of the game to its move, the engine's from "go" to "bestmove".
    std::string text = sent();
    std::vector<std::pair<long, long>> clocks;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        long btime = -1;
        long wtime = -1;
        long byoyomi = -1;
        if (line.starts_with("go ")) {
            EXPECT_EQ(std::sscanf(line.c_str(), "go btime %ld wtime %ld byoyomi %ld", &btime, &wtime, &byoyomi), 3) << line;
            EXPECT_EQ(byoyomi, 5000) << line;
            clocks.emplace_back(btime, wtime);
        }
    }
    ASSERT_EQ(clocks.size(), 2u) << text;
    EXPECT_LT(clocks[0].first, 60000) << text;
    EXPECT_EQ(clocks[0].second, 60000) << text;
    EXPECT_LE(clocks[1].first, clocks[0].first) << text;
    EXPECT_GT(clocks[1].first, 0) << text;
    EXPECT_LE(clocks[1].second, 60000) << text;
}

// Where a bare name is looked for, and every way an engine fails to start:
// usi_setup_test.cpp.
TEST_F(UsiTest, TheProgramIsFoundFromTheEngineDirectoryAndRunsInItsOwn) {
    struct Case {
        std::string configured;                  // USI_ENGINE as written, "@" for the start directory
        std::filesystem::path programDirectory;  // below the engine directory
    };
    std::vector<Case> cases = {
        {"./bonanza.exe", ""},
        {"usi engines/my engine.exe", "usi engines"},
        {"@/bonanza/usi engines/my engine.exe", "usi engines"},
    };
    if (onWindows()) cases.push_back({".\\usi engines\\my engine.exe", "usi engines"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        dir = makeStartDir("", "", c.programDirectory.empty());
        std::string configured = c.configured;
        if (configured.starts_with("@")) {
            configured = bridgePath(dir.root) + configured.substr(1);
            if (onWindows()) std::replace(configured.begin(), configured.end(), '/', '\\');
        }
        std::filesystem::path programDirectory = dir.engineDir / c.programDirectory;
        if (!c.programDirectory.empty()) {
            std::filesystem::create_directories(programDirectory);
            std::filesystem::copy_file(launch().engine, programDirectory / "my engine.exe");
        }
        writeFile(programDirectory / "standin.cfg", "mode=usi\nmoves=3c3d\n");
        writeFile(dir.root / "marvek.cfg", "MONITOR_INTERVAL:20\nUSI_ENGINE:" + configured + "\n");
        run = startBridge(dir);
        // The engine writes its files into its working directory.
        auto programReceived = [&] { return readFile(programDirectory / "standin.received"); };
        ASSERT_TRUE(waitUntil([&] { return programReceived().starts_with("usi\n" + std::string(PONDER_OFF)); }, 10s))
            << err() << "\n" << programReceived();
        newGame();
        play("+7776FU", "-3334FU\r");
        exitBridge();
        // The start notice names the file found, as a full path.
        const std::filesystem::path started =
            programDirectory / (c.programDirectory.empty() ? "bonanza.exe" : "my engine.exe");
        EXPECT_NE(out().find("start: " + bridgePath(started) + "\n"), std::string::npos) << out();
        EXPECT_EQ(countOf(readFile(programDirectory / "standin.args"), "\n"), 1u);
        EXPECT_TRUE(recordMoves().ends_with("+7776FU\n-3334FU\n")) << record();  // in the engine directory
        removeStartDir(dir);
    }
}

// --- faults -------------------------------------------------------------------

TEST_F(UsiTest, AnEngineThatFallsSilentMidSearchIsStoppedAtItsDeadlineThenLeft) {
    startUsi("moves=3c3d\nhang_after_gui_moves=2\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    guiWrite(dir, "+2726FU\r\n");
    // One second of byoyomi and ten of grace, then ten for the stop.
    EXPECT_EQ(exitStatus(60s), 2);
    EXPECT_EQ(reply(), "-3334FU\r");
    // It takes no notice of "stop" and "quit"; it ends once the bridge
    // closes its input.
    EXPECT_TRUE(sent().ends_with(position("7g7f 3c3d 2g2f") + std::string(GO) + "stop\nquit\n")) << sent();
    EXPECT_NE(err().find("WARNING: Stand-in USI 1.0 is still thinking 10 s past the time its clock gave it; sent \"stop\"\n"),
              std::string::npos) << err();
    EXPECT_NE(err().find("ERROR: Stand-in USI 1.0 did not answer \"stop\" with a bestmove within 10 s\n"),
              std::string::npos) << err();
    EXPECT_FALSE(runsFrom(dir));
    if (!onWindows()) {
        EXPECT_NE(err().find(USI.noResponseNotice), std::string::npos) << err();
    }
}

TEST_F(UsiTest, AGuiMoveThatIsNoMoveInThePositionIsNotSent) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"+5554FU", "no piece on 55"},
        {"+3334FU", "not your piece on 33"},
        {"-3334FU", "Black (+) is to move"},
        {"+0055KA", "no KA in hand"},
        {"+7776TO", "cannot promote outside the zone"},
        {"+7776KA", "piece on 77 is FU, not KA"},
        {"+7776", "bad notation"},
    };
    startUsi("moves=3c3d\n");
    newGame();
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string warning = "WARNING: the GUI's move \"" + std::string(c.line) +
                              "\" is not sent to the engine: " + c.reason;
        guiWrite(dir, std::string(c.line) + "\r\n");
        ASSERT_TRUE(waitUntil([&] { return err().find(warning + "\n") != std::string::npos; }, 10s))
            << err();
        expected += warning + "\r\n";  // the transcript's line end
    }
    letCyclesPass();
    EXPECT_EQ(transcript(), expected);
    EXPECT_EQ(reply(), "/READY\r\n");
    EXPECT_EQ(record(), "");
    EXPECT_TRUE(sent().ends_with("usinewgame\n")) << sent();
    // The position is untouched: the next good move is the game's first.
    play("+7776FU", "-3334FU\r");
    EXPECT_TRUE(sent().ends_with("usinewgame\n" + position("7g7f") + std::string(GO))) << sent();
    exitBridge();
}

TEST_F(UsiTest, ABestmoveThatCannotBePlayedIsNotRelayed) {
    struct Case {
        const char* answer;  // the stand-in's moves= item
        std::string warning;
    };
    const Case cases[] = {
        {"9g9f", "\"bestmove 9g9f\" cannot be played here (not your piece on 9g)"},
        {"7g7f", "\"bestmove 7g7f\" cannot be played here (no piece on 7g)"},  // Black's pawn has left
        {"3a2b", "\"bestmove 3a2b\" cannot be played here (own piece on 2b)"},
        {"3c3d+", "\"bestmove 3c3d+\" cannot be played here (cannot promote outside the zone)"},
        {"B*5e", "\"bestmove B*5e\" cannot be played here (no KA in hand)"},
        {"=bestmove 3c3d3 ponder 2g2f\\n", "\"bestmove 3c3d3\" cannot be played here (bad notation)"},
        {"=bestmove\\n", "\"bestmove \" cannot be played here (bad notation)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        startUsi("moves=" + std::string(c.answer) + "\n");
        newGame();
        guiWrite(dir, "+7776FU\r\n");
        std::string warning = "WARNING: the engine's " + c.warning + "; it is not relayed to the GUI";
        ASSERT_TRUE(waitUntil([&] { return err().find(warning + "\n") != std::string::npos; }, 10s))
            << err();
        letCyclesPass();
        EXPECT_EQ(reply(), "/READY\r\n");
        EXPECT_NE(transcript().find(warning + "\r\n"), std::string::npos) << transcript();
        EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n");
        exitBridge();
        removeStartDir(dir);
    }
}

// --- the engine's thinking on the console -------------------------------------

// The console lines of the engine's moves: stderr's lines that start with a
// ply number.
std::vector<std::string> moveLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);) {
        if (line.size() > 5 && line[3] >= '0' && line[3] <= '9' && line[4] == ' ') lines.push_back(line);
    }
    return lines;
}

// The line of each engine move, with what its search said, the time left
// out (it is the clock's); redirected, no status line is ever written,
// though the engine thinks for a while.
TEST_F(UsiTest, TheConsoleShowsALineForEachEngineMove) {
    startUsi("moves=3c3d,8c8d,3a2b\nthink_ms=400\n"
             "info_lines=depth 12 seldepth 20 score cp -35 nodes 1234567 nps 850000 pv 3c3d 2g2f 8c8d,,"
             "depth 9 score mate 3 pv 3a2b\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    play("+2726FU", "-8384FU\r");
    play("+8822UM", "-3122GI\r");
    const std::vector<std::string> lines = moveLines(err());
    ASSERT_EQ(lines.size(), 3u) << err();
    EXPECT_TRUE(lines[0].starts_with("   2 △３四歩(33)      -35 (先手 +35)  d12/20  1.2M 850k/s  0.")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("s  ▲２六歩△８四歩")) << lines[0];
    // An engine that says nothing of its search: the move and its time.
    EXPECT_TRUE(lines[1].starts_with("   4 △８四歩(83)  0.")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("s")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("   6 △同　銀(31)      詰み 3手 (後手勝ち)  d9  0.")) << lines[2];
    EXPECT_EQ(err().find('\r'), std::string::npos) << err();
    EXPECT_EQ(countOf(err(), "thinking "), 0u) << err();
    exitBridge();
}

TEST_F(UsiTest, ShowThinkingOffShowsNothingOfTheSearch) {
    startUsi("moves=3c3d\ninfo_lines=depth 12 score cp -35 pv 3c3d\n",
             std::string(USI_CONFIG) + "SHOW_THINKING:0\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    EXPECT_TRUE(moveLines(err()).empty()) << err();
    EXPECT_EQ(countOf(err(), "△"), 0u) << err();
    EXPECT_NE(err().find("set Show Thinking to : 0\n"), std::string::npos) << err();
    exitBridge();
}

}  // namespace
}  // namespace marvek::e2e
