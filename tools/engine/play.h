#pragma once

#include <string>

#include "engine/session.h"

namespace engine {

// The move the engine plays now for the side to move, or "" to resign.
// This is the one place a later mode that thinks with a real engine plugs
// in; today the moves come from the moves= list in order.
std::string choose_move(Session& s);

}  // namespace engine
