// What a person types in "play": a move in CSA or USI notation, checked
// against the board, and the help that shows how.
#pragma once

#include <string>

#include "shogi/board.h"

namespace gui {

// The help's move examples: each the same move in both notations.
struct MoveExample {
    const char* csa;
    const char* usi;
    const char* what;
};
inline constexpr MoveExample MOVE_EXAMPLES[] = {
    {"7776FU", "7g7f", "a move"},
    {"0055KA", "B*5e", "a drop (CSA: from 00)"},
    {"2822RY", "2h2b+", "a promotion (CSA names the piece after the move, USI adds +)"},
};

// The help text of "play": the move examples and the commands.
std::string playHelp();

// The typed move (CSA with or without the sign, any case; or USI) for the
// person playing `you`. False with `reason` when refused; `csa` tells which
// notation was typed.
bool parseTypedMove(const marvek::shogi::Board& board, marvek::shogi::Side you, std::string typed,
                    marvek::shogi::Move& move, std::string& reason, bool& csa);

}  // namespace gui
