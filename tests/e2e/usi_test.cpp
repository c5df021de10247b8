// The bridge speaking USI to the engine that USI_ENGINE names, end to end
// against the stand-in engine in its USI mode: what the engine is sent, what
// the GUI gets in command.b2g, game.csa as the bridge writes it, the
// transcript, and the faults at start and during a game. A whole game, the
// player's resignation, an engine that ends and the engine at the end of
// the run are played in both dialects (game_test.cpp, fault_test.cpp,
// silent_engine_test.cpp).
#include <algorithm>
#include <cstdio>
#include <filesystem>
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
        ASSERT_TRUE(receivedAtLeast("setoption name USI_Ponder value ", 1)) << "the bridge did not come up: " << err();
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

    // The seconds of each time line of game.csa, in order.
    std::vector<long> recordSeconds() const {
        std::vector<long> seconds;
        std::istringstream lines(record());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("T")) seconds.push_back(std::stol(line.substr(1)));
        }
        return seconds;
    }

    // Each "go"'s btime and wtime (a ponder search's too), and what
    // game.csa's times leave of `mainMs` at each of them: the GUI plays
    // Black, the engine answers each of its moves.
    void expectGoClocksFromTheRecord(long mainMs) {
        std::vector<std::pair<long, long>> sentClocks;
        std::istringstream sentLines(sent());
        for (std::string line; std::getline(sentLines, line);) {
            long btime = -1;
            long wtime = -1;
            if (std::sscanf(line.c_str(), "go btime %ld wtime %ld", &btime, &wtime) == 2) {
                sentClocks.emplace_back(btime, wtime);
            }
        }
        std::vector<std::pair<long, long>> recordClocks;
        long used[2] = {0, 0};
        std::vector<long> seconds = recordSeconds();
        for (std::size_t ply = 0; ply < seconds.size(); ++ply) {
            used[ply % 2] += seconds[ply];
            if (ply % 2 == 0) recordClocks.emplace_back(mainMs - 1000 * used[0], mainMs - 1000 * used[1]);
        }
        EXPECT_EQ(sentClocks, recordClocks) << sent() << record();
    }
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
    // The player's resignation is in the record, as the engine's would be.
    EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n-3334FU\n+2726FU\n%TORYO\n");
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
    // One minute each and 5 s a move: each "go" gives the time game.csa
    // leaves each side.
    std::string text = sent();
    EXPECT_EQ(countOf(text, "byoyomi 5000\n"), 2u) << text;
    expectGoClocksFromTheRecord(60000);
}

TEST_F(UsiTest, TheGuisTimeRunsFromItsTurnAndGoAndTheRecordKeepOneClock) {
    // The engine takes 1.3 s a move, the GUI 1.2 s after each reply and
    // after /READY: one second charged to each in game.csa, the same in
    // the next "go".
    startUsi("moves=3c3d,8c8d,7a7b\nthink_ms=1300\n", std::string(USI_CONFIG) +
                                                           "COMMAND_BEGIN:\nlimit time 1 5\nCOMMAND_END:\n");
    newGame();
    const std::pair<std::string_view, std::string_view> moves[] = {
        {"+7776FU", "-3334FU\r"}, {"+2726FU", "-8384FU\r"}, {"+6978KI", "-7172GI\r"}};
    for (const auto& [move, answer] : moves) {
        std::this_thread::sleep_for(1200ms);
        play(move, answer);
    }
    exitBridge();
    EXPECT_EQ(recordSeconds(), (std::vector<long>{1, 1, 1, 1, 1, 1})) << record();
    expectGoClocksFromTheRecord(60000);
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

// Whatever the engine gives that the bridge cannot play ends the game as
// its loss: the GUI is told %TORYO as for a resignation, the engine
// "gameover lose", and the console says why.
TEST_F(UsiTest, ABestmoveThatCannotBePlayedIsTheEnginesLoss) {
    struct Case {
        const char* answer;  // the stand-in's moves= item
        std::string move;    // as the engine gave it
        std::string reason;
    };
    const Case cases[] = {
        {"9g9f", "9g9f", "not your piece on 9g"},
        {"5e5d", "5e5d", "no piece on 5e"},
        {"3a2b", "3a2b", "own piece on 2b"},
        {"3c3d+", "3c3d+", "cannot promote outside the zone"},
        {"B*5e", "B*5e", "no KA in hand"},
        {"3c3e", "3c3e", "the piece cannot move there"},
        {"=bestmove 3c3d3 ponder 2g2f\\n", "3c3d3", "bad notation"},
        {"=bestmove 0000\\n", "0000", "no move at all: the engine has none to give"},
        {"=bestmove (none)\\n", "(none)", "no move at all: the engine has none to give"},
        {"=bestmove\\n", "", "no move given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        startUsi("moves=" + std::string(c.answer) + "\n");
        newGame();
        play("+7776FU", "%TORYO\r\n");
        const std::string warning = "WARNING: the engine's \"bestmove " + c.move + "\" cannot be played here (" +
                                    c.reason + "); Stand-in USI 1.0 loses as if it had resigned";
        EXPECT_NE(err().find(warning + "\n"), std::string::npos) << err();
        EXPECT_NE(transcript().find(warning + "\r\n"), std::string::npos) << transcript();
        const std::string notice =
            "Stand-in USI 1.0 LOSES: its \"bestmove " + c.move + "\" cannot be played (" + c.reason + ").\n";
        EXPECT_TRUE(waitUntil([&] { return err().find(notice) != std::string::npos; }, 10s)) << err();
        EXPECT_TRUE(waitUntil([&] { return sent().ends_with(position("7g7f") + std::string(GO) + "gameover lose\n"); },
                              10s))
            << sent();
        EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n%TORYO\n");
        exitBridge();
        EXPECT_EQ(countOf(sent(), "gameover"), 1u) << sent();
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

// A game begun by a GUI move before any /NEW: its clocks start at that
// move, the engine's resignation reaches the GUI, and the GUI's own
// resignation after it tells the engine nothing more.
TEST_F(UsiTest, AGameBegunWithoutNewEndsForBothSidesOnce) {
    startUsi("moves=\n");  // nothing to play: it resigns
    std::this_thread::sleep_for(2200ms);
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("%TORYO\r\n")) << reply() << "\n" << err();
    EXPECT_TRUE(waitUntil([&] { return countOf(err(), USI.resignedNotice) == 1; }, 10s)) << err();
    // The stand-in logs what it reads as it reads it, maybe after the reply.
    EXPECT_TRUE(waitUntil(
        [&] { return sent().ends_with("usinewgame\n" + position("7g7f") + std::string(GO) + "gameover lose\n"); }, 10s))
        << sent();
    EXPECT_EQ(recordMoves().substr(recordMoves().find("PI\n")), "PI\n+\n+7776FU\n%TORYO\n");
    EXPECT_EQ(recordSeconds().at(0), 0) << record();
    guiWrite(dir, "%TORYO\r\n");
    ASSERT_TRUE(waitUntil([&] { return err().find("PLAYER RESIGNED.\n") != std::string::npos; }, 10s)) << err();
    letCyclesPass();
    exitBridge();
    EXPECT_TRUE(sent().ends_with("gameover lose\nquit\n")) << sent();
    EXPECT_EQ(countOf(sent(), "gameover"), 1u) << sent();
    EXPECT_EQ(countOf(record(), "%TORYO"), 1u) << record();
}

// The engine plays Black and mates the GUI with a bishop: it is told it won
// with its move, game.csa ends with %TSUMI, and the GUI's resignation that
// follows is taken without another word to the engine.
TEST_F(UsiTest, AnEngineThatMatesTheGuiIsToldItWonAtOnce) {
    startUsi("moves=7g7f,2g2f,2f2e,2e2d,2d2c,2c2b+,2b3a,3a4a,2h2a+,B*3a,3a5c\n");
    newGame();
    guiWrite(dir, "-\r\n");
    play("/MOVE", "+7776FU\r");
    const std::pair<std::string_view, std::string_view> moves[] = {
        {"-7162GI", "+2726FU\r"}, {"-6171KI", "+2625FU\r"}, {"-4152KI", "+2524FU\r"}, {"-9394FU", "+2423FU\r"},
        {"-9495FU", "+2322TO\r"}, {"-7161KI", "+2231TO\r"}, {"-8193KE", "+3141TO\r"}, {"-5141OU", "+2821RY\r"},
        {"-4142OU", "+0031KA\r"},
    };
    for (const auto& [move, answer] : moves) play(move, answer);
    play("-4251OU", "+3153KA\r");
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with("gameover win\n"); }, 10s)) << sent();
    EXPECT_TRUE(recordMoves().ends_with("\n-4251OU\n+3153KA\n%TSUMI\n")) << record();
    EXPECT_NE(err().find("Stand-in USI 1.0 (Black (+)) has mated the GUI's side"), std::string::npos) << err();
    guiWrite(dir, "%TORYO\r\n");
    ASSERT_TRUE(waitUntil([&] { return err().find("PLAYER RESIGNED.\n") != std::string::npos; }, 10s)) << err();
    letCyclesPass();
    exitBridge();
    EXPECT_TRUE(sent().ends_with("gameover win\nquit\n")) << sent();
    EXPECT_EQ(reply(), "+3153KA\r");
    EXPECT_EQ(countOf(err(), USI.resignedNotice), 0u) << err();
}

// A game driven to a declaration that holds: the engine (White) walks its
// king into Black's camp taking what the GUI's side offers it (the GUI's
// moves are only checked for their shape, so its pieces may go anywhere),
// then drops ten pieces there and declares: 27 points, all Black's pieces
// but its king in the camp or in hand.
TEST_F(UsiTest, ADeclarationThatHoldsEndsTheGameAsTheEnginesWin) {
    struct Ply {
        const char* gui;
        const char* engine;  // USI, and the reply the GUI gets
        const char* reply;
    };
    const Ply plies[] = {
        // The king down the 5-file, each square offered to it.
        {"+5752FU", "5a5b", "-5152OU"}, {"+1953KY", "5b5c", "-5253OU"}, {"+9954KY", "5c5d", "-5354OU"},
        {"+2955KE", "5d5e", "-5455OU"}, {"+8956KE", "5e5f", "-5556OU"}, {"+3957GI", "5f5g", "-5657OU"},
        // Black's king steps aside; White's takes a pawn, then each piece
        // put beside it.
        {"+5995OU", "5g4g", "-5747OU"}, {"+1746FU", "4g4f", "-4746OU"}, {"+2747FU", "4f4g", "-4647OU"},
        {"+3746FU", "4g4f", "-4746OU"}, {"+6747FU", "4f4g", "-4647OU"}, {"+7746FU", "4g4f", "-4746OU"},
        {"+8747FU", "4f4g", "-4647OU"}, {"+9746FU", "4g4f", "-4746OU"}, {"+8847KA", "4f4g", "-4647OU"},
        {"+2846HI", "4g4f", "-4746OU"}, {"+7947GI", "4f4g", "-4647OU"}, {"+4946KI", "4g4f", "-4746OU"},
        {"+6947KI", "4f4g", "-4647OU"},
        // Ten drops into the camp while Black's king paces.
        {"+9596OU", "R*1i", "-0019HI"}, {"+9695OU", "B*2i", "-0029KA"}, {"+9596OU", "G*3i", "-0039KI"},
        {"+9695OU", "G*5i", "-0059KI"}, {"+9596OU", "S*6i", "-0069GI"}, {"+9695OU", "S*7i", "-0079GI"},
        {"+9596OU", "L*1g", "-0017KY"}, {"+9695OU", "L*2g", "-0027KY"}, {"+9596OU", "N*3g", "-0037KE"},
        {"+9695OU", "N*5g", "-0057KE"},
    };
    std::string moves;
    for (const Ply& ply : plies) moves += std::string(moves.empty() ? "" : ",") + ply.engine;
    startUsi("moves=" + moves + "\nwin_after=" + std::to_string(std::size(plies) + 1) + "\n",
             std::string(USI_CONFIG) + "RECORD_FOLDER:records\n");
    newGame();
    for (const Ply& ply : plies) play(ply.gui, std::string(ply.reply) + "\r");
    guiWrite(dir, "+9596OU\r\n");
    // The notice may hold the bridge (a message box on Windows) until the
    // end of the run acknowledges it.
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with("gameover win\n"); }, 10s)) << sent() << err();
    // The kept game ends with the declaration at once, not at the next game
    // or the end of the run (on Windows the notice's box holds the bridge).
    auto keptKifu = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.root / "records")) {
            if (entry.path().extension() == ".kifu") return readFile(entry.path());
        }
        return std::string();
    };
    if (!onWindows()) {
        EXPECT_TRUE(waitUntil([&] { return keptKifu().find("まで59手で後手の入玉勝ち") != std::string::npos; }, 10s))
            << keptKifu();
    }
    exitBridge();
    EXPECT_NE(keptKifu().find("まで59手で後手の入玉勝ち"), std::string::npos) << keptKifu();
    EXPECT_TRUE(sent().ends_with(std::string(GO) + "gameover win\nquit\n")) << sent();
    EXPECT_EQ(countOf(sent(), "gameover"), 1u) << sent();
    EXPECT_TRUE(recordMoves().ends_with("\n-0057KE\n+9596OU\n%KACHI\n")) << record();
    EXPECT_NE(err().find("ENGINE DECLARED A WIN (entering king): Stand-in USI 1.0, White (-), wins by the 27/28-point "
                         "rule with 27 points and 10 pieces in the enemy camp: %KACHI in game.csa."),
              std::string::npos)
        << err();
    EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
    EXPECT_EQ(reply(), "-0057KE\r");  // the GUI knows no reply for it
}

// A GUI move written while /NEW still waits for the engine's readyok: held
// until "usinewgame" has gone and "/READY" is written, so that the engine's
// move is the last word in command.b2g.
TEST_F(UsiTest, AMoveWrittenBeforeReadyWaitsForUsinewgameAndReady) {
    startUsi("moves=3c3d\nready_load_ms=1500\nkeepalive_ms=500\n");
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(waitUntil([&] { return received().ends_with("isready\n"); }, 10s)) << received();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return err().find("READY.\n") != std::string::npos; }, 10s)) << err();
    ASSERT_TRUE(replyIs("-3334FU\r")) << reply() << "\n" << err();
    letCyclesPass();
    EXPECT_EQ(reply(), "-3334FU\r");
    EXPECT_TRUE(received().ends_with("isready\nusinewgame\n" + position("7g7f") + std::string(GO))) << received();
    exitBridge();
}

// "ponder on", and a search run past its deadline: the "stop" sent then is
// answered with a move and a ponder move, and the engine ponders. When the
// GUI plays another move, the ponder search is stopped too (the engine
// reads nothing else until then), its answer dropped, and the next search's
// move reaches the GUI.
TEST_F(UsiTest, APonderSearchAfterALateStopIsStoppedForAnotherMove) {
    startUsi("moves=3c3d,8c8d,7a7b\nponder_moves=2g2f\nthink_ms=60000\nslow_searches=1\n",
             std::string(USI_CONFIG) + "COMMAND_BEGIN:\nponder on\nCOMMAND_END:\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    // One second of byoyomi and ten of grace.
    ASSERT_TRUE(waitUntil([&] { return reply() == "-3334FU\r"; }, 30s)) << reply() << "\n" << err();
    const std::string ponderGo = "go ponder btime 0 wtime 0 byoyomi 1000\n";
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with(position("7g7f 3c3d 2g2f") + ponderGo); }, 10s)) << sent();
    play("+6978KI", "-7172GI\r");
    EXPECT_NE(sent().find(std::string(GO) + "stop\n" + position("7g7f 3c3d 2g2f") + ponderGo + "stop\n" +
                          position("7g7f 3c3d 6i7h") + std::string(GO)),
              std::string::npos)
        << sent();
    EXPECT_NE(err().find("sent \"stop\""), std::string::npos) << err();
    EXPECT_EQ(err().find("No response"), std::string::npos) << err();
    exitBridge();
    EXPECT_TRUE(recordMoves().ends_with("\n+7776FU\n-3334FU\n+6978KI\n-7172GI\n")) << record();
}

// An engine that gives no bestmove for a stopped ponder search: the next
// search goes out after a bounded wait, and its move is not taken for the
// stopped search's answer.
TEST_F(UsiTest, AStoppedPonderSearchWithoutAnswerShiftsNoMove) {
    startUsi("moves=3c3d,8c8d,7a7b\nponder_moves=2g2f\nsilent_ponder_stop=1\n",
             std::string(USI_CONFIG) + "COMMAND_BEGIN:\nponder on\nCOMMAND_END:\n");
    newGame();
    play("+7776FU", "-3334FU\r");
    const std::string ponderGo = "go ponder btime 0 wtime 0 byoyomi 1000\n";
    ASSERT_TRUE(waitUntil([&] { return sent().ends_with(position("7g7f 3c3d 2g2f") + ponderGo); }, 10s)) << sent();
    play("+6978KI", "-7172GI\r");
    EXPECT_NE(sent().find(ponderGo + "stop\n" + position("7g7f 3c3d 6i7h") + std::string(GO)), std::string::npos)
        << sent();
    EXPECT_NE(err().find("WARNING: Stand-in USI 1.0 gave no bestmove for its stopped search within 3 s; the game "
                         "goes on without it\n"),
              std::string::npos)
        << err();
    exitBridge();
}

}  // namespace
}  // namespace marvek::e2e
