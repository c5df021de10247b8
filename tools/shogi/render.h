// Render: the position as plain ASCII text for logs and terminals.
//
//   White (-) hand: KA
//        9   8   7   6   5   4   3   2   1
//       -KY -KE -GI -KI -OU -KI  .  -KE -KY   1 a
//        .  -HI  .   .   .   .   .  -GI  .    2 b
//       ...
//        .   .   .   . *+KA  .   .   .   .    5 e
//       ...
//       +KY +KE +GI +KI +OU +KI +GI +KE +KY   9 i
//   Black (+) hand: -
//   To move: White (-)
//
// Each piece shows its owner's sign and CSA name; a '*' before a piece marks
// the destination of the last move; ranks are labelled both as CSA digits
// and USI letters so either notation can be read off the board.
//
// That is the board as Black sees it. Seen from White it is turned round:
// Black's hand on top, files 1..9 from left to right, rank 9 (i) at the top
// and rank 1 (a) at the bottom, White's hand below.
#pragma once

#include <string>

#include "shogi/board.h"

namespace marvek::shogi {

// `lastMove` may be null (no marker); `view` is the side at the bottom.
std::string renderBoard(const Board& board, const Move* lastMove, Side view = Side::Black);

}  // namespace marvek::shogi
