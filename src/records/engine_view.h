// The engine's view of one of its moves as the comment lines the field's
// hosts write and read back for their score graphs, the same in KIF and CSA
// but for what starts each line: the score from Black's view
// ("*評価値=123", or "*詰み=先手勝ち:7手" for a mate), the expected line in
// Japanese notation ("*読み筋=▲７六歩(77)△３四歩(33)"), "*深さ=22" and
// "*ノード数=4567890", each only when the engine said it.
#pragma once

#include <string_view>

#include "records/kept_game.h"
#include "text/sink.h"

namespace marvek {

// The moves of the expected line written at most: the whole of what the
// engine's view keeps.
inline constexpr int KEPT_PV_MOVES = 40;

// Each line starts with `start`: "**" in KIF (a comment line holding
// "*評価値=..."), "'**" in CSA. `before` is the position the move was played
// on and `previousTo` where the move before it ended ({0, 0}: none).
void putEngineView(TextSink& sink, std::string_view start, const KeptMove& move, const shogi::Board& before,
                   shogi::Square previousTo);

// What a kept game's loser and its winner are called: 先手 / 後手.
const char* japaneseSideName(shogi::Side side);

}  // namespace marvek
