// The engine's `info` lines: what a USI engine says of its search while it
// searches ("info depth 18 seldepth 24 score cp 123 nodes 1234567 nps
// 850000 time 1450 pv 7g7f 3c3d"), read from the bytes of one line into
// the search's view.
//
// What counts:
// - Only the engine's first line counts: a line with `multipv` 2 or more
//   (another candidate move) changes nothing.
// - Every counted line brings the numbers it gives into `latest`, the
//   status of the search (the console's status line): depth, seldepth,
//   nodes, nps, time, and a score or a pv when it has one. A line without
//   a score (a `currmove` line, a line of nodes alone) keeps the last score
//   and pv.
// - The engine's view of its move (`move`) is its last counted line with
//   both a score and a pv: its score, pv, depth and seldepth. Nodes, nps
//   and time, which count the whole search, keep coming into it from the
//   lines after. A score that is only a bound (`lowerbound`, `upperbound`:
//   a search that failed high or low and will search again) is the move's
//   view only while the search has given no exact one: an earlier exact
//   score is the better word. A score without a pv (as engines print at
//   depth 0, "score mate 0") shows in the status, not in the move's view.
// - `string` ends the reading (the rest is free text); so does `pv`, whose
//   moves are kept while they are shaped like USI moves ("7g7f", "8h2b+",
//   "B*5e"), cut at a whole move where PV_TEXT_SIZE is reached. A word the
//   reader does not know is skipped; a number that is not one (`depth x`)
//   is not taken, and the word is read again as a keyword.
// - Numbers are clamped: counts (depth, nodes, ...) to 0..INFO_COUNT_LIMIT
//   (a negative count is not taken), centipawns to +-INFO_CENTIPAWN_LIMIT,
//   plies to a mate to +-INFO_PLY_LIMIT, depths to INFO_PLY_LIMIT.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/report.h"

namespace marvek {

inline constexpr std::int64_t INFO_COUNT_LIMIT = 1'000'000'000'000'000'000;  // 10^18
inline constexpr std::int64_t INFO_CENTIPAWN_LIMIT = 1'000'000;
inline constexpr int INFO_PLY_LIMIT = 9999;

// What one line says; what it does not give stays as SearchInfo makes it
// (-1, no score, no pv).
struct InfoLine {
    SearchInfo info;
    int multipv = 1;  // 1 when not given: the engine's first line
};

// One `info` line, the words after "info" (no line end).
InfoLine parseInfoLine(std::string_view words);

// Whether a word has the shape of a USI move (not whether it can be played).
bool isUsiMoveShaped(std::string_view word);

// The view of the running search, built from its `info` lines.
struct SearchView {
    SearchInfo latest;        // the status, from every counted line
    bool hasMoveView = false;
    SearchInfo move;          // the engine's view of its move
};

// A new search: nothing said yet.
void resetSearchView(SearchView& view);

// One `info` line of the search (the words after "info").
void takeInfoLine(SearchView& view, std::string_view words);

}  // namespace marvek
