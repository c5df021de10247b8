#include "shogi/declaration.h"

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
    int rankDelta = owner == Side::Black ? -step.ahead : step.ahead;
    return {from.file + step.file * times, from.rank + rankDelta * times};
}

bool isSquare(Square a, Square b) { return a.file == b.file && a.rank == b.rank; }

template <std::size_t N>
bool stepsReach(Square from, Side owner, const Step (&steps)[N], Square target) {
    for (const Step& step : steps) {
        if (isSquare(stepFrom(from, owner, step, 1), target)) return true;
    }
    return false;
}

template <std::size_t N>
bool linesReach(const Board& board, Square from, Side owner, const Step (&lines)[N], Square target) {
    for (const Step& line : lines) {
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
        case Kind::KI:
        case Kind::TO:
        case Kind::NY:
        case Kind::NK:
        case Kind::NG: return stepsReach(from, piece.owner, GOLD_STEPS, target);
        case Kind::OU: return stepsReach(from, piece.owner, KING_STEPS, target);
        case Kind::KA: return linesReach(board, from, piece.owner, DIAGONAL, target);
        case Kind::HI: return linesReach(board, from, piece.owner, ORTHOGONAL, target);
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

bool findKing(const Board& board, Side side, Square& king) {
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

int pointsOf(Kind kind) {
    Kind base = demoted(kind);
    return base == Kind::HI || base == Kind::KA ? 5 : 1;
}

}  // namespace

bool inCheck(const Board& board, Side side) {
    Square king;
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

Declaration judgeDeclaration(const Board& board, Side side) {
    Declaration result;
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        for (int file = 1; file <= BOARD_SIZE; ++file) {
            Piece piece = pieceAt(board, {file, rank});
            if (piece.kind == Kind::None || piece.kind == Kind::OU || piece.owner != side) continue;
            if (!inPromotionZone(side, {file, rank})) continue;
            ++result.piecesInCamp;
            result.points += pointsOf(piece.kind);
        }
    }
    for (int kind = static_cast<int>(Kind::FU); kind <= static_cast<int>(Kind::HI); ++kind) {
        result.points += handCount(board, side, static_cast<Kind>(kind)) * pointsOf(static_cast<Kind>(kind));
    }
    Square king;
    const int needed = side == Side::Black ? BLACK_DECLARATION_POINTS : WHITE_DECLARATION_POINTS;
    if (!findKing(board, side, king) || !inPromotionZone(side, king)) {
        result.missing = "its king is not in the enemy camp";
    } else if (inCheck(board, side)) {
        result.missing = "its king is in check";
    } else if (result.piecesInCamp < DECLARATION_PIECES_IN_CAMP) {
        result.missing = "fewer than 10 of its other pieces are in the enemy camp";
    } else if (result.points < needed) {
        result.missing = side == Side::Black ? "its pieces in the enemy camp and in hand make fewer than 28 points"
                                             : "its pieces in the enemy camp and in hand make fewer than 27 points";
    } else {
        result.holds = true;
    }
    return result;
}

}  // namespace marvek::shogi
