/*
 * Hands out the configured moves in order, then empty strings once they run out.
 */
#include "engine/play.h"

namespace engine {

std::string chooseMove(Session& s) {
    if (s.nextMove >= s.cfg.moves.size()) return {};
    return s.cfg.moves[s.nextMove++];
}

}  // namespace engine
