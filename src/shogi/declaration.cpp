/*
 * Counts a side's pieces in the enemy camp and its points, then tests the declaration's conditions
 * in a fixed order, keeping the first failure as `missing`. findKing and inCheck come from the
 * legality code. piecesInCamp and points are filled in whether or not the declaration holds.
 */
#include "shogi/declaration.h"

namespace marvek::shogi {
namespace {

int pointsOf(Kind kind) {
    Kind base = demoted(kind);
    // Rook and bishop, promoted or not, are worth 5; every other piece is worth 1.
    return base == Kind::HI || base == Kind::KA ? 5 : 1;
}

}  // namespace

Declaration judgeDeclaration(const Board& board, Side side) {
    Declaration result;
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        for (int file = 1; file <= BOARD_SIZE; ++file) {
            Piece piece = pieceAt(board, {file, rank});
            // The king is neither counted in the camp nor given points, and only `side`'s own
            // pieces count.
            if (piece.kind == Kind::None || piece.kind == Kind::OU || piece.owner != side) continue;
            if (!inPromotionZone(side, {file, rank})) continue;
            ++result.piecesInCamp;
            result.points += pointsOf(piece.kind);
        }
    }
    // Hand pieces count wherever they are, gold included at 1 point. Example: 10 pieces in camp
    // including a rook and a bishop make 18, and 10 pawns in hand bring it to 28, just enough for
    // Black.
    for (int kind = static_cast<int>(Kind::FU); kind <= static_cast<int>(Kind::HI); ++kind) {
        result.points += handCount(board, side, static_cast<Kind>(kind)) * pointsOf(static_cast<Kind>(kind));
    }
    Square king;
    const int needed = side == Side::Black ? BLACK_DECLARATION_POINTS : WHITE_DECLARATION_POINTS;
    // The king test comes first, so `missing` names it before any count.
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
