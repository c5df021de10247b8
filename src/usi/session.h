// The bridge speaking USI to the engine that marvek.cfg names: what each of
// the GUI's commands becomes in USI, and what the engine's lines become for
// the GUI. The GUI sees no difference: replies in command.b2g, the end of a
// game in game.csa (which the bridge writes here), the same heartbeat rules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "config/settings.h"
#include "engine/dialect.h"
#include "engine/line_carry.h"
#include "usi/game.h"
#include "usi/record.h"

namespace marvek {

inline constexpr int USI_HANDSHAKE_MS = 10000;  // "usi" must be answered by "usiok" within this

struct UsiSession {
    UsiGame game;
    UsiRecord record;
    LineCarry lines;  // the line the last chunk of output ended in
    TimeControl timeControl;
    int readyoksAwaited = 0;        // "isready" sent and not answered yet
    int readyoksBeforeNewGame = 0;  // > 0: "usinewgame" goes after that many more "readyok"
    bool searching = false;         // a "go" awaits its "bestmove"
    int bestmovesToDiscard = 0;     // answers of searches stopped by "/NEW" or a resignation
    std::int64_t searchStartMs = 0;
    std::int64_t guiClockStartMs = 0;
    char command[POSITION_COMMAND_SIZE] = "";
};

// Starts the program, asks "usi" and waits for "usiok" (what the engine says
// meanwhile goes to the transcript), then sends the options. False, with the
// reason on stderr and the program terminated, when it is missing or is no
// USI engine.
bool startUsiEngine(UsiSession& session, EngineLink link, const BridgeSettings& settings);

// The heartbeat's "ping": "isready", unless one is still unanswered.
void sendUsiHeartbeat(UsiSession& session, EngineLink link);

// A GUI move line with its sign ("+7776FU"): checked against the position,
// then sent as the whole game and a "go"; a move that fails the check is
// named with its reason on stderr and in the transcript, and not sent.
void sendUsiGuiMove(UsiSession& session, EngineLink link, std::string_view line);

// "/MOVE": the engine moves for the side to move.
void sendUsiMoveRequest(UsiSession& session, EngineLink link);

// The GUI's player resigns: "gameover win".
void sendUsiResignation(UsiSession& session, EngineLink link);

// "/NEW": the start position, game.csa afresh, "isready" and, once it is
// answered, "usinewgame".
void sendUsiNewGame(UsiSession& session, EngineLink link);

// True once the engine has been told of the new game ("/READY" may go).
bool usiReadyForGame(const UsiSession& session);

// Handles one chunk of output: "readyok" answers the heartbeat and is kept
// out of the transcript; "bestmove" is played, recorded and handed back as
// the reply; every other line goes to the transcript as it came.
void takeUsiOutput(UsiSession& session, EngineLink link, std::string_view chunk, EngineEvents& events);

// Before the engine is closed: "quit", the rest of a last line into the
// transcript, game.csa closed.
void quitUsiEngine(UsiSession& session, EngineLink link);

}  // namespace marvek
