// The GUI protocol end to end: commands in command.g2b, replies in
// command.b2g, the engine's moves, the end of a game and the transcript.
// A game and the player's resignation are played in both engine dialects;
// the rest is the old engine's.
#include <string>
#include <thread>
#include <vector>

#include "dialects.h"
#include "fixture.h"

namespace marvek::e2e {
namespace {

using Game = BridgeTest;

// A readable marvek.cfg without a command block leaves just "new".
constexpr std::string_view INIT = "new\n";

class GameTest : public BridgeTest {
protected:
    // Writes a GUI line and waits until the engine has received `expected`
    // in total (pings left out).
    void send(std::string_view line, std::string_view expected) {
        guiWrite(dir, line);
        EXPECT_TRUE(waitUntil([&] { return withoutPings(received()) == expected; }, 10s))
            << "after " << line << " the engine has: " << withoutPings(received());
    }

    bool replyIs(std::string_view bytes) {
        return waitUntil([&] { return reply() == bytes; }, 10s);
    }

    void newGame() {
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply();
    }
};

// --- in either dialect -----------------------------------------------------------

struct WholeGameRow {
    const char* name;
    const EngineDialect* dialect;
    std::string engine;           // standin.cfg: the engine's one move, its line end
    std::string startTranscript;  // what the engine said before /NEW
    std::string toldOfNewGame;    // how the engine learns of it, as received (heartbeat included)
    std::string reply;            // the engine's move in command.b2g
    std::string sent;             // all the engine was sent but the heartbeat
    std::string transcript;       // from /NEW on
};

std::vector<WholeGameRow> wholeGameRows() {
    std::vector<WholeGameRow> rows;
    // The transcript keeps each line as it came, its LF written as CR LF; the
    // old engine's move goes to the GUI with what followed it up to the LF.
    for (std::string eol : {"crlf", "lf"}) {
        const std::string end = eol == "crlf" ? "\r\r\n" : "\r\n";
        const std::string keys = "eol=" + eol + "\n";
        rows.push_back({
            eol == "crlf" ? "bonanza" : "bonanza_lf",
            &BONANZA,
            keys + "moves=3334FU\n",
            "Stand-in Bonanza 1.0" + end,
            "new\n",
            eol == "crlf" ? "-3334FU\r" : "-3334FU",
            "new\n7776FU\n2726FU\n",
            "move3334FU" + end + "info tt 000:01" + end + "resign" + end,
        });
        // A USI engine's lines end CR LF in the transcript whichever it used.
        rows.push_back({
            eol == "crlf" ? "usi" : "usi_lf",
            &USI,
            keys + "moves=3c3d\n",
            std::string(USI.startTranscript),
            // "usinewgame" waits for the answer to an "isready".
            "isready\nusinewgame\n",
            "-3334FU\r",
            std::string(SETUP) + "usinewgame\n" + position("7g7f") + std::string(GO) + position("7g7f 3c3d 2g2f") +
                std::string(GO) + "gameover lose\nquit\n",
            "bestmove 3c3d\r\nbestmove resign\r\n",
        });
    }
    return rows;
}

using WholeGame = DialectTest<WholeGameRow>;

TEST_P(WholeGame, ScriptedFromTheGuiSideToTheEnginesResignation) {
    const WholeGameRow& row = GetParam();
    startAndWaitForFirstHeartbeat(row.engine);
    ASSERT_TRUE(waitUntil([&] { return transcript() == row.startTranscript; }, 10s)) << transcript();
    // The stand-in GUI plays it in three goes, so that the bytes of each
    // reply can be looked at in between.
    std::string output;
    EXPECT_EQ(runGuiScript(dir, "send /NEW\nexpect /READY\n", &output), 0) << output;
    EXPECT_EQ(reply(), "/READY\r\n");
    EXPECT_EQ(readFile(dir.engineDir / "game.csa"), "");  // empty until the first move
    EXPECT_TRUE(received().starts_with(std::string(dialect().handshake) + std::string(dialect().heartbeat)))
        << received();
    // The engine may read it a moment after the GUI has its /READY; that it
    // is told once shows in all it was sent, below.
    EXPECT_TRUE(waitUntil([&] { return received().find(row.toldOfNewGame) != std::string::npos; }, 10s))
        << received();
    EXPECT_EQ(runGuiScript(dir, "send +7776FU\nexpect -3334FU\n", &output), 0) << output;
    EXPECT_EQ(reply(), row.reply);
    EXPECT_EQ(runGuiScript(dir, "send +2726FU\nexpect %TORYO\nsend /EXIT\n", &output), 0) << output;
    EXPECT_EQ(reply(), "%TORYO\r\n");  // through the record watch, whoever keeps the record
    EXPECT_EQ(exitStatus(), 0);

    EXPECT_EQ(sent(), row.sent);
    std::string record = readFile(dir.engineDir / "game.csa");
    EXPECT_TRUE(record.starts_with(dialect().recordHeader)) << record;
    EXPECT_TRUE(recordMoves(dir).ends_with("\nPI\n+\n+7776FU\n-3334FU\n+2726FU\n%TORYO\n")) << record;
    EXPECT_EQ(countOf(record, "\nT"), 4u) << record;
    // Everything the engine said since /NEW but the heartbeat's answers.
    EXPECT_EQ(transcript(), row.transcript);
    EXPECT_EQ(transcript().find(dialect().answer), std::string::npos);
    EXPECT_NE(err().find(dialect().echo), std::string::npos) << err();
    EXPECT_NE(err().find("Initialize... READY.\n"), std::string::npos) << err();
    EXPECT_EQ(countOf(err(), dialect().resignedNotice), 1u) << err();
    EXPECT_NE(out().find(startLine(dialect(), dir)), std::string::npos) << out();
    EXPECT_TRUE(out().ends_with(FAREWELL)) << out();
    EXPECT_EQ(countOf(readFile(dir.engineDir / "standin.args"), "\n"), dialect().commandWords);
    EXPECT_TRUE(engineGone());
}

INSTANTIATE_TEST_SUITE_P(BothDialects, WholeGame, ::testing::ValuesIn(wholeGameRows()), rowName<WholeGameRow>);

struct ResignationRow {
    const char* name;
    const EngineDialect* dialect;
    std::string engine;  // the engine's one move
    std::string sent;    // the game, the resignation last
};

using PlayersResignation = DialectTest<ResignationRow>;

TEST_P(PlayersResignation, IsToldToTheEngineAndNeverAnsweredWithTheEnginesResignation) {
    const ResignationRow& row = GetParam();
    startAndWaitForFirstHeartbeat(row.engine);
    newGame();
    play("+7776FU", "-3334FU\r");
    guiWrite(dir, "%toryo\r\n");  // any case
    ASSERT_TRUE(waitUntil([&] { return sent() == row.sent; }, 10s)) << sent();
    EXPECT_TRUE(waitUntil([&] { return err().find("PLAYER RESIGNED.\n") != std::string::npos; }, 5s)) << err();
    letCyclesPass();
    EXPECT_EQ(reply(), "-3334FU\r");  // no %TORYO for the player's own resignation
    EXPECT_EQ(countOf(err(), dialect().resignedNotice), 0u) << err();
    exitBridge();
}

INSTANTIATE_TEST_SUITE_P(
    BothDialects, PlayersResignation,
    ::testing::Values(
        // The old engine does not know the command (it warns on stderr) but
        // has always been sent it.
        ResignationRow{"bonanza", &BONANZA, "moves=3334FU\n", "new\n7776FU\n%TORYO\n"},
        ResignationRow{"usi", &USI, "moves=3c3d\n",
                       std::string(SETUP) + "usinewgame\n" + position("7g7f") + std::string(GO) + "gameover win\n"}),
    rowName<ResignationRow>);

// --- the old engine ---------------------------------------------------------------

TEST_F(GameTest, MoveLinesAreUpperCasedAndSentWithoutTheirSign) {
    startAndWaitForFirstPing(FAST, "moves=3334FU,8384FU\n");
    newGame();
    send("+7776fu\r\n", std::string(INIT) + "7776FU\n");
    ASSERT_TRUE(replyIs("-3334FU\r"));  // the engine's CR stays, no LF of its own
    // A sign alone: a bare line feed, and the engine now plays "+".
    send("-\r\n", std::string(INIT) + "7776FU\n\n");
    send("/MOVE\r\n", std::string(INIT) + "7776FU\n\nmove\n");
    ASSERT_TRUE(replyIs("+8384FU\r")) << reply();
    exitBridge();
}

TEST_F(GameTest, SlashCommandsInAnyCaseAndNoOtherPercentLineThanTheResignation) {
    startAndWaitForFirstPing(FAST, "");
    // Any % line but "%TORYO" (PlayersResignation) is ignored: the bridge
    // has seen this one once two more pings have come.
    guiWrite(dir, "%KACHI\r\n");
    ASSERT_TRUE(receivedAtLeast("ping\n", countOf(received(), "ping\n") + 2));
    send("/move\r\n", "move\n");
    // A line that differs only in case is a new line; the same line written
    // again is not taken again (given cycles enough to have been seen).
    send("/MOVE\r\n", "move\nmove\n");
    guiWrite(dir, "/MOVE\r\n");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(withoutPings(received()), "move\nmove\n");
    send("/NEWGAME\r\n", std::string("move\nmove\n") + std::string(INIT));
    ASSERT_TRUE(replyIs("/READY\r\n"));
    // After a new game the same line counts again.
    send("/MOVE\r\n", std::string("move\nmove\n") + std::string(INIT) + "move\n");
    guiWrite(dir, "/EXITNOW\r\n");
    EXPECT_EQ(exitStatus(), 0);
}

TEST_F(GameTest, TheSideMarkOutlivesANewGame) {
    startAndWaitForFirstPing(FAST, "moves=3334FU\n");
    newGame();
    guiWrite(dir, "-9394FU\r\n");
    ASSERT_TRUE(replyIs("+3334FU\r"));
    newGame();
    guiWrite(dir, "/MOVE\r\n");  // no GUI move in this game yet
    ASSERT_TRUE(replyIs("+3334FU\r")) << reply();
    exitBridge();
}

TEST_F(GameTest, AMoveCutByTheReadBoundaryIsRelayedWhole) {
    for (std::string_view delivery : {"split:2", "split:6", "with_pong"}) {
        startAndWaitForFirstPing(FAST, "moves=3334FU\nmove_delivery=" + std::string(delivery) + "\nsplit_pause_ms=150\n");
        newGame();
        guiWrite(dir, "+7776FU\r\n");
        EXPECT_TRUE(replyIs("-3334FU\r")) << delivery << ": " << reply();
        // Nothing else is ever written in its place.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(reply(), "-3334FU\r") << delivery;
        exitBridge();
        removeStartDir(dir);
    }
}

TEST_F(GameTest, TheEndOfTheGameIsReportedOnceEvenWhenTheMarkerIsWrittenInPieces) {
    startAndWaitForFirstPing(FAST, "moves=3334FU\nrecord_end_after=2\nmarker=TSUMI\nmarker_pieces=3\nsplit_pause_ms=150\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r"));
    guiWrite(dir, "+2726FU\r\n");
    ASSERT_TRUE(replyIs("%TORYO\r\n")) << reply();
    std::this_thread::sleep_for(200ms);
    exitBridge();
    EXPECT_EQ(countOf(err(), "BONANZA RESIGNED.\n"), 1u) << err();
    EXPECT_NE(readFile(dir.engineDir / "game.csa").find("%TSUMI\n"), std::string::npos);
}

TEST_F(GameTest, ANewGameEmptiesTheTranscriptAndTheMailbox) {
    startAndWaitForFirstPing(FAST, "moves=3334FU\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r"));
    ASSERT_TRUE(waitUntil([&] { return transcript().find("move3334FU") != std::string::npos; }, 5s));
    newGame();
    EXPECT_EQ(transcript().find("move3334FU"), std::string::npos) << transcript();
    exitBridge();
}

TEST_F(GameTest, ExitStillRelaysTheMoveReadInItsCycle) {
    // The move is held back until the next pong, which the bridge reads in
    // the cycle that takes up "/EXIT".
    startAndWaitForFirstPing("MONITOR_INTERVAL:300\n", "moves=3334FU\nmove_delivery=with_pong\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(waitUntil([&] { return withoutPings(received()).ends_with("7776FU\n"); }, 5s));
    guiWrite(dir, "/EXIT\r\n");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(reply(), "-3334FU\r");
}

}  // namespace
}  // namespace marvek::e2e
