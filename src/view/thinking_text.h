// The console's thinking view as text: the line after each engine move and
// the status line while the engine thinks, formatted into a caller's
// buffer (the console view, view/console_view.h, writes them). Moves in
// Japanese notation, UTF-8. The room knows no dialect: it reads the move
// report and what is being thought now (engine/report.h).
//
// The line after a move, fields left out where the engine gave none:
//      2 △３四歩(33)      -35 (先手 +35)  d12/20  1.2M 850k/s  1.4s  ▲２六歩△８四歩▲２五歩
// ply, the move (padded to MOVE_COLUMNS), the score as the engine saw it
// (the mover's view) and as Black's view, depth/seldepth, nodes and nodes
// per second, the time the move took, and the line the engine expected
// after its move (its first LINE_MOVES moves; origins left out). A mate
// reads "詰み 7手 (先手勝ち)" for the mover mating, "被詰み 6手 (後手勝ち)"
// for the mover mated; a bound score (lowerbound/upperbound) has a "~".
//
// The status line, at most STATUS_COLUMNS columns so that a console of 80
// can rewrite it in place:
//   thinking  12.3s  d18/24  +123 (先手 +123)  12.3M 850k/s  ▲７六歩△３四歩
//   ponder     4.0s  d15/22  ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/report.h"

namespace marvek::view {

inline constexpr int LINE_MOVES = 6;
inline constexpr int MOVE_COLUMNS = 16;
inline constexpr int STATUS_COLUMNS = 79;
// Either line at its longest, in bytes, with room to spare.
inline constexpr std::size_t VIEW_LINE_SIZE = 512;

// The line after an engine move (no line end).
void formatMoveLine(const MoveReport& report, char* out, std::size_t size);

// The status line of the search now thought, `nowMs` on the clock of its
// sinceMs; at most STATUS_COLUMNS columns.
void formatStatusLine(const ThinkingNow& now, std::int64_t nowMs, char* out, std::size_t size);

// The columns a console gives the text: a character of two or more bytes
// (kanji, full-width digits, ▲ △) is counted as two, the most it takes.
int consoleColumns(std::string_view text);

// Pieces of the lines, for the tests and for other displays.
// "850", "12.3k", "850k", "12.3M", ... ("-" for a count not given).
void formatShortCount(std::int64_t count, char* out, std::size_t size);
// "2.3s", "59.9s", "1m05s".
void formatElapsed(std::int64_t ms, char* out, std::size_t size);
// "+123 (先手 +123)", "詰み 7手 (先手勝ち)"; empty for no score. `score` is
// from the view of `mover`.
void formatScore(const Score& score, shogi::Side mover, char* out, std::size_t size);

}  // namespace marvek::view
