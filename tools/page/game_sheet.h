// A game sheet: a kept game as plain text, one fact a line, so that a real
// game can be stored (a test fixture, the README's picture) and turned into
// a KeptGame, and so into its page, without running the bridge:
//
//   black Fairy-Stockfish 14.0.1 LB          the players' names
//   white 人間
//   start 2026/12/13 10:00:00                 end 2026/12/13 10:12:40
//   time 600 10                               main and byoyomi seconds
//   move 7g7f 3 engine info depth 14 ... pv 7g7f 3c3d 2g2f
//   move 3c3d 5 player
//   ending mated -                            resigned|mated|declared|abandoned|
//                                             repetition|illegal, then the loser
//
// A move is USI, then the seconds it took, then who played it; an engine's
// move may carry the engine's last `info` line with a pv, as it printed it.
// No `ending` line: the game goes on. Lines starting with # are comments.
#pragma once

#include <string>
#include <string_view>

#include "records/kept_game.h"

namespace page {

struct SheetResult {
    bool ok = true;
    std::string error;  // "line 7: ..." when not ok
};

// Fills `game` (which must be fresh) from the sheet.
SheetResult readGameSheet(std::string_view text, marvek::KeptGame& game);

// An engine's `info` line ("info depth 14 seldepth 20 score cp 52 nodes ...
// pv 7g7f 3c3d"): the numbers it gives, its score as the engine saw it, and
// its pv cut at a whole move to fit. False when it has no `pv`.
bool parseInfoLine(std::string_view line, marvek::SearchInfo& info);

}  // namespace page
