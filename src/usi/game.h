// The game as the bridge keeps it for a USI engine: the position, every ply
// from the start in USI notation (the engine is sent the whole history, so
// that it sees repetitions), and both sides' clocks. The board checks that a
// move can be made in the position (a piece to move, the mover's, a drop in
// hand, a promotion possible); full legality is the engine's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shogi/board.h"
#include "shogi/notation.h"

namespace marvek {

inline constexpr int MAX_PLIES = 1000;
// "position startpos moves" and every ply with its blank, and the line feed.
inline constexpr std::size_t POSITION_COMMAND_SIZE = 32 + MAX_PLIES * 6;

// "limit time A B" of the old engine: A minutes for each side, B seconds a move.
struct TimeControl {
    std::int64_t mainMs = 0;
    std::int64_t byoyomiMs = 1000;
};

// 0 for Black, 1 for White: the index of a side's clock and record totals.
inline int sideIndex(shogi::Side side) { return side == shogi::Side::Black ? 0 : 1; }

struct UsiGame {
    shogi::Board board;
    shogi::MoveText plies[MAX_PLIES];
    int plyCount = 0;
    TimeControl timeControl;
    std::int64_t remainingMs[2] = {};  // main time left, Black then White
};

// The start position, no plies, both clocks full.
void resetGame(UsiGame& game, const TimeControl& timeControl);

// Reads "limit time A B" (the line without its line feed); false when the
// line is no such command or its numbers are unusable.
bool parseLimitTime(std::string_view line, TimeControl& timeControl);

// The whole seconds a move that took `elapsedMs` is charged, rounded down as
// game.csa writes them: the clocks that "go" sends run on the same seconds,
// so that the two never disagree.
std::int64_t chargedSeconds(std::int64_t elapsedMs);

// Plays a move checked against game.board (shogi::parseCsaMove,
// shogi::parseUsiMove) and charges its mover chargedSeconds(elapsedMs) of
// main time. False, and nothing changes, when the game has no room for
// another ply.
bool playMove(UsiGame& game, const shogi::Move& move, std::int64_t elapsedMs);

// "position startpos moves ...\n" (or "position startpos\n") for the game.
void formatPosition(const UsiGame& game, char* out, std::size_t size);

// The same with one more move at the end (a move the engine is to ponder on).
void formatPositionWith(const UsiGame& game, const char* extraMove, char* out, std::size_t size);

// "go btime <ms> wtime <ms> byoyomi <ms>\n" from the clocks ("go ponder
// ..." for a ponder search).
void formatGo(const UsiGame& game, char* out, std::size_t size, bool ponder = false);

}  // namespace marvek
