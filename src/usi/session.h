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
//
// The session is two states and what waits on them: what the engine is
// doing (UsiTask: what it owes the bridge) and where the game is
// (UsiGameStage, with its end). Each event is one function below; what
// cannot go to the engine yet waits in UsiOwed and goes, in that order,
// as soon as the engine owes nothing. The transitions:
//
//   task       | GUI move / "/MOVE"       | "%TORYO", "/NEW"        | engine line          | deadline (check)
//   -----------+--------------------------+-------------------------+----------------------+---------------------
//   Unready    | search waits: "isready"  | ends / sets up the game | -                    | -
//              |   -> Loading             |                         |                      |
//   Loading,   | search waits             | ends / sets up the game | readyok -> Idle      | silent too long: the
//   Readying   |                          |                         |                      |   run ends
//   Idle       | "position", "go"         | "gameover ...";         | bestmove: dropped,   | -
//              |   -> Searching           |   /NEW: "isready"       |   with a warning     |
//   Searching  | refused (it thinks)      | "stop" -> Stopping,     | bestmove: played     | "stop" -> Hurried
//              |                          |   the rest waits        |   -> Idle            |
//   Hurried    | refused (it thinks)      | -> Stopping, waits      | bestmove: played     | the run ends
//   Pondering  | the ponder move:         | "stop" -> Stopping,     | bestmove: dropped,   | -
//              |   "ponderhit" -> Search- |   the rest waits        |   with a warning     |
//              |   ing; else "stop" ->    |                         |                      |
//              |   Stopping, search waits |                         |                      |
//   Stopping   | search waits             | the rest waits          | bestmove: dropped    | no answer: taken as
//              |                          |                         |   -> Idle            |   none -> Idle
//
// A played bestmove may end the game (resign, a declaration, a move that
// mates, one that cannot be played); after it the engine ponders on its
// ponder move when "ponder on". The game: Set (the start position; the
// engine not yet told), Announced ("usinewgame" sent: a "gameover" is owed
// it), Ended (its one "gameover" sent or owed; GUI moves and a second
// "%TORYO" are taken and ignored). "/NEW" sets the game up afresh
// ("gameover draw" for one Announced and not Ended); a search asked in a
// Set game is announced first ("isready", its readyok, "usinewgame"), and
// after "/NEW" it also waits for "/READY" to reach the GUI.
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
// A search stopped because the game moved on answers at once in every
// engine seen; one that owes its answer this long is taken to give none,
// and what waited goes to the engine.
inline constexpr std::int64_t USI_STOPPED_ANSWER_MS = 3000;
// At most this many reads (1 MiB) in one go before the cycle goes on: far
// more than a search at 100 principal variations prints in a second.
inline constexpr int USI_READS_PER_CYCLE = 256;

// What the engine is doing, and so what it owes the bridge.
enum class UsiTask : std::uint8_t {
    Unready,    // never asked "isready"
    Loading,    // the first "isready" sent: its readyok owed (failing it, the engine never got ready)
    Readying,   // a later "isready" sent: its readyok owed
    Idle,       // owes nothing
    Searching,  // "go" sent: its bestmove is a move of the game
    Hurried,    // "stop" sent at the search's deadline: its bestmove is still the game's move
    Pondering,  // "go ponder" sent: owes nothing until "ponderhit" or "stop"
    Stopping,   // "stop" sent to a search the game no longer wants: its bestmove is dropped
    Gone,       // given up: the run ends
};

enum class UsiGameStage : std::uint8_t { Set, Announced, Ended };

// How a game ended, as the engine is told it.
enum class UsiGameEnd : std::uint8_t {
    None,
    EngineWon,   // the GUI resigned or was mated, or the engine's declaration held
    EngineLost,  // the engine resigned, declared falsely or gave a bestmove that cannot be played
    Drawn,       // left for a new game or the end of the run
};

// What waits for the engine to owe nothing, sent in this order.
struct UsiOwed {
    const char* gameover = nullptr;  // the end of a game that ended while a search was stopped
    bool newGame = false;            // "/NEW": "isready", then "usinewgame"
    bool search = false;             // a GUI move or "/MOVE": "position" and "go"
};

struct UsiSession {
    UsiGame game;
    UsiRecord record;
    LineCarry lines;  // the line the last chunk of output ended in
    TimeControl timeControl;
    bool ponder = false;  // "ponder on" in the command block
    UsiTask task = UsiTask::Unready;
    UsiGameStage stage = UsiGameStage::Set;
    UsiGameEnd end = UsiGameEnd::None;
    UsiOwed owed;
    bool readied = false;       // a readyok read since the game was set up
    bool readyToGui = false;    // "usinewgame" for a "/NEW" sent; "/READY" not yet written
    shogi::MoveText ponderMove;  // the GUI move a ponder search expects
    std::int64_t searchStartMs = 0;
    std::int64_t deadlineMs = 0;         // Searching: "stop" after it; Hurried, Stopping: no answer after it
    std::int64_t guiClockStartMs = -1;   // the GUI's turn handed to it; -1: not yet in this game
    std::int64_t lastOutputMs = 0;
    char command[POSITION_COMMAND_SIZE] = "";
    char options[LINE_BUFFER_SIZE] = "";  // the USI_OPTION lines sent, those the engine could take
    UsiThinking thinking;  // what the running search has said of itself
    char endReason[LINE_BUFFER_SIZE] = "";         // why the engine lost, when not by its own resignation
    char startFailure[2 * LINE_BUFFER_SIZE] = "";  // why the engine never got ready, for the notice that ends the run
};

// Brings the engine up (usi/start.h: the program found and started in its
// own directory, "usi" answered, the options checked), then sends the
// options. False, with the reason on stderr and in a box, and nothing left
// running, when it cannot.
bool startUsiEngine(UsiSession& session, EngineLink link, const BridgeSettings& settings);

// Once a cycle (the deadline event): false when the engine has gone
// (`ended`: its output closed), left a readyok owed for
// USI_READY_SILENCE_MS without a word, or did not answer a "stop" at its
// search's deadline; the reason is told. Failing its first readyok, the
// engine never got ready: that is told as a failed start, with what to do,
// in startFailure too.
bool checkUsiEngine(UsiSession& session, EngineLink link, bool ended);

// True while output is owed (a search, a readyok, a stopped search's
// answer): the cycle's wait then watches the engine's output, so that a
// bestmove is relayed at once.
bool usiAwaitsOutput(const UsiSession& session);

// A GUI move line with its sign ("+7776FU"): checked against the position,
// then sent as the whole game and a "go"; a move that fails the check is
// named with its reason on stderr and in the transcript, and not sent.
void sendUsiGuiMove(UsiSession& session, EngineLink link, std::string_view line);

// "/MOVE": the engine moves for the side to move.
void sendUsiMoveRequest(UsiSession& session, EngineLink link);

// The GUI's player resigns: "%TORYO" in game.csa, "gameover win".
void sendUsiResignation(UsiSession& session, EngineLink link);

// "/NEW": a search stopped, "gameover draw" for a game left unfinished, the
// start position, game.csa afresh, "isready" and, once it is answered,
// "usinewgame".
void sendUsiNewGame(UsiSession& session, EngineLink link);

// True once the engine has been told of the new game ("/READY" may go).
bool usiReadyForGame(const UsiSession& session);

// The bridge has just written the engine's move or "/READY" into
// command.b2g: the GUI's clock starts, and a search that waited for
// "/READY" goes to the engine.
void usiTurnHandedToGui(UsiSession& session, EngineLink link);

// True once the engine has lost and game.csa shows it: the record watch
// then tells the GUI, as for a resignation.
bool usiRecordShowsEnginesLoss(const UsiSession& session);

// Handles one chunk of output: "readyok" is kept out of the transcript;
// "bestmove" is played, recorded and handed back as the reply with the
// report of the move (and a ponder search started on its ponder move);
// every other line goes to the transcript as it came, its line end as CR
// LF, an "info" line of the running search also into its view
// (usi/thinking.h).
void takeUsiOutput(UsiSession& session, EngineLink link, std::string_view chunk, EngineEvents& events);

// Before the engine is closed: a search stopped, what waited for it,
// "gameover draw" for a game left unfinished, "quit", the rest of a last
// line into the transcript, game.csa closed.
void quitUsiEngine(UsiSession& session, EngineLink link);

}  // namespace marvek
