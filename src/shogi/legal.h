// The rules beyond the board's structural check (board.h): how each piece
// moves, a king left in check, the drops the rules forbid, and so whether a
// side is mated. The bridge judges the engine's moves by them, and knows
// when the engine's move has mated the GUI's side.
#pragma once

#include <cstdint>

#include "shogi/board.h"

namespace marvek::shogi {

// Why a move that passes checkMove is still no legal move.
enum class Illegal : std::uint8_t {
    None,
    Unreachable,        // the piece does not move that way, or another piece is in its path
    MustPromote,        // a pawn, lance or knight left where it could never move again
    DeadDrop,           // a drop onto such a square
    TwoPawns,           // a pawn dropped on a file that holds an unpromoted pawn of the mover's
    PawnDropMate,       // a dropped pawn that mates
    LeavesKingInCheck,  // the mover's king could be taken after it
};

// A short reason a person can read ("the piece cannot move there").
const char* illegalReason(Illegal illegal);

// Judges a move that passes checkMove on `board`.
Illegal checkLegal(const Board& board, const Move& move);

// True when the side to move has at least one legal move, drops included.
bool hasLegalMove(const Board& board);

// True when the side to move is in check and has no legal move.
bool isMated(const Board& board);

// True when a piece of the other side could take `side`'s king.
bool inCheck(const Board& board, Side side);

// Where `side`'s king stands; false when it has none on the board.
bool findKing(const Board& board, Side side, Square& king);

}  // namespace marvek::shogi
