#pragma once

#include <string>
#include <string_view>

#include "engine/session.h"

namespace engine {

// The move the engine plays now for the side to move, or "" to resign.
// Scripted mode: the moves come from the moves= list in order.
std::string chooseMove(Session& s);

// Play mode (mode=play): the engine thinks with fairy-stockfish through
// tools/shogi's USI client. Linux only: the Windows build links a stub whose
// playStart refuses the mode.
//
// The search runs on a worker thread so that the command loop keeps reading
// and "ping" is answered while the engine thinks, as the real engine does.
// Every command that touches the game first waits for the search to end;
// only ping, settings and "new" (refused while thinking) are taken during it.

// Starts fairy-stockfish and sets s.play; false (reason on stderr, framed
// like the real engine's errors) when it cannot.
bool playStart(Session& s);

// One command line; false when it is none of play mode's business (ping,
// book, ponder, resign N, quit, invalid lines) and the common handling
// applies.
bool playHandleLine(Session& s, std::string_view line);

// End of input or quit: a running search is stopped and its move still
// printed, then fairy-stockfish is ended.
void playFinish(Session& s);

}  // namespace engine
