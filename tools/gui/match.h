// Real games from the GUI's side of the mailbox files: "selfplay", where the
// GUI side thinks with fairy-stockfish too, and "play", where a person types
// the GUI side's moves. Both keep their own board, show it after every move
// and tell the result. Linux only (fairy-stockfish); the Windows build links
// a stub that refuses both.
#pragma once

#include <cstdio>
#include <filesystem>

namespace gui {

struct MatchOptions {
    std::filesystem::path dir = ".";  // the engine directory with the mailbox files
    int timeoutMs = 10000;            // longest wait for one reply from the bridge
    char side = '+';                  // the GUI's side: '+' Black (moves first) or '-'
    int thinkMs = 100;                // selfplay: the GUI side's time per move
    int maxPlies = 300;               // selfplay: the game stops here without a result
    int skill = 20;                   // selfplay: fairy-stockfish "Skill Level" of the GUI side
    std::FILE* in = stdin;            // play: the person's input
    std::FILE* out = stdout;          // boards, moves, result
    std::FILE* err = stderr;          // progress and problems
};

// Plays one game and sends /EXIT at its end. 0 when the game was played to
// an end (a result, a draw or the move limit), 1 when the bridge, the engine
// or fairy-stockfish failed.
int runSelfplay(const MatchOptions& options);

// A person plays in the terminal until "quit" or the end of input (/EXIT is
// sent then). 0, or 1 when the bridge or fairy-stockfish failed.
int runPlay(const MatchOptions& options);

}  // namespace gui
