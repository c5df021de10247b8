#include "engine/play.h"

namespace engine {

std::string choose_move(Session& s) {
    if (s.next_move >= s.cfg.moves.size()) return {};
    return s.cfg.moves[s.next_move++];
}

}  // namespace engine
