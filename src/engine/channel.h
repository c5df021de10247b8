// The engine process and the two pipes the bridge drives it through,
// whatever dialect the engine speaks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/process.h"
#include "text/text_file.h"

namespace marvek {

struct EngineChannel {
    platform::ChildProcess process;
    char program[LINE_BUFFER_SIZE] = "";  // the program started, for messages
};

// Starts `program` (with `argument` unless it is null) in `directory` (the
// current one when null) on two pipes and applies the configured priority
// to it. On failure returns false and describes in `searched` where the
// program was looked for; the dialect says so in its own words.
bool startEngineProcess(EngineChannel& engine, const char* program, const char* argument, const char* directory,
                        std::int32_t priority, char* searched, std::size_t searchedSize);

// Sends a NUL-terminated text; the result is not looked at by callers.
void sendToEngine(EngineChannel& engine, const char* text);

// Waits until the engine has taken what was sent, unless its output is
// waiting to be read (it may then be blocked on a full pipe).
void flushEngine(EngineChannel& engine);

// The cycle's read waits at most this long for the engine's first byte: a
// fixed bound, so that a busy engine is not given up on sooner at a short
// monitor interval, and a silent one still lets the cycle go on.
inline constexpr int ENGINE_READ_BOUND_MS = 1000;

// How long the shutdown waits for the engine to end after closing its input
// before terminating it. An engine in the middle of a one-second search may
// need a moment to look at its input again.
inline constexpr int ENGINE_EXIT_WAIT_MS = 3000;

// Reads at most LINE_BUFFER_SIZE bytes into buffer (LINE_BUFFER_SIZE + 1
// bytes), waiting at most ENGINE_READ_BOUND_MS for the first of them, and
// stores a NUL behind them. Returns the number of bytes read; 0 also when
// the wait ran out, the read failed or the engine has ended.
std::size_t readFromEngine(EngineChannel& engine, char* buffer);

// A read with a deadline of its own; `ended` tells that the engine has gone
// (or the read failed). Stores a NUL behind the bytes.
std::size_t readFromEngineWithin(EngineChannel& engine, char* buffer, int timeoutMs, bool& ended);

// Closes the engine's input so it sees the end of it, waits up to
// ENGINE_EXIT_WAIT_MS for it to end, and terminates it after that with one
// line on stderr saying so (SIGKILL / TerminateProcess); then releases the
// handles.
void closeEngine(EngineChannel& engine);

// The configured priority number read as a thread-priority level of the
// GUI's platform: -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above
// normal, 2 highest, 15 time-critical. Any other number gives Normal.
platform::PriorityLevel priorityLevelOf(std::int32_t priority);

}  // namespace marvek
