// The bridge speaking USI to the engine that marvek.cfg names: what each of
// the GUI's commands becomes in USI, and what the engine's lines become for
// the GUI. The GUI sees no difference: replies in command.b2g, the end of a
// game in game.csa (which the bridge writes here).
//
// The engine is asked "isready" only before a game, as the field's GUIs do,
// never as a heartbeat: many engines answer it only after a search, and
// some clear their hash on it. Its liveness is its process, the readyok it
// owes (any output within USI_READY_SILENCE_MS keeps the wait going) and
// the deadline of its search, which the clocks give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "config/settings.h"
#include "engine/dialect.h"
#include "engine/line_carry.h"
#include "usi/game.h"
#include "usi/handshake.h"
#include "usi/record.h"
#include "usi/thinking.h"

namespace marvek {

// A search may run this much past the time its clock gives it before it is
// sent "stop", and the "stop" is given as long again for its "bestmove".
inline constexpr std::int64_t USI_SEARCH_GRACE_MS = 10000;
// At most this many reads (1 MiB) in one go before the cycle goes on: far
// more than a search at 100 principal variations prints in a second.
inline constexpr int USI_READS_PER_CYCLE = 256;

enum class UsiSearch { None, Thinking, Pondering };

struct UsiSession {
    UsiGame game;
    UsiRecord record;
    LineCarry lines;  // the line the last chunk of output ended in
    TimeControl timeControl;
    bool ponder = false;          // "ponder on" in the command block
    bool readyAwaited = false;    // "isready" sent, its "readyok" not yet read
    bool everReady = false;       // a "readyok" has been read since the start
    bool newGameOnReady = false;  // "/NEW" waits for the readyok to send "usinewgame"
    bool searchOnReady = false;   // a move asked for before the engine was ever ready
    bool gameAnnounced = false;   // "usinewgame" sent: the game is owed a "gameover"
    UsiSearch search = UsiSearch::None;
    int bestmovesToDiscard = 0;   // answers of searches stopped because the game moved on
    shogi::MoveText ponderMove;   // the GUI move a ponder search expects
    bool stopSent = false;        // the running search was told to stop at its deadline
    std::int64_t searchStartMs = 0;
    std::int64_t searchDeadlineMs = 0;  // "stop" after this; no-response this long after the stop
    std::int64_t guiClockStartMs = 0;
    std::int64_t lastOutputMs = 0;
    char command[POSITION_COMMAND_SIZE] = "";
    char options[LINE_BUFFER_SIZE] = "";  // the USI_OPTION lines sent, those the engine could take
    UsiThinking thinking;  // what the running search has said of itself
    char startFailure[2 * LINE_BUFFER_SIZE] = "";  // why the engine never got ready, for the notice that ends the run
};

// Brings the engine up (usi/start.h: the program found and started in its
// own directory, "usi" answered, the options checked), then sends the
// options. False, with the reason on stderr and in a box, and nothing left
// running, when it cannot.
bool startUsiEngine(UsiSession& session, EngineLink link, const BridgeSettings& settings);

// Once a cycle: false when the engine has gone (`ended`: its output
// closed), left a readyok owed for USI_READY_SILENCE_MS without a word, or
// did not answer a "stop" at its search's deadline; the reason is told.
// Failing its first readyok, the engine never got ready: that is told as a
// failed start, with what to do, in startFailure too.
bool checkUsiEngine(UsiSession& session, EngineLink link, bool ended);

// True while output is awaited (a search or a readyok): the cycle's wait
// then watches the engine's output, so that a bestmove is relayed at once.
bool usiAwaitsOutput(const UsiSession& session);

// A GUI move line with its sign ("+7776FU"): checked against the position,
// then sent as the whole game and a "go"; a move that fails the check is
// named with its reason on stderr and in the transcript, and not sent.
void sendUsiGuiMove(UsiSession& session, EngineLink link, std::string_view line);

// "/MOVE": the engine moves for the side to move.
void sendUsiMoveRequest(UsiSession& session, EngineLink link);

// The GUI's player resigns: "gameover win".
void sendUsiResignation(UsiSession& session, EngineLink link);

// "/NEW": a search stopped, "gameover draw" for a game left unfinished, the
// start position, game.csa afresh, "isready" and, once it is answered,
// "usinewgame".
void sendUsiNewGame(UsiSession& session, EngineLink link);

// True once the engine has been told of the new game ("/READY" may go).
bool usiReadyForGame(const UsiSession& session);

// Handles one chunk of output: "readyok" is kept out of the transcript;
// "bestmove" is played, recorded and handed back as the reply with the
// report of the move (and a ponder search started on its ponder move);
// every other line goes to the transcript as it came, an "info" line of
// the running search also into its view (usi/thinking.h).
void takeUsiOutput(UsiSession& session, EngineLink link, std::string_view chunk, EngineEvents& events);

// Before the engine is closed: a search stopped, "quit", the rest of a last line into the
// transcript, game.csa closed.
void quitUsiEngine(UsiSession& session, EngineLink link);

}  // namespace marvek
