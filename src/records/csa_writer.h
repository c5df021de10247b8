// A kept game as CSA V2.2 (.csa): the players (N+, N-), $START_TIME,
// $END_TIME, $TIME_LIMIT, the start position, each move with its T line and
// the engine's view of its moves as "'**" comments, then the end.
#pragma once

#include "records/kept_game.h"
#include "text/sink.h"

namespace marvek {

void writeCsa(const KeptGame& game, TextSink& sink);

}  // namespace marvek
