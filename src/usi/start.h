// A USI engine brought up for a run: its program found and started in its
// own directory and "usi" answered. Every way this fails, and the engine's
// failing its first "isready" later (it never got ready), is told on the
// console and, where the console may close with the bridge (Windows), in a
// box, naming the program, what went wrong and what to do.
#pragma once

#include <cstddef>

#include "config/settings.h"
#include "engine/dialect.h"
#include "engine/line_carry.h"
#include "usi/handshake.h"

namespace marvek {

// Starts the engine and asks "usi"; the USI_OPTION lines are checked against
// the options it declares, each finding a WARNING (they are sent all the
// same, as an engine may take options it does not declare). `engineName`
// gets its "id name", or its program file's name when it gave none. False,
// with nothing left running, when the engine cannot be started or is no
// USI engine.
bool startUsiProgram(EngineLink link, const BridgeSettings& settings, LineCarry& lines, char* engineName,
                     std::size_t engineNameSize);

// The engine never got ready for a game (`failure`: it ended, or left its
// "readyok" owed too long): told on the console as a failed start, with what
// to do; `text` gets the same for the notice that ends the run.
void failFirstLoad(EngineLink link, UsiStartFailure failure, char* text, std::size_t size);

// For an engine that said nothing, or no "usiok", in time while run at the
// idle priority (PRIORITY:-15, the default): that a busy machine may starve
// it, and what to write instead; "" otherwise.
const char* starvationHint(const BridgeSettings& settings, UsiStartFailure failure);

// Sends the options of marvek.cfg ("name=value\n" lines), each as
// "setoption name <name> value <value>", in file order.
void sendUsiOptions(EngineLink link, const char* options);

}  // namespace marvek
