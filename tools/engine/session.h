// The stand-in engine's command loop state and the handling of one command.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/config.h"
#include "engine/record.h"

namespace engine {

struct PlayGame;   // play mode's state (engine/play.h)
struct UsiSearch;  // usi mode's search (engine/usi_mode.h)

inline constexpr std::string_view ENGINE_NAME = "Stand-in Bonanza 1.0";

struct Session {
    Config cfg;
    Record record;
    std::string recordPath = "game.csa";
    int pings = 0;
    int guiMoves = 0;                // moves received from the GUI in this game
    std::size_t nextMove = 0;        // index into cfg.moves
    std::string held;                // engine output kept for the next pong (with_pong)
    bool quit = false;               // set when the engine is to exit
    std::shared_ptr<PlayGame> play;  // set in play mode only
    // usi mode: plies of the last "position" and bestmoves given since
    // "usinewgame"; their difference counts the GUI's moves.
    int positionPlies = 0;
    int answers = 0;
    int searches = 0;  // usi mode: "go" and "go ponder" since "usinewgame" (slow_searches)
    std::shared_ptr<UsiSearch> usiSearch;
    bool readyLoaded = false;  // usi mode: the first isready's load (ready_load_ms) is over
    bool hung = false;  // hang_after_gui_moves has struck: no more output
};

// Truncates the record and prints the banner; sets quit for exit_after_pings=0.
void sessionStart(Session& s);

// One command line, line end already removed.
void handleLine(Session& s, std::string_view line);

// End of input: output still held back is written, the record closed.
void sessionFinish(Session& s);

// Neither reads nor writes again, but stays alive until killed: an engine
// hung in a search, or held by a crash dialog.
[[noreturn]] void hangForever();

// Writes to stdout in one write, unless silent.
void writeStdout(const Session& s, std::string_view bytes);

// exit_text, then the end of the command loop.
void quitWithLastWords(Session& s);

}  // namespace engine
