// The old engine's command block (COMMAND_BEGIN: ... COMMAND_END: in
// marvek.cfg) read for a USI engine: of it only "limit time A B" (the time
// control) and "ponder on|off" have a meaning there. Every other line is
// named, the same in a run and in marvek --check, so that nothing a user
// configured is dropped without a word.
#pragma once

#include <cstddef>

#include "usi/game.h"

namespace marvek {

// The time control and whether to ponder, from the block's lines (the
// defaults where it gives none).
TimeControl readCommandBlock(const char* initCommand, bool& ponder);

// Each line of the block a USI engine is not sent: report(finding), the
// finding in words that say what to do instead ("\"book on\" in the command
// block is for bonanza.exe and is not sent ..."). Returns how many.
int checkCommandBlock(const char* initCommand, void (*report)(const char* finding));

}  // namespace marvek
