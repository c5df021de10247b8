// marvek --check for the old engine: bonanza.exe looked for where a run
// would start it and looked at, but not started, since it would write its
// own files (game.csa) where it runs.
#pragma once

#include "engine/dialect.h"

namespace marvek {

void checkBonanza(EngineCheck& result);

// What to do when bonanza.exe is not where a run looks for it: "put it
// (and its files) into the engine directory, or name a USI engine with
// USI_ENGINE: in marvek.cfg"; "" when a file was found there, as the
// reason it cannot run then says what to do. The same for a run and for
// marvek --check.
const char* missingBonanzaAdvice();

}  // namespace marvek
