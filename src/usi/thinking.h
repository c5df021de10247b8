// What the engine thinks in the search now running, as the session keeps
// it: the search's view from its `info` lines (usi/info.h) and the position
// it searches, for the status line while it thinks and for the report of
// the move it plays.
#pragma once

#include <cstdint>

#include "engine/dialect.h"
#include "engine/report.h"
#include "shogi/board.h"
#include "usi/game.h"
#include "usi/info.h"

namespace marvek {

struct UsiThinking {
    SearchView view;
    shogi::Board position;     // the position searched
    shogi::Square previousTo;  // where the move before it ended
    std::int64_t startMs = 0;  // monotonic: when the search was started
};

// A search starts on the game's position, or, for a ponder search, on the
// position after the move it expects of the opponent (`ponderMove`): the
// view is empty again.
void beginThinking(UsiThinking& thinking, const UsiGame& game, const shogi::Move* ponderMove, std::int64_t nowMs);

// The engine's bestmove was played as ply `ply`, `elapsedMs` after its
// search began: the report of it, with the search's view of it when it gave
// one, goes into the events.
void reportPlayedMove(const UsiThinking& thinking, const shogi::Move& move, int ply, std::int64_t elapsedMs,
                      EngineEvents& events);

// What the running search is about, for ThinkingNow.
void describeThinking(const UsiThinking& thinking, bool pondering, std::int64_t sinceMs, ThinkingNow& now);

}  // namespace marvek
