// Board: a plain 9x9 shogi position with pieces in hand and the side to move.
// It knows how pieces promote and how a move changes the position, but not
// which moves are legal (checks, pins, a pawn drop that mates): that is for
// an engine to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marvek::shogi {

// Piece kinds by their CSA names. FU..HI are the kinds that can be held in
// hand; the promoted kinds follow OU.
enum class Kind : std::uint8_t {
    None,
    FU, KY, KE, GI, KI, KA, HI,  // pawn lance knight silver gold bishop rook
    OU,                          // king
    TO, NY, NK, NG, UM, RY,      // promoted pawn lance knight silver, horse, dragon
};

// Black (sente, "+") moves first; White (gote, "-").
enum class Side : std::uint8_t { Black, White };

struct Piece {
    Kind kind = Kind::None;
    Side owner = Side::Black;
};

// file 1..9 (right to left as Black sees it), rank 1..9 (top to bottom,
// rank 1 is White's back rank). A drop comes from the square {0, 0}.
struct Square {
    int file = 0;
    int rank = 0;
};

// One move in a form both notations can be written from without the board:
// `piece` is the kind standing on `to` after the move, as CSA writes it.
struct Move {
    Side side = Side::Black;
    Square from;  // {0, 0} for a drop
    Square to;
    Kind piece = Kind::None;
    bool promote = false;  // the piece promotes on this move
};

// Why the board refuses a move (structure only, not shogi legality).
enum class MoveError : std::uint8_t {
    None,
    BadNotation,       // text that is no move at all
    WrongSide,         // the move is signed for the side not to move
    NoPiece,           // nothing stands on the from-square
    NotYourPiece,      // the piece there belongs to the other side
    NotInHand,         // a drop of a kind the mover does not hold
    WrongPiece,        // the named piece is not the one that stands there
    CannotPromote,     // the kind has no promoted form (or is promoted already)
    OutsideZone,       // promotion without touching the opponent's camp
    OwnPieceOnTarget,  // a move onto one's own piece
    TargetNotEmpty,    // a drop onto an occupied square
    TakesKing,         // a move onto the opponent's king: a game ends before that
};

inline constexpr int BOARD_SIZE = 9;
inline constexpr int HAND_KINDS = 8;  // hand[side][kind] for FU..HI; [0] unused

struct Board {
    Piece cells[BOARD_SIZE][BOARD_SIZE];  // [rank - 1][file - 1]
    int hand[2][HAND_KINDS] = {};
    Side toMove = Side::Black;
    int moveNumber = 1;  // as in SFEN: 1 before the first move
};

// Kinds.
bool isPromoted(Kind kind);
bool canPromote(Kind kind);       // has a promoted form and is not promoted
Kind promoted(Kind kind);         // FU -> TO ...; other kinds unchanged
Kind demoted(Kind kind);          // TO -> FU ...; other kinds unchanged
bool isHandKind(Kind kind);       // FU..HI
const char* kindName(Kind kind);  // "FU", "UM", "" for None
bool kindFromName(std::string_view name, Kind& kind);  // "FU".."RY"
Side opponent(Side side);

// Squares.
bool onBoard(Square square);
bool inPromotionZone(Side side, Square square);  // the opponent's camp

// Position.
Board startPosition();
Piece pieceAt(const Board& board, Square square);  // None when off the board
int handCount(const Board& board, Side side, Kind kind);

// Checks the move against the board's contents: the right side, a piece of
// the mover on `from` (or one in hand), `piece` matching it with a promotion
// only for promotable kinds touching the zone, no own piece and no king on
// `to` (taking a king would leave the board without one).
MoveError checkMove(const Board& board, const Move& move);

// Applies a move that passes checkMove: a capture puts the demoted piece in
// the mover's hand; then the other side is to move. Refuses (false, board
// unchanged) a move that fails checkMove.
bool applyMove(Board& board, const Move& move);

// The position as SFEN ("<board> <b|w> <hand|-> <move number>"), as USI
// engines print and accept it. Any position fits SFEN_SIZE: at most 40
// pieces of two characters on the board, a digit between each two of them
// and at the ends of a rank, eight slashes, both hands (at most 15 with the
// counts) and a move number; text past `size` is cut, the result always
// NUL-ended.
inline constexpr std::size_t SFEN_SIZE = 192;
void toSfen(const Board& board, char* out, std::size_t size);

}  // namespace marvek::shogi
