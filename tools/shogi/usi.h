// USI client: drives a USI engine (fairy-stockfish) as a child process over
// two pipes, Linux only. Every wait has a deadline; a missing, silent or
// dead engine comes back as an error result, never as a hang or a throw.
//
// fairy-stockfish speaks USI when its first command is "usi"; the client
// still sets UCI_Variant to shogi so that a build with another default
// variant plays shogi too.
//
// Positions are the USI moves from the start position. The engine silently
// stops applying moves at the first illegal one, so a caller checks each new
// move against legalMoves() before adding it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace marvek::shogi {

inline constexpr const char* FAIRY_STOCKFISH_PATH = "/usr/games/fairy-stockfish";

enum class UsiError {
    None,
    NotFound,     // no executable at the path
    SpawnFailed,  // pipes or process could not be created
    Timeout,      // the engine did not answer before the deadline
    EngineDied,   // the engine closed its output or exited
    Protocol,     // the engine answered something the client cannot use
    NotStarted,   // an operation on an engine that is not running
};

struct UsiStatus {
    UsiError error = UsiError::None;
    std::string detail;  // a short human text when error != None
    bool ok() const { return error == UsiError::None; }
};

// The running engine. Plain data; one Engine per child process: a copy
// would share its pipes, so pass it by reference.
struct Engine {
    pid_t pid = -1;
    int toEngine = -1;     // write end of the engine's stdin
    int fromEngine = -1;   // read end of the engine's stdout
    std::string buffered;  // bytes read past the last complete line
    std::string name;      // from "id name"
};

// Spawns the engine and runs usi/usiok, UCI_Variant=shogi, isready/readyok.
UsiStatus startEngine(Engine& engine, const char* path, int timeoutMs);

// "setoption name <name> value <value>" followed by isready/readyok.
UsiStatus setOption(Engine& engine, std::string_view name, std::string_view value, int timeoutMs);

// usinewgame followed by isready/readyok.
UsiStatus newGame(Engine& engine, int timeoutMs);

// The engine's move after thinking `movetimeMs` ("go movetime"): a USI move,
// or "resign" / "win". The wait allows movetimeMs plus `slackMs`; past that
// the client sends "stop" and waits a little more before giving up. `info`
// is what the engine last said of its search before the move: its last
// `info` line with a `pv`, of the first line of a multipv set ("" if none).
struct BestMove {
    UsiStatus status;
    std::string move;
    std::string info;
};
BestMove bestMove(Engine& engine, const std::vector<std::string>& moves, int movetimeMs,
                  int slackMs);

// bestMove in two halves, for a caller that must be able to cut a search
// short from another thread: startSearch sends the position and "go",
// awaitBestMove reads up to "bestmove" (same deadline and stop rule as
// bestMove), and stopSearch sends "stop". The caller keeps stopSearch from
// running at the same time as startSearch (both write to the engine).
UsiStatus startSearch(Engine& engine, const std::vector<std::string>& moves, int movetimeMs);
BestMove awaitBestMove(Engine& engine, int movetimeMs, int slackMs);
UsiStatus stopSearch(Engine& engine);

// All legal moves of the position, from "go perft 1".
struct LegalMoves {
    UsiStatus status;
    std::vector<std::string> moves;
};
LegalMoves legalMoves(Engine& engine, const std::vector<std::string>& moves, int timeoutMs);

// True in `noMoves` when the side to move has no legal move: in shogi that
// loses (checkmate, and stalemate too, counts as a loss).
UsiStatus noLegalMoves(Engine& engine, const std::vector<std::string>& moves, int timeoutMs,
                       bool& noMoves);
inline UsiStatus isCheckmated(Engine& engine, const std::vector<std::string>& moves, int timeoutMs,
                              bool& mated) {
    return noLegalMoves(engine, moves, timeoutMs, mated);
}

// Sends quit, waits up to timeoutMs for the process to exit, kills it after
// that, and resets the Engine. Safe on an engine that never started.
void quitEngine(Engine& engine, int timeoutMs);

}  // namespace marvek::shogi
