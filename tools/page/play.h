// A real game for a game sheet (Linux only): fairy-stockfish as the engine,
// with everything it says of its search kept, against fairy-stockfish at a
// lower skill standing in for the player. The sheet is what the bridge's
// keeper would know of the same game.
#pragma once

#include <string>

namespace page {

struct PlayOptions {
    char engineSide = '+';     // the engine plays Black (+) or White (-)
    int thinkMs = 1000;        // the engine's time a move
    int playerThinkMs = 100;   // the stand-in player's
    int playerSkill = 0;       // fairy-stockfish Skill Level, -20..20
    int maxPlies = 300;        // then the game is abandoned (中断)
    std::string playerName = "Fairy-Stockfish (Skill Level 0)";
};

// Plays the game and returns its sheet; false with `error` set when
// fairy-stockfish fails.
bool playGame(const PlayOptions& options, std::string& sheet, std::string& error);

}  // namespace page
