// The engine's pipes (the two of a ChildProcess, process.h): bounded reads,
// writes, flushes, and the close that lets the engine see the end.
#pragma once

#include <cstddef>

#include "platform/handle.h"

namespace marvek::platform {

struct ChildProcess;  // process.h

// Writes all bytes to a pipe, waiting while it is full. Never raises a signal
// when the reader has gone; returns false then.
bool writePipe(Handle pipe, const char* data, std::size_t size);

// Waits until the reader has taken what was written (where the platform can).
void flushPipe(Handle pipe);

// Flushes both of the child's pipes: waits until the child has taken what
// was sent to it, unless output of the child is waiting to be read. A child
// blocked writing into a full pipe reads nothing until the bridge has read,
// so waiting on it then would hang both.
void flushChild(const ChildProcess& child);

// What a bounded read got: the bytes, and whether the writer has gone (or the read failed).
struct PipeRead { std::size_t count = 0; bool ended = false; };

// Reads at most size bytes, waiting at most timeoutMs for the first of them
// (POSIX: poll(); Win32: a worker thread that waits in ReadFile and wakes the
// caller through an event). Whatever is already there is read at once. A
// count of 0 with `ended` false means the wait ran out; a negative timeout
// waits without limit. For the child's output pipe of startChild.
PipeRead readPipe(Handle pipe, char* buffer, std::size_t size, int timeoutMs);

// What a wait on several things (wake.h) watches for the child's output:
// POSIX the pipe itself; Win32 the event of the pipe's reader, with a read
// begun so that the event is set once output arrives (its bytes are then
// the next readPipe's). NO_HANDLE once the end of the output has been read.
Handle pipeOutputSignal(Handle pipe);

// Closes the bridge's end of a pipe and sets it to NO_HANDLE; closing the
// child's input lets the child see the end of it.
void closePipe(Handle& pipe);

}  // namespace marvek::platform
