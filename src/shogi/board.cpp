/*
 * Implements the plain board: tables and conversions for piece kinds, the start position, a
 * structural move check, the move itself and SFEN output. checkMove is the only gate. applyMove
 * runs it and changes nothing on refusal, so on a board built from startPosition by applyMove
 * alone no king is ever taken and no hand count goes below zero. Cells are stored [rank - 1][file
 * - 1]; cellAt writes them without a range check, while pieceAt answers None off the board.
 * Reachability and check are not judged here; the legality code does that.
 */
#include "shogi/board.h"

namespace marvek::shogi {
namespace {

// The table is indexed by Kind's value, so its order must follow the enum; index 0 is None's empty
// name.
constexpr const char* KIND_NAMES[] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                      "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
// 15 entries: None plus the 14 kinds.
constexpr int KIND_COUNT = sizeof KIND_NAMES / sizeof KIND_NAMES[0];

// SFEN letters per unpromoted kind, indexed like Kind (FU..OU).
constexpr char SFEN_LETTERS[] = " PLNSGBRK";

// Hands in the customary order: rook, bishop, gold, silver, knight, lance, pawn.
constexpr Kind HAND_ORDER[] = {Kind::HI, Kind::KA, Kind::KI, Kind::GI,
                               Kind::KE, Kind::KY, Kind::FU};

// There is no range check: callers pass squares they built themselves or that checkMove found on
// the board.
Piece& cellAt(Board& board, Square square) {
    return board.cells[square.rank - 1][square.file - 1];
}

bool isDrop(const Move& move) { return move.from.file == 0 && move.from.rank == 0; }

// Appends to a fixed buffer, dropping what does not fit; `text` stays
// NUL-ended throughout.
struct TextOut {
    char* text;
    std::size_t size;
    std::size_t used = 0;
};

void put(TextOut& out, char c) {
    // Writing stops one short of size so the NUL always fits; with size 1 only the NUL is ever
    // there.
    if (out.used + 1 >= out.size) return;
    out.text[out.used++] = c;
    out.text[out.used] = '\0';
}

// Counts and move numbers are never negative on a board built by applyMove.
void putNumber(TextOut& out, int number) {
    // Digits are gathered lowest first, then put in reverse, so 120 becomes "021" and is written
    // "120". The do-while still writes "0" for zero.
    unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) put(out, digits[--count]);
}

char sfenLetter(Kind kind, Side owner) {
    // A promoted kind is demoted first, and the caller adds the '+'. White's letter is lowered by
    // ASCII offset, so a White dragon is "+r".
    const char letter = SFEN_LETTERS[static_cast<int>(demoted(kind))];
    return owner == Side::White ? static_cast<char>(letter - 'A' + 'a') : letter;
}

}  // namespace

bool isPromoted(Kind kind) { return kind >= Kind::TO && kind <= Kind::RY; }

bool canPromote(Kind kind) {
    return kind == Kind::FU || kind == Kind::KY || kind == Kind::KE || kind == Kind::GI ||
           kind == Kind::KA || kind == Kind::HI;
}

Kind promoted(Kind kind) {
    switch (kind) {
        case Kind::FU: return Kind::TO;
        case Kind::KY: return Kind::NY;
        case Kind::KE: return Kind::NK;
        case Kind::GI: return Kind::NG;
        case Kind::KA: return Kind::UM;
        case Kind::HI: return Kind::RY;
        default: return kind;
    }
}

Kind demoted(Kind kind) {
    switch (kind) {
        case Kind::TO: return Kind::FU;
        case Kind::NY: return Kind::KY;
        case Kind::NK: return Kind::KE;
        case Kind::NG: return Kind::GI;
        case Kind::UM: return Kind::KA;
        case Kind::RY: return Kind::HI;
        default: return kind;
    }
}

bool isHandKind(Kind kind) { return kind >= Kind::FU && kind <= Kind::HI; }

const char* kindName(Kind kind) {
    const int index = static_cast<int>(kind);
    return index < KIND_COUNT ? KIND_NAMES[index] : "";
}

bool kindFromName(std::string_view name, Kind& kind) {
    // The loop starts at 1 so an empty name never matches None's "".
    for (int i = 1; i < KIND_COUNT; ++i) {
        if (name == KIND_NAMES[i]) {
            kind = static_cast<Kind>(i);
            return true;
        }
    }
    return false;
}

Side opponent(Side side) { return side == Side::Black ? Side::White : Side::Black; }

bool onBoard(Square square) {
    return square.file >= 1 && square.file <= BOARD_SIZE && square.rank >= 1 &&
           square.rank <= BOARD_SIZE;
}

bool inPromotionZone(Side side, Square square) {
    // Black's camp is ranks 1-3 and White's is ranks 7-9.
    return side == Side::Black ? square.rank <= 3 : square.rank >= 7;
}

Board startPosition() {
    Board board;
    const Kind backRank[BOARD_SIZE] = {Kind::KY, Kind::KE, Kind::GI, Kind::KI, Kind::OU,
                                       Kind::KI, Kind::GI, Kind::KE, Kind::KY};
    for (int file = 1; file <= BOARD_SIZE; ++file) {
        // backRank is symmetric, so the same index serves both sides, and file 5 holds both kings.
        cellAt(board, {file, 1}) = {backRank[file - 1], Side::White};
        cellAt(board, {file, 3}) = {Kind::FU, Side::White};
        cellAt(board, {file, 7}) = {Kind::FU, Side::Black};
        cellAt(board, {file, 9}) = {backRank[file - 1], Side::Black};
    }
    // Seen from Black, White's rook is on 82 and bishop on 22; Black's mirror it.
    cellAt(board, {8, 2}) = {Kind::HI, Side::White};
    cellAt(board, {2, 2}) = {Kind::KA, Side::White};
    cellAt(board, {8, 8}) = {Kind::KA, Side::Black};
    cellAt(board, {2, 8}) = {Kind::HI, Side::Black};
    return board;
}

Piece pieceAt(const Board& board, Square square) {
    // Off the board this answers an empty Piece, which lets scanning code step past the edge
    // without a check.
    if (!onBoard(square)) return {};
    return board.cells[square.rank - 1][square.file - 1];
}

int handCount(const Board& board, Side side, Kind kind) {
    // Only FU..HI have a slot, so this keeps the index within hand's 0..7; kings and promoted
    // kinds are never held.
    if (!isHandKind(kind)) return 0;
    return board.hand[static_cast<int>(side)][static_cast<int>(kind)];
}

MoveError checkMove(const Board& board, const Move& move) {
    // The order of the tests decides which error is reported when several apply.
    if (move.side != board.toMove) return MoveError::WrongSide;
    if (!onBoard(move.to)) return MoveError::BadNotation;
    const Piece target = pieceAt(board, move.to);

    if (isDrop(move)) {
        // A drop must name an unpromoted hand kind and may not promote; `piece` is the kind that
        // lands.
        if (!isHandKind(move.piece) || move.promote) return MoveError::BadNotation;
        if (handCount(board, move.side, move.piece) == 0) return MoveError::NotInHand;
        if (target.kind != Kind::None) return MoveError::TargetNotEmpty;
        return MoveError::None;
    }

    if (!onBoard(move.from)) return MoveError::BadNotation;
    // Staying on the same square is not a move.
    if (move.from.file == move.to.file && move.from.rank == move.to.rank) {
        return MoveError::BadNotation;
    }
    const Piece mover = pieceAt(board, move.from);
    if (mover.kind == Kind::None) return MoveError::NoPiece;
    if (mover.owner != move.side) return MoveError::NotYourPiece;
    // For a promotion, `piece` must name the promoted kind (a GI promoting says NG), and either
    // end of the move must be in the opponent's camp. Without promotion, `piece` must equal what
    // stands on `from`.
    if (move.promote) {
        if (!canPromote(mover.kind)) return MoveError::CannotPromote;
        if (move.piece != promoted(mover.kind)) return MoveError::WrongPiece;
        if (!inPromotionZone(move.side, move.from) && !inPromotionZone(move.side, move.to)) {
            return MoveError::OutsideZone;
        }
    } else if (move.piece != mover.kind) {
        return MoveError::WrongPiece;
    }
    // An own king on `to` is caught here, before the king test below.
    if (target.kind != Kind::None && target.owner == move.side) {
        return MoveError::OwnPieceOnTarget;
    }
    // Only the opponent's king can be on `to` at this point, since own pieces were refused above.
    if (target.kind == Kind::OU) return MoveError::TakesKing;
    return MoveError::None;
}

bool applyMove(Board& board, const Move& move) {
    if (checkMove(board, move) != MoveError::None) return false;
    const int mover = static_cast<int>(move.side);
    if (isDrop(move)) {
        // checkMove has made sure the count is above zero.
        --board.hand[mover][static_cast<int>(move.piece)];
    } else {
        // Demoting turns a captured dragon into a rook in hand. An empty target gives None, which
        // isHandKind skips.
        const Kind captured = demoted(pieceAt(board, move.to).kind);
        // checkMove keeps kings off `to`, so what is taken goes into the hand.
        if (isHandKind(captured)) ++board.hand[mover][static_cast<int>(captured)];
        cellAt(board, move.from) = {};
    }
    cellAt(board, move.to) = {move.piece, move.side};
    board.toMove = opponent(board.toMove);
    // This counts plies: 1 before the first move, 2 after it.
    ++board.moveNumber;
    return true;
}

void toSfen(const Board& board, char* text, std::size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    TextOut out{text, size};
    // SFEN walks the ranks from rank 1 down, and within a rank from file 9 to file 1, that is left
    // to right as Black sees it. Runs of empty cells become a digit. The start position's rank 1
    // is "lnsgkgsnl" and rank 2 is "1r5b1".
    for (int rank = 1; rank <= BOARD_SIZE; ++rank) {
        int empty = 0;
        for (int file = BOARD_SIZE; file >= 1; --file) {
            const Piece piece = pieceAt(board, {file, rank});
            if (piece.kind == Kind::None) {
                ++empty;
                continue;
            }
            if (empty > 0) putNumber(out, empty);
            empty = 0;
            if (isPromoted(piece.kind)) put(out, '+');
            put(out, sfenLetter(piece.kind, piece.owner));
        }
        if (empty > 0) putNumber(out, empty);
        if (rank < BOARD_SIZE) put(out, '/');
    }
    put(out, ' ');
    put(out, board.toMove == Side::Black ? 'b' : 'w');
    put(out, ' ');

    bool anyInHand = false;
    // Black's hand comes first in upper case, then White's in lower case, each in HAND_ORDER. A
    // count of one gets no digit, so Black holding two pawns and White a bishop gives "2Pb".
    for (Side side : {Side::Black, Side::White}) {
        for (Kind kind : HAND_ORDER) {
            const int count = handCount(board, side, kind);
            if (count == 0) continue;
            anyInHand = true;
            if (count > 1) putNumber(out, count);
            put(out, sfenLetter(kind, side));
        }
    }
    // "-" is written only when neither side holds anything.
    if (!anyInHand) put(out, '-');
    put(out, ' ');
    putNumber(out, board.moveNumber);
}

}  // namespace marvek::shogi
