// The page kept beside each game: one self-contained HTML file (no network,
// no other file) with the players, the result, the time control, a graph of
// the engine's score over the plies and the move list. While the game goes
// on the page reloads itself every few seconds, so that a player can keep it
// open beside the GUI; once the game has ended it stops.
#pragma once

#include "records/kept_game.h"
#include "text/sink.h"

namespace marvek {

void writeGamePage(const KeptGame& game, TextSink& sink);

}  // namespace marvek
