/*
 * Draws a position as text lines: the far side's hand, a header of file digits, nine rows of cells
 * with each rank labelled as a CSA digit and a USI letter, the near side's hand, and the side to
 * move. fileAt and rankAt map a screen column and row to a board square, so one drawing loop
 * serves both viewpoints.
 */
#include "shogi/render.h"

namespace marvek::shogi {

namespace {

// A hand with a rook and two pawns gives "HI FUx2", and an empty hand gives " -".
std::string handLine(const Board& board, Side side) {
    std::string out = side == Side::Black ? "Black (+) hand:" : "White (-) hand:";
    bool any = false;
    // Strongest first, as players read a hand.
    for (Kind kind : {Kind::HI, Kind::KA, Kind::KI, Kind::GI, Kind::KE, Kind::KY, Kind::FU}) {
        const int count = handCount(board, side, kind);
        if (count == 0) continue;
        any = true;
        out += ' ';
        out += kindName(kind);
        if (count > 1) out += "x" + std::to_string(count);
    }
    if (!any) out += " -";
    return out;
}

}  // namespace

std::string renderBoard(const Board& board, const Move* lastMove, Side view) {
    // Seen from Black: file 9 on the left, rank 1 at the top. From White the
    // board is turned round: file 1 on the left, rank 9 at the top.
    const bool fromBlack = view == Side::Black;
    // From Black, column 0 is file BOARD_SIZE and row 0 is rank 1; from White, both run the other
    // way.
    auto fileAt = [&](int column) { return fromBlack ? BOARD_SIZE - column : column + 1; };
    auto rankAt = [&](int row) { return fromBlack ? row + 1 : BOARD_SIZE - row; };

    std::string out = handLine(board, opponent(view)) + "\n";
    out += "   ";
    for (int column = 0; column < BOARD_SIZE; ++column) {
        // Each header entry takes four characters, like a cell (a marker plus three), so each
        // digit sits over the first letter of its column's piece name.
        out += "  ";
        out += static_cast<char>('0' + fileAt(column));
        if (column < BOARD_SIZE - 1) out += ' ';
    }
    out += '\n';
    for (int row = 0; row < BOARD_SIZE; ++row) {
        const int rank = rankAt(row);
        out += "   ";
        for (int column = 0; column < BOARD_SIZE; ++column) {
            const int file = fileAt(column);
            const Piece piece = pieceAt(board, {file, rank});
            // Only the destination square is marked, so at most one '*' appears.
            const bool marked = lastMove != nullptr && lastMove->to.file == file && lastMove->to.rank == rank;
            out += marked ? '*' : ' ';
            if (piece.kind == Kind::None) {
                out += " . ";
            } else {
                out += piece.owner == Side::Black ? '+' : '-';
                out += kindName(piece.kind);
            }
        }
        out += "   ";
        out += static_cast<char>('0' + rank);
        out += ' ';
        out += static_cast<char>('a' + rank - 1);
        out += '\n';
    }
    out += handLine(board, view) + "\n";
    out += board.toMove == Side::Black ? "To move: Black (+)\n" : "To move: White (-)\n";
    return out;
}

}  // namespace marvek::shogi
