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
#include "usi/options.h"

namespace marvek {

// Starts the engine and asks "usi"; then warns about the settings as
// warnAboutUsiSettings does. `engineName` gets its "id name", or its
// program file's name when it gave none; `options` the USI_OPTION lines to
// send. False, with nothing left running, when the engine cannot be
// started or is no USI engine.
bool startUsiProgram(EngineLink link, const BridgeSettings& settings, LineCarry& lines, char* engineName,
                     std::size_t engineNameSize, char* options, std::size_t optionsSize);

// The USI_OPTION lines checked against the options the engine declares,
// then the command block's lines a USI engine is not sent: each finding a
// WARNING on stderr, in the same words in a run and in marvek --check.
// `sendable` gets the USI_OPTION lines that are sent (usi/options.h says
// which). Returns the number of warnings.
int warnAboutUsiSettings(const DeclaredOptions& declared, const BridgeSettings& settings, char* sendable,
                         std::size_t size);

// The engine did not get ready (`failure`: it ended, or left its "readyok"
// owed too long), as a sentence naming the program, what it did, the
// USI_OPTION lines it had been sent (`options`) and what to check.
void describeLoadFailure(const char* program, UsiStartFailure failure, const UsiHello& hello, const UsiLoad& load,
                         const char* options, char* text, std::size_t size);

// The engine never got ready for a game: told on the console as a failed
// start (describeLoadFailure and how to test the set-up); `text` gets the
// same for the notice that ends the run.
void failFirstLoad(EngineLink link, UsiStartFailure failure, const char* options, char* text, std::size_t size);

// For a program that said nothing at all in answer to "usi": that it is a
// windowed program, when it is one (no USI engine is), or else, when run
// at the idle priority (PRIORITY:-15, the default), that a busy machine may
// starve it and what to write instead; "" otherwise.
const char* silenceHint(const BridgeSettings& settings, UsiStartFailure failure, const char* program);

// Sends the options ("name=value\n" lines, "name\n" for a button), each as
// "setoption name <name> value <value>" or "setoption name <name>", in
// file order.
void sendUsiOptions(EngineLink link, const char* options);

}  // namespace marvek
