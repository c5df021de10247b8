// USI, spoken to the engine that marvek.cfg names (USI_ENGINE): the bridge
// keeps the game itself (src/usi/session.h) and writes game.csa in the old
// engine's layout, so that the GUI sees no difference.
#pragma once

#include "engine/dialect.h"
#include "usi/session.h"

namespace marvek {

extern const Dialect USI_DIALECT;

}  // namespace marvek
