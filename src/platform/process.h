// The engine process: its start on two pipes, its priority, its end; and
// where a program file is found.
#pragma once

#include <cstddef>

#include "platform/handle.h"

namespace marvek::platform {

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

// Applies a priority level to the child; false when the system refuses.
bool setChildPriority(const ChildProcess& child, PriorityLevel level);

// Waits at most timeoutMs for the child to end; true when it has ended.
bool waitForChild(const ChildProcess& child, int timeoutMs);

// Ends the child at once (SIGKILL, which also ends a stopped process;
// TerminateProcess on Windows) and waits briefly for it to be gone; true
// when it is.
bool terminateChild(const ChildProcess& child);

// Releases the process handles; the child itself is neither told nor
// stopped. On POSIX an ended child is reaped.
void closeChild(ChildProcess& child);

// --- program paths ---------------------------------------------------------

// True for the characters that separate directories in a path here.
bool isPathSeparator(char c);

// Looks a program file up in the directories of PATH only. On success
// stores its full path in `found`.
bool findOnPath(const char* name, char* found, std::size_t size);

// What a path holds, seen as a program to start: looked at, never run.
enum class ProgramFile { Runnable, Missing, Directory, NotExecutable, NotAProgram };
ProgramFile inspectProgramFile(const char* path);

// Where startChild would find a program named without a directory, and
// what is there, without starting it: `found` gets the file (also one that
// cannot run), `searched` every place looked in.
ProgramFile findProgramAsStarted(const char* program, char* found, std::size_t size, char* searched,
                                 std::size_t searchedSize);

// The directory of the bridge's own program file; false when it is unknown.
bool ownDirectory(char* buffer, std::size_t size);

// The extension of program files where the system gives them one (".exe"
// on Windows, where a name without it is tried with it too), or "".
const char* programExtension();

}  // namespace marvek::platform
