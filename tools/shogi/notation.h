// Notation: moves and squares between CSA ("7776FU", "+0055KA") and USI
// ("7g7f", "8h2b+", "B*5e"). CSA names the piece after the move and USI marks
// only the promotion, so both directions read the board to fill in the rest.
// Nothing here throws: a refused move comes back with a MoveError and a short
// reason a person can read ("no piece on 77", "no KA in hand").
#pragma once

#include <string>
#include <string_view>

#include "board.h"

namespace marvek::shogi {

// Squares: "77" <-> "7g" (same file digit, rank 1..9 <-> a..i).
bool parseCsaSquare(std::string_view text, Square& square);
bool parseUsiSquare(std::string_view text, Square& square);
std::string csaSquare(Square square);  // "00" for the drop square
std::string usiSquare(Square square);

// A parsed move, or why it was refused (`reason` is empty on success).
struct MoveParse {
  Move move;
  MoveError error = MoveError::None;
  std::string reason;
  bool ok() const { return error == MoveError::None; }
};

// CSA with or without the sign: "7776FU", "+7776FU", "0055KA". A sign must
// match the side to move.
MoveParse parseCsaMove(const Board& board, std::string_view text);
// USI: "7g7f", "8h2b+", "B*5e".
MoveParse parseUsiMove(const Board& board, std::string_view text);

// Writing needs no board: a Move carries the mover and the piece after it.
std::string csaMove(const Move& move, bool withSign);
std::string usiMove(const Move& move);

// One-step conversions on `board` (the position before the move). On
// failure `text` is the reason.
struct Converted {
  MoveError error = MoveError::None;
  std::string text;
  bool ok() const { return error == MoveError::None; }
};
Converted csaToUsi(const Board& board, std::string_view csa);
Converted usiToCsa(const Board& board, std::string_view usi, bool withSign);

}  // namespace marvek::shogi
