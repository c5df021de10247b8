/*
 * Judges full shogi legality on top of the board's structural checkMove: whether the piece can
 * reach the square, forced promotion, dead drops, two pawns on a file, leaving one's own king
 * attacked, and a pawn drop that mates. Everything is done by scanning. attacks answers whether
 * one piece reaches one square, inCheck sets every enemy piece against the king, and anyLegalMove
 * tries every origin, target, promotion and drop through checkMove and judge on copies of the
 * board. checkLegal and hasLegalMove judge pawn-drop mates, and the replies inside that judgment
 * are searched without it, which bounds the recursion at one reply.
 */
#include "shogi/legal.h"

namespace marvek::shogi {
namespace {

// A step as the piece's owner sees it: `ahead` counts toward the opponent.
struct Step {
    int file;
    int ahead;
};

constexpr Step GOLD_STEPS[] = {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}};
constexpr Step SILVER_STEPS[] = {{0, 1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Step KING_STEPS[] = {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}};
constexpr Step KNIGHT_STEPS[] = {{1, 2}, {-1, 2}};
constexpr Step PAWN_STEPS[] = {{0, 1}};
constexpr Step ORTHOGONAL[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr Step DIAGONAL[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step LANCE_LINE[] = {{0, 1}};

// Rank 1 is White's back rank: Black goes ahead toward rank 1.
Square stepFrom(Square from, Side owner, Step step, int times) {
    // Only the rank flips with the side; every step table is symmetric in file, so no file flip is
    // needed. Example: a Black knight on 28 reaches 36 and 16.
    int rankDelta = owner == Side::Black ? -step.ahead : step.ahead;
    return {from.file + step.file * times, from.rank + rankDelta * times};
}

bool isSquare(Square a, Square b) { return a.file == b.file && a.rank == b.rank; }

template <std::size_t N>
bool stepsReach(Square from, Side owner, const Step (&steps)[N], Square target) {
    for (const Step& step : steps) {
        // The stepped square may lie off the board; it then never equals an on-board target.
        if (isSquare(stepFrom(from, owner, step, 1), target)) return true;
    }
    return false;
}

template <std::size_t N>
bool linesReach(const Board& board, Square from, Side owner, const Step (&lines)[N], Square target) {
    for (const Step& line : lines) {
        // The walk goes on until the edge or the first occupied square. That square itself is
        // still reached, so capturing the blocker counts and what stands behind it does not.
        for (int times = 1;; ++times) {
            Square square = stepFrom(from, owner, line, times);
            if (!onBoard(square)) break;
            if (isSquare(square, target)) return true;
            if (pieceAt(board, square).kind != Kind::None) break;
        }
    }
    return false;
}

bool attacks(const Board& board, Square from, Piece piece, Square target) {
    switch (piece.kind) {
        case Kind::FU: return stepsReach(from, piece.owner, PAWN_STEPS, target);
        case Kind::KY: return linesReach(board, from, piece.owner, LANCE_LINE, target);
        case Kind::KE: return stepsReach(from, piece.owner, KNIGHT_STEPS, target);
        case Kind::GI: return stepsReach(from, piece.owner, SILVER_STEPS, target);
        // All four promoted minor pieces move like a gold.
        case Kind::KI:
        case Kind::TO:
        case Kind::NY:
        case Kind::NK:
        case Kind::NG: return stepsReach(from, piece.owner, GOLD_STEPS, target);
        case Kind::OU: return stepsReach(from, piece.owner, KING_STEPS, target);
        case Kind::KA: return linesReach(board, from, piece.owner, DIAGONAL, target);
        case Kind::HI: return linesReach(board, from, piece.owner, ORTHOGONAL, target);
        // A horse slides diagonally and steps one square orthogonally; a dragon does the reverse.
        case Kind::UM:
            return linesReach(board, from, piece.owner, DIAGONAL, target) ||
                   stepsReach(from, piece.owner, ORTHOGONAL, target);
        case Kind::RY:
            return linesReach(board, from, piece.owner, ORTHOGONAL, target) ||
                   stepsReach(from, piece.owner, DIAGONAL, target);
        case Kind::None: return false;
    }
    return false;
}

// The last rank, or the last two for a knight, where the piece could never
// move again.
bool stuck(Kind kind, Side side, Square square) {
    // Example: a Black knight on rank 2 has 1 rank left, fewer than its 2-rank jump, so it is
    // stuck; a White pawn on rank 9 has 0 left.
    int ahead = side == Side::Black ? square.rank - 1 : BOARD_SIZE - square.rank;  // ranks left before it
    if (kind == Kind::FU || kind == Kind::KY) return ahead < 1;
    if (kind == Kind::KE) return ahead < 2;
    return false;
}

bool isDrop(const Move& move) { return move.from.file == 0 && move.from.rank == 0; }

bool pawnOnFile(const Board& board, Side side, int file) {
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        Piece piece = pieceAt(board, {file, rank});
        // Only unpromoted pawns count, so a TO on the file does not block a drop.
        if (piece.kind == Kind::FU && piece.owner == side) return true;
    }
    return false;
}

// Declared ahead because judge and anyLegalMove call each other.
Illegal judge(const Board& board, const Move& move, bool judgePawnDropMate);

// Every move of the side to move that passes checkMove and judge; true at
// the first. A pawn drop's mate is judged only when `judgePawnDropMate`,
// which keeps the look one reply deep.
bool anyLegalMove(const Board& board, bool judgePawnDropMate) {
    const Side side = board.toMove;
    auto legal = [&](const Move& move) {
        // The board's checks run first, and judge runs only on moves they accept.
        return checkMove(board, move) == MoveError::None && judge(board, move, judgePawnDropMate) == Illegal::None;
    };
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        for (int file = 1; file <= BOARD_SIZE; ++file) {
            const Square from{file, rank};
            const Piece piece = pieceAt(board, from);
            if (piece.kind == Kind::None || piece.owner != side) continue;
            for (int toRank = 1; toRank <= BOARD_SIZE; ++toRank) {
                for (int toFile = 1; toFile <= BOARD_SIZE; ++toFile) {
                    const Square to{toFile, toRank};
                    // attacks drops the squares the piece cannot reach; a target holding one's own
                    // piece or the enemy king is left for checkMove to refuse.
                    if (!attacks(board, from, piece, to)) continue;
                    if (legal(Move{side, from, to, piece.kind, false})) return true;
                    // The promoted form is tried as well, and checkMove refuses it outside the
                    // zone. Both tries matter because a pawn on the last rank is legal only
                    // promoted.
                    if (canPromote(piece.kind) && legal(Move{side, from, to, promoted(piece.kind), true})) return true;
                }
            }
        }
    }
    // Drops are tried on all 81 squares; checkMove rejects the occupied ones and judge the dead or
    // doubled ones.
    for (int kind = static_cast<int>(Kind::FU); kind <= static_cast<int>(Kind::HI); ++kind) {
        if (handCount(board, side, static_cast<Kind>(kind)) == 0) continue;
        for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
            for (int file = 1; file <= BOARD_SIZE; ++file) {
                if (legal(Move{side, {0, 0}, {file, rank}, static_cast<Kind>(kind), false})) return true;
            }
        }
    }
    return false;
}

Illegal judge(const Board& board, const Move& move, bool judgePawnDropMate) {
    const bool drop = isDrop(move);
    if (drop) {
        // Dead drops and the two-pawn rule need no copy of the board, so they are judged first.
        if (stuck(move.piece, move.side, move.to)) return Illegal::DeadDrop;
        if (move.piece == Kind::FU && pawnOnFile(board, move.side, move.to.file)) return Illegal::TwoPawns;
    } else {
        const Piece mover = pieceAt(board, move.from);
        // Only here is the piece's range checked; checkMove does not look at it.
        if (!attacks(board, move.from, mover, move.to)) return Illegal::Unreachable;
        // This is tested on the kind that lands, so a promoting move is never stuck.
        if (!move.promote && stuck(move.piece, move.side, move.to)) return Illegal::MustPromote;
    }
    Board after = board;
    // A move the board refuses is reported as Unreachable, since judge has no code of its own for
    // the board's errors.
    if (!applyMove(after, move)) return Illegal::Unreachable;
    if (inCheck(after, move.side)) return Illegal::LeavesKingInCheck;
    // A pawn drop is refused only when it checks and the side to move after it has no legal reply.
    // Those replies are searched without this rule, so the search stops one reply deep.
    if (drop && move.piece == Kind::FU && judgePawnDropMate && inCheck(after, after.toMove) &&
        !anyLegalMove(after, false)) {
        return Illegal::PawnDropMate;
    }
    return Illegal::None;
}

}  // namespace

bool findKing(const Board& board, Side side, Square& king) {
    // The scan starts at rank 1 and returns the first king of `side` it finds, or false when there
    // is none.
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        for (int file = 1; file <= BOARD_SIZE; ++file) {
            Piece piece = pieceAt(board, {file, rank});
            if (piece.kind == Kind::OU && piece.owner == side) {
                king = {file, rank};
                return true;
            }
        }
    }
    return false;
}

const char* illegalReason(Illegal illegal) {
    switch (illegal) {
        case Illegal::None: return "";
        case Illegal::Unreachable: return "the piece cannot move there";
        case Illegal::MustPromote: return "the piece must promote there";
        case Illegal::DeadDrop: return "a piece dropped there could never move";
        case Illegal::TwoPawns: return "a second unpromoted pawn on the file";
        case Illegal::PawnDropMate: return "a pawn drop that mates";
        case Illegal::LeavesKingInCheck: return "it leaves its own king in check";
    }
    return "";
}

Illegal checkLegal(const Board& board, const Move& move) { return judge(board, move, true); }

bool hasLegalMove(const Board& board) { return anyLegalMove(board, true); }

// Being in check and having no legal move both count; a side with no move that is not in check is
// not mated here.
bool isMated(const Board& board) { return inCheck(board, board.toMove) && !anyLegalMove(board, true); }

bool inCheck(const Board& board, Side side) {
    Square king;
    // A side without a king is never in check.
    if (!findKing(board, side, king)) return false;
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        for (int file = 1; file <= BOARD_SIZE; ++file) {
            Piece piece = pieceAt(board, {file, rank});
            if (piece.kind != Kind::None && piece.owner != side && attacks(board, {file, rank}, piece, king)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace marvek::shogi
