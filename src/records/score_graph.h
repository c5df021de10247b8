// The score graph of a kept game's page: the engine's score after each of
// its moves, from Black's view, over the plies, as inline SVG. Scores are
// clipped to ±SCORE_GRAPH_LIMIT; a mate is drawn at the edge of its winner.
// Each point carries its move and score as a tooltip and links to the move's
// row of the list ("#m<ply>").
#pragma once

#include <cstddef>

#include "engine/report.h"
#include "records/kept_game.h"
#include "text/sink.h"

namespace marvek {

inline constexpr int SCORE_GRAPH_LIMIT = 3000;  // centipawns

// The engine's score of a kept move from Black's view; false when the move
// has none (the GUI's move, a book move, an engine that said nothing).
bool blackViewScore(const KeptMove& move, Score& score);

// "+45", "-1200", "0"; a mate as "詰み 先手勝ち:7手" ("詰み 後手勝ち" when its
// length is unknown). `score` is from Black's view. Always NUL-ended.
inline constexpr std::size_t SCORE_TEXT_SIZE = 48;
void formatScore(Score score, char* out, std::size_t size);

// The graph of the first `plyCount` moves (0..KEPT_MAX_PLIES) of `game`.
void writeScoreGraph(const KeptGame& game, int plyCount, TextSink& sink);

}  // namespace marvek
