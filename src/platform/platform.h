// The thin layer over the operating system: everything the bridge asks of
// it, and nothing else. One implementation per platform (posix.cpp,
// win32.cpp); no operating-system type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace marvek::platform {

// An operating-system handle: a Win32 HANDLE or a POSIX pid / descriptor.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

// --- console and process ---------------------------------------------------

// Waits the given number of milliseconds; zero or less returns at once.
void sleepMilliseconds(int milliseconds);

// Makes path the current directory; false when it cannot.
bool changeDirectory(const char* path);

// The full path of a path relative to the current directory, which need not
// exist, for messages that tell a user where a file is; false when it cannot
// be made.
bool fullPath(const char* path, char* buffer, std::size_t size);

// A modal notice: shows caption and text and waits until the user
// acknowledges it. Console output is flushed first so the notice comes
// after everything already printed.
void showNotice(const char* text, const char* caption);

// --- files -----------------------------------------------------------------

enum class FileMode { Read, Write };

// Opens a file as a binary stream that other programs may read and write at
// the same time, and that no child process inherits. Write creates the file
// or cuts it to zero length. Null when the file cannot be opened. On POSIX a
// directory opens for reading; fileLength tells it apart.
std::FILE* openSharedFile(const char* path, FileMode mode);

// The length in bytes of an open file, asked of the system without moving
// through the file; -1 for anything but a regular file (a directory).
std::int64_t fileLength(std::FILE* file);

// Removes a file by name, never a directory; false when it cannot (also
// when it is missing).
bool removeFile(const char* path);

// --- the engine process ----------------------------------------------------

// A child process with its standard input and output on two pipes.
struct ChildProcess {
    Handle process = NO_HANDLE;
    Handle thread = NO_HANDLE;
    Handle inputWriter = NO_HANDLE;   // the bridge's end of the child's stdin
    Handle outputReader = NO_HANDLE;  // the bridge's end of the child's stdout
};

// Priority levels as the GUI's platform numbers them for threads.
enum class PriorityLevel { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// Starts "program argument" (no argument when it is null) in `directory`
// (the current one when null), with stdin and stdout on two new pipes and
// stderr shared with the bridge. A program named without a directory is
// looked up in the platform's own search order; one with a directory is
// taken as it is. The bridge keeps no copy of the child's pipe ends, so a
// read returns 0 bytes once the child has ended. On failure returns false
// and describes in `searched` where the program was looked for.
bool startChild(const char* program, const char* argument, const char* directory,
                ChildProcess& child, char* searched, std::size_t searchedSize);

// --- program paths ---------------------------------------------------------

// True for the characters that separate directories in a path here.
bool isPathSeparator(char c);

// Looks a program file up in the directories of PATH only. On success
// stores its full path in `found`.
bool findOnPath(const char* name, char* found, std::size_t size);

// Applies a priority level to the child; false when the system refuses.
bool setChildPriority(const ChildProcess& child, PriorityLevel level);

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

// Closes the bridge's end of a pipe and sets it to NO_HANDLE; closing the
// child's input lets the child see the end of it.
void closePipe(Handle& pipe);

// Waits at most timeoutMs for the child to end; true when it has ended.
bool waitForChild(const ChildProcess& child, int timeoutMs);

// Ends the child at once (SIGKILL, which also ends a stopped process;
// TerminateProcess on Windows) and waits briefly for it to be gone; true
// when it is.
bool terminateChild(const ChildProcess& child);

// Releases the process handles; the child itself is neither told nor
// stopped. On POSIX an ended child is reaped.
void closeChild(ChildProcess& child);

// Milliseconds from a monotonic clock (for deadlines and the USI clocks).
std::int64_t monotonicMilliseconds();

}  // namespace marvek::platform
