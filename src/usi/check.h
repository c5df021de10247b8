// marvek --check for a USI engine: the program found as a run would find
// it, started in its own directory, "usi" answered with its name and
// options, each USI_OPTION of marvek.cfg checked against them, "isready"
// answered once it has loaded, and "quit".
#pragma once

#include "config/settings.h"
#include "engine/dialect.h"

namespace marvek {

void checkUsiSetUp(EngineLink link, const BridgeSettings& settings, EngineCheck& result);

}  // namespace marvek
