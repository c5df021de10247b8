// The two engine dialects as an end-to-end scenario sees them: the old
// engine ("bonanza.exe csa_shogi", the stand-in in its own dialect) and a
// USI engine (USI_ENGINE naming the same stand-in in its USI mode). A
// scenario that means the same in both is written once, as a TEST_P over a
// table whose rows name their dialect and carry what that dialect gives.
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "fixture.h"

namespace marvek::e2e {

struct EngineDialect {
    std::string_view config;      // marvek.cfg
    std::string_view engineMode;  // standin.cfg's first keys
    std::string_view handshake;   // what the engine is sent before the first heartbeat
    std::string_view upMark;      // the line the engine gets once the bridge is up and polling
    std::string_view heartbeat;   // the question the bridge asks besides the game (left out of sent())
    std::string_view answer;      // its answer, never in the transcript
    bool everyCycle;              // the question comes every cycle (a USI engine gets it before a game only)
    std::string_view startLine;   // on stdout once the engine runs; "@" stands for bonanza/bonanza.exe's full path
    std::string_view echo;        // the settings in force, on stderr
    std::size_t commandWords;     // the engine's command line, program included
    std::string_view recordHeader;
    std::string_view startTranscript;  // what the engine says at its start, as the transcript keeps it
    std::string_view resignedNotice;   // on stderr when the record shows the engine's resignation
    std::string_view noResponseNotice;
};

// USI: polled every 20 ms, with options, so that their order is seen.
inline constexpr std::string_view USI_CONFIG =
    "MONITOR_INTERVAL:20\n"
    "USI_ENGINE:./bonanza.exe\n"
    "USI_OPTION:Skill Level=3\n"
    "USI_OPTION:USI_Hash=16\n";
// The options, in order, after "usiok" and before the first "isready":
// USI_Ponder always, then the user's.
inline constexpr std::string_view PONDER_OFF = "setoption name USI_Ponder value false\n";
inline constexpr std::string_view SETUP =
    "usi\n"
    "setoption name USI_Ponder value false\n"
    "setoption name Skill Level value 3\n"
    "setoption name USI_Hash value 16\n";
// The default command block's "limit time 0 1".
inline constexpr std::string_view GO = "go btime 0 wtime 0 byoyomi 1000\n";

inline constexpr EngineDialect BONANZA = {
    FAST,
    "",
    "",
    "ping\n",
    "ping\n",
    "pong",
    true,
    "start: bonanza.exe csa_shogi\n",
    // A readable marvek.cfg without a command block leaves just "new".
    "set Thread Priority to : -15\nset Monitor Interval to : 20\nset Init-Command to :\nnew\n",
    2,
    "'Stand-in Bonanza 1.0\n$START_TIME:",
    "Stand-in Bonanza 1.0\r\r\n",
    "BONANZA RESIGNED.\n",
    "ERROR: No response from bonanza.",
};

inline constexpr EngineDialect USI = {
    USI_CONFIG,
    "mode=usi\n",
    SETUP,
    "setoption name USI_Hash value 16\n",
    "isready\n",
    "readyok",
    false,
    "start: @\n",
    "set Thread Priority to : -15\nset Monitor Interval to : 20\nset Init-Command to :\nnew\n"
    "set USI Engine to : ./bonanza.exe\n"
    "set USI Option to : Skill Level=3\n"
    "set USI Option to : USI_Hash=16\n",
    1,
    "'Stand-in USI 1.0\n$START_TIME:",
    "id name Stand-in USI 1.0\r\n"
    "id author marvek tests\r\n"
    "option name Skill Level type spin default 20 min -20 max 20\r\n"
    "usiok\r\n",
    // A USI engine is named by its "id name".
    "Stand-in USI 1.0 RESIGNED.\n",
    "ERROR: No response from Stand-in USI 1.0.",
};

// The dialect's start line for this start directory.
std::string startLine(const EngineDialect& dialect, const StartDir& dir);

// "position startpos" with the plies, as a USI engine is sent the game.
std::string position(std::string_view moves);

// "T12     ,'001:05 ": the seconds padded to eight places, the mover's total.
bool isTimeLine(std::string_view line);

// game.csa without its time lines, which depend on the clock; each of them
// is checked for its layout here.
std::string recordMoves(const StartDir& dir);

// A scenario over a table of rows, each naming its `dialect` and its `name`
// (shown after the test's name).
template <typename Row>
class DialectTest : public BridgeTest, public ::testing::WithParamInterface<Row> {
protected:
    void TearDown() override {
        // An engine left behind by a failed scenario must not outlive it.
        killEngines();
        BridgeTest::TearDown();
    }

    const EngineDialect& dialect() const { return *this->GetParam().dialect; }

    // Lays out the start directory for the row's dialect and starts the
    // bridge in it.
    void startIn(std::string_view engineKeys) {
        start(dialect().config, std::string(dialect().engineMode) + std::string(engineKeys));
    }

    // The bridge clears the mailbox while it starts up: a GUI line written
    // before its first heartbeat could be removed unread.
    void startAndWaitForFirstHeartbeat(std::string_view engineKeys) {
        startIn(engineKeys);
        ASSERT_TRUE(receivedAtLeast(dialect().upMark, 1)) << "the bridge did not come up: " << err();
    }

    // What the engine was sent, less the heartbeat.
    std::string sent() const { return withoutLines(received(), dialect().heartbeat); }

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

    // Lets the bridge go through a few cycles: each answered heartbeat sends
    // the next one (an idle USI engine is sent nothing that would show them).
    void letCyclesPass() {
        if (!dialect().everyCycle) {
            std::this_thread::sleep_for(onWindows() ? 600ms : 300ms);
            return;
        }
        std::size_t now = countOf(received(), dialect().heartbeat);
        ASSERT_TRUE(receivedAtLeast(dialect().heartbeat, now + 3)) << "the bridge stopped cycling";
    }
};

template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

}  // namespace marvek::e2e
