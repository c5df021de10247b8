// What the engine thinks of its moves, as it flows from the dialect to the
// bridge and on to whatever shows or keeps it (the console's thinking view,
// the kept records and their page). Nothing here names a dialect: a dialect
// whose engine says nothing of its search simply leaves the view empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shogi/board.h"

namespace marvek {

enum class ScoreKind : std::uint8_t { None, Centipawns, Mate };

// A score from one side's view: positive, that side is ahead.
struct Score {
    ScoreKind kind = ScoreKind::None;
    // Centipawns; for Mate the plies to the mate: positive, the side of the
    // view mates, negative, it is mated (0: mated on the board now).
    std::int64_t value = 0;
    // "mate +" / "mate -" without a number: value is +1 / -1, the length unknown.
    bool mateLengthKnown = true;
    bool bound = false;  // lowerbound / upperbound: a bound, not the search's result
};

// The same score from the other side's view.
inline Score otherSideView(Score score) {
    score.value = -score.value;
    return score;
}

// The engine's USI moves of its expected line, blank-separated and cut at a
// whole move: some 30 moves.
inline constexpr std::size_t PV_TEXT_SIZE = 160;

// What the engine last said of a search. Numbers it did not give are -1.
struct SearchInfo {
    Score score;  // from the view of the side that searches (the mover)
    int depth = -1;
    int seldepth = -1;
    std::int64_t nodes = -1;
    std::int64_t nps = -1;
    std::int64_t timeMs = -1;
    char pv[PV_TEXT_SIZE] = "";
};

// One move the engine played, with its view of it: its last `info` with a
// score and a pv (the first of a multipv set) before its bestmove. An
// engine that said nothing of it (a book move, a move played at once)
// leaves `info` as it is made.
struct MoveReport {
    int ply = 0;                 // 1 for the first move of the game
    shogi::Board before;         // the position the move was played on
    shogi::Square previousTo;    // where the move before it ended ({0, 0}: none)
    shogi::Move move;
    std::int64_t elapsedMs = 0;  // the time its clock charged the engine
    bool hasInfo = false;
    SearchInfo info;
};

// What the engine is thinking about while it searches, for a display that
// follows the search (the console's status line).
struct ThinkingNow {
    bool pondering = false;     // a ponder search, on the move the engine expects of its opponent
    std::int64_t sinceMs = 0;   // monotonic: when the search began (a ponder search that was hit: the hit)
    shogi::Board position;      // the position searched
    shogi::Square previousTo;   // where the move before it ended ({0, 0}: none)
    SearchInfo info;            // the latest the engine said of it
};

}  // namespace marvek
