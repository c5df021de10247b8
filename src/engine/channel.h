// The engine process and the two pipes the bridge drives it through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace marvek {

inline constexpr const char* ENGINE_PROGRAM = "bonanza.exe";
inline constexpr const char* ENGINE_ARGUMENT = "csa_shogi";

struct EngineChannel {
    platform::ChildProcess process;
};

// Starts "bonanza.exe csa_shogi" in the current directory and applies the
// configured priority. On failure prints why on stderr and returns false.
bool startEngine(EngineChannel& engine, std::int32_t priority);

// Starts the program file at `path` with no arguments in `directory`. On
// failure prints why on stderr and returns false.
bool startEngineProgram(EngineChannel& engine, const char* path, const char* directory);

// Sends a NUL-terminated text; the result is not looked at by callers.
void sendToEngine(EngineChannel& engine, const char* text);

// Waits until the engine has taken what was sent, unless its output is
// waiting to be read (it may then be blocked on a full pipe).
void flushEngine(EngineChannel& engine);

// Reads at most LINE_BUFFER_SIZE bytes into buffer (LINE_BUFFER_SIZE + 1
// bytes) and stores a NUL behind them. Returns the number of bytes read;
// 0 also when the read failed or the engine has ended.
std::size_t readFromEngine(EngineChannel& engine, char* buffer);

// Closes the bridge's handles to the engine process; the engine is neither
// told nor stopped.
void closeEngine(EngineChannel& engine);

// The configured priority number read as a thread-priority level of the
// GUI's platform: -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above
// normal, 2 highest, 15 time-critical. Any other number gives Normal.
platform::PriorityLevel priorityLevelOf(std::int32_t priority);

}  // namespace marvek
