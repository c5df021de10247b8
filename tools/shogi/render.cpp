#include "shogi/render.h"

namespace marvek::shogi {

namespace {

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

std::string renderBoard(const Board& board, const Move* lastMove) {
    std::string out = handLine(board, Side::White) + "\n";
    out += "   ";
    for (int file = BOARD_SIZE; file >= 1; --file) {
        out += "  ";
        out += static_cast<char>('0' + file);
        if (file > 1) out += ' ';
    }
    out += '\n';
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        out += "   ";
        for (int file = BOARD_SIZE; file >= 1; --file) {
            const Piece piece = pieceAt(board, {file, rank});
            const bool marked =
                lastMove != nullptr && lastMove->to.file == file && lastMove->to.rank == rank;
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
    out += handLine(board, Side::Black) + "\n";
    out += board.toMove == Side::Black ? "To move: Black (+)\n" : "To move: White (-)\n";
    return out;
}

}  // namespace marvek::shogi
