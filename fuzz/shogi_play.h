// Positions for the USI targets: games that go on by moves the board
// accepts, each chosen by the fuzz bytes, and the checks every position
// reached that way must pass.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "shogi/board.h"

namespace marvek::fuzz {

// A move for the side to move that checkMove accepts, chosen by the fuzz
// bytes: a piece of the mover (or a kind in hand), a square to go to, and
// whether to promote where that is allowed. It never lands on a king: a
// game ends before its king is taken.
shogi::Move chooseMove(const shogi::Board& board, FuzzedDataProvider& input);

// Plays up to `plies` chosen moves from `board`.
void playChosenMoves(shogi::Board& board, FuzzedDataProvider& input, int plies);

// Every piece still there: 40 on the board and in hand, one king a side,
// each kind's count as in a set (a promoted piece counts as its kind), no
// negative hand.
void checkConsistent(const shogi::Board& board, std::string_view context);

std::string sfenOf(const shogi::Board& board);

}  // namespace marvek::fuzz
