// marvek --check for the old engine: bonanza.exe looked for where a run
// would start it and looked at, but not started, since it would write its
// own files (game.csa) where it runs.
#pragma once

#include "engine/dialect.h"

namespace marvek {

void checkBonanza(EngineCheck& result);

}  // namespace marvek
