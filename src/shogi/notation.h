// Notation: moves and squares between CSA ("7776FU", "+0055KA") and USI
// ("7g7f", "8h2b+", "B*5e"). CSA names the piece after the move and USI marks
// only the promotion, so both directions read the board to fill in the rest.
// Every text comes back in a fixed buffer; a refused move comes back with a
// MoveError and a short reason a person can read ("no piece on 77", "no KA
// in hand").
#pragma once

#include <cstddef>
#include <string_view>

#include "shogi/board.h"

namespace marvek::shogi {

inline constexpr std::size_t MOVE_TEXT_SIZE = 16;  // "+7776FU", "8h2b+", "B*5e" and their NUL
inline constexpr std::size_t REASON_SIZE = 96;     // "piece on 77 is FU, not KA" ...

struct SquareText {
    char text[3] = "";
};
struct MoveText {
    char text[MOVE_TEXT_SIZE] = "";
};

// Squares: "77" <-> "7g" (same file digit, rank 1..9 <-> a..i).
bool parseCsaSquare(std::string_view text, Square& square);
bool parseUsiSquare(std::string_view text, Square& square);
SquareText csaSquare(Square square);  // "00" for the drop square, "??" off the board
SquareText usiSquare(Square square);  // "??" off the board

// A parsed move, or why it was refused (`reason` is empty on success).
struct MoveParse {
    Move move;
    MoveError error = MoveError::None;
    char reason[REASON_SIZE] = "";
    bool ok() const { return error == MoveError::None; }
};

// CSA with or without the sign: "7776FU", "+7776FU", "0055KA". A sign must
// match the side to move.
MoveParse parseCsaMove(const Board& board, std::string_view text);
// USI: "7g7f", "8h2b+", "B*5e".
MoveParse parseUsiMove(const Board& board, std::string_view text);

// Writing needs no board: a Move carries the mover and the piece after it.
MoveText csaMove(const Move& move, bool withSign);
MoveText usiMove(const Move& move);

// One-step conversions on `board` (the position before the move): `text` is
// the move in the other notation, or on failure the reason.
struct Converted {
    MoveError error = MoveError::None;
    char text[REASON_SIZE] = "";
    bool ok() const { return error == MoveError::None; }
};
Converted csaToUsi(const Board& board, std::string_view csa);
Converted usiToCsa(const Board& board, std::string_view usi, bool withSign);

}  // namespace marvek::shogi
