// Waking on change: a watch on one file of a directory, and one wait for
// the first of a change to that file, output on a pipe and a deadline
// (WAKE_ON_CHANGE:1 in marvek.cfg). The system's own notification does the
// waiting (POSIX: inotify and poll(); Win32: ReadDirectoryChangesW and
// WaitForMultipleObjects): nothing spins, nothing sleeps in short steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handle.h"

namespace marvek::platform {

struct FileWatch {
    // POSIX: the inotify descriptor; Win32: the directory, opened for its changes.
    Handle handle = NO_HANDLE;
    // Win32: the event set when a notification has come.
    Handle event = NO_HANDLE;
    // POSIX: the watches on the directory and, while it exists, on the file itself.
    std::int32_t directoryWatch = -1;
    std::int32_t fileWatch = -1;
    const char* directory = nullptr;  // kept by pointer, as given
    const char* name = nullptr;       // the watched file's name in it, kept by pointer
    // Waits of the system that ended for another file's change, and went on.
    std::uint64_t otherChanges = 0;
    // Why the watch could not start or stopped working, for the user.
    char reason[512] = "";
};

// What ended a wait; neither flag nor `lost`: its time ran out.
struct Wake {
    bool fileChanged = false;  // the file was written, created or moved into place (or changes were lost: look)
    bool pipeReady = false;    // the pipe holds output, or its writer has gone
    bool lost = false;         // the watch stopped working (the reason in the watch); the wait returned
};

// Starts watching the file `name` in `directory` for writes, creation and
// being replaced (a rename onto it). False, with the reason in
// watch.reason, when the system cannot; nothing is left open then. One
// watch at a time.
bool startFileWatch(FileWatch& watch, const char* directory, const char* name);

// Waits at most timeoutMs for a change to the watched file or for output on
// `pipe` (the child's output pipe of startChild; NO_HANDLE: none). A
// change to another file of the directory does not end the wait, and
// counts in watch.otherChanges.
Wake waitForChange(FileWatch& watch, Handle pipe, int timeoutMs);

// Ends the watch; nothing happens for one never started.
void stopFileWatch(FileWatch& watch);

}  // namespace marvek::platform
