// The entering-king declaration of CSA play (the 27/28-point rule): a side
// whose king has entered the enemy camp may declare a win instead of moving.
// Checked against the position alone; whether the declarer's time has run
// out is the caller's to judge.
#pragma once

#include "shogi/board.h"
#include "shogi/legal.h"

namespace marvek::shogi {

// Points the declaring side needs: Black (the first player) more than White.
inline constexpr int BLACK_DECLARATION_POINTS = 28;
inline constexpr int WHITE_DECLARATION_POINTS = 27;
inline constexpr int DECLARATION_PIECES_IN_CAMP = 10;  // besides the king

struct Declaration {
    bool holds = false;
    const char* missing = "";  // the first condition that fails, for a notice
    int piecesInCamp = 0;      // the declarer's pieces in the enemy camp, its king not counted
    int points = 0;            // 5 a rook or bishop, 1 any other piece: in the camp and in hand
};

// Judges `side`'s declaration in the position: its king in the enemy camp
// (the opponent's three nearest ranks) and not in check, at least ten other
// pieces in the camp, and enough points.
Declaration judgeDeclaration(const Board& board, Side side);

}  // namespace marvek::shogi
