// The GUI protocol end to end: commands in command.g2b, replies in
// command.b2g, the engine's moves, the end of a game and the transcript.
#include <string>
#include <thread>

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

TEST_F(GameTest, AWholeShortGameScriptedFromTheGuiSide) {
    startAndWaitForFirstPing(FAST, "moves=3334FU\n");
    std::string output;
    int status = runGuiScript(dir,
                              "send /NEW\n"
                              "expect /READY\n"
                              "send +7776FU\n"
                              "expect -3334FU\n"
                              "send +2726FU\n"
                              "expect %TORYO\n"
                              "send /EXIT\n",
                              &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(withoutPings(received()), std::string(INIT) + "7776FU\n2726FU\n");
    EXPECT_NE(err().find("Initialize... READY.\n"), std::string::npos) << err();
    EXPECT_EQ(countOf(err(), "BONANZA RESIGNED.\n"), 1u) << err();
    EXPECT_TRUE(out().ends_with(FAREWELL));
    // The engine's move line reaches the transcript with its CR doubled.
    EXPECT_NE(transcript().find("move3334FU\r\r\n"), std::string::npos) << transcript();
    EXPECT_NE(transcript().find("resign\r\r\n"), std::string::npos);
    EXPECT_EQ(transcript().find("pong"), std::string::npos);
}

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

TEST_F(GameTest, ResignationAndSlashCommandsInAnyCase) {
    startAndWaitForFirstPing(FAST, "");
    send("%toryo\r\n", "%TORYO\n");
    EXPECT_TRUE(waitUntil([&] { return err().find("PLAYER RESIGNED.\n") != std::string::npos; }, 5s));
    send("%KACHI\r\n", "%TORYO\n");  // any other % line is ignored...
    send("/move\r\n", "%TORYO\nmove\n");  // ...but this one is taken
    // A line that differs only in case is a new line; the same line written
    // again is not taken again (given cycles enough to have been seen).
    send("/MOVE\r\n", "%TORYO\nmove\nmove\n");
    guiWrite(dir, "/MOVE\r\n");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(withoutPings(received()), "%TORYO\nmove\nmove\n");
    send("/NEWGAME\r\n", std::string("%TORYO\nmove\nmove\n") + std::string(INIT));
    ASSERT_TRUE(replyIs("/READY\r\n"));
    // After a new game the same line counts again.
    send("/MOVE\r\n", std::string("%TORYO\nmove\nmove\n") + std::string(INIT) + "move\n");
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
