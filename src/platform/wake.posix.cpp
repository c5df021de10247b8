// Waking on change on Linux: inotify and one poll() for the change, the
// pipe and the deadline.
//
// A watch on the directory alone would wake the bridge for every write to
// every file in it (the engine's game.csa, its logs, the bridge's own
// command.b2g), and inotify cannot filter by name. So the directory is
// watched only for files created or moved into it, which is rare for any
// other file, and the file itself, while it exists, for writes: a write
// to any other file wakes nobody.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/pipe.h"
#include "platform/wake.h"

namespace marvek::platform {
namespace {

constexpr std::uint32_t DIRECTORY_EVENTS = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
// A truncation and every write; the close adds nothing the writes have not told.
constexpr std::uint32_t FILE_EVENTS = IN_MODIFY;
// Room for at least one event with the longest name.
constexpr std::size_t EVENT_ROOM = sizeof(inotify_event) + NAME_MAX + 1;

// What the user can do about a failure, after the system's own words.
void describe(FileWatch& watch, const char* call, int error) {
    const char* advice = "";
    if (error == EMFILE) {
        advice = ": the limit of inotify instances (fs.inotify.max_user_instances) or of open files is reached; "
                 "raise it, or end other programs that watch files";
    } else if (error == ENOSPC) {
        advice = ": the limit of inotify watches (fs.inotify.max_user_watches) is reached; raise it with sysctl";
    } else if (error == ENOSYS) {
        advice = ": this system has no inotify";
    } else if (error == EACCES) {
        advice = ": no permission to read the directory";
    }
    std::snprintf(watch.reason, sizeof watch.reason, "%s failed (%s)%s", call, std::strerror(error), advice);
}

// The file's own watch, once it exists; a missing file is watched from
// its creation on. False when the system refuses for another reason.
bool watchFile(FileWatch& watch) {
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s/%s", watch.directory, watch.name);
    int id = inotify_add_watch(static_cast<int>(watch.handle), path, FILE_EVENTS);
    if (id >= 0) {
        watch.fileWatch = id;
        return true;
    }
    if (errno == ENOENT) return true;
    describe(watch, "inotify_add_watch on the file", errno);
    return false;
}

// Takes every queued event; sets wake.fileChanged when one was about the
// watched file, wake.lost when the watch has stopped working.
void takeEvents(FileWatch& watch, Wake& wake) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t length = read(static_cast<int>(watch.handle), buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0 && errno != EAGAIN) {
            describe(watch, "reading the inotify events", errno);
            wake.lost = true;
        }
        if (length <= 0) return;
        for (const char* at = buffer; at < buffer + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                wake.fileChanged = true;  // events were lost: look at the file
            } else if (event->wd == watch.fileWatch) {
                // Ignored: the file was removed or replaced; its successor is
                // watched when it comes.
                if ((event->mask & IN_IGNORED) != 0) {
                    watch.fileWatch = -1;
                } else {
                    wake.fileChanged = true;
                }
            } else if (event->wd == watch.directoryWatch) {
                if ((event->mask & IN_IGNORED) != 0) {
                    std::snprintf(watch.reason, sizeof watch.reason,
                                  "the directory was removed, or its file system unmounted");
                    wake.lost = true;
                } else if (event->len > 0 && std::strcmp(event->name, watch.name) == 0) {
                    wake.fileChanged = true;
                    if (!watchFile(watch)) wake.lost = true;
                }
            }
        }
        // A read that left room for another event emptied the queue.
        if (static_cast<std::size_t>(length) + EVENT_ROOM <= sizeof buffer) return;
    }
}

}  // namespace

bool startFileWatch(FileWatch& watch, const char* directory, const char* name) {
    watch = FileWatch{};
    watch.directory = directory;
    watch.name = name;
    int descriptor = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (descriptor < 0) {
        describe(watch, "inotify_init1", errno);
        return false;
    }
    watch.handle = descriptor;
    watch.directoryWatch = inotify_add_watch(descriptor, directory, DIRECTORY_EVENTS);
    if (watch.directoryWatch < 0) {
        describe(watch, "inotify_add_watch on the directory", errno);
        stopFileWatch(watch);
        return false;
    }
    if (!watchFile(watch)) {
        stopFileWatch(watch);
        return false;
    }
    return true;
}

Wake waitForChange(FileWatch& watch, Handle pipe, int timeoutMs) {
    const std::int64_t deadline = monotonicMilliseconds() + timeoutMs;
    Wake wake;
    for (;;) {
        std::int64_t left = deadline - monotonicMilliseconds();
        if (left < 0) left = 0;
        Handle output = pipe != NO_HANDLE ? pipeOutputSignal(pipe) : NO_HANDLE;
        // poll() passes over a negative descriptor.
        struct pollfd watched[2] = {{static_cast<int>(watch.handle), POLLIN, 0}, {static_cast<int>(output), POLLIN, 0}};
        int ready = poll(watched, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            describe(watch, "poll", errno);
            wake.lost = true;
            return wake;
        }
        if (ready == 0) return wake;
        wake.pipeReady = watched[1].revents != 0;
        if (watched[0].revents != 0) takeEvents(watch, wake);
        if (wake.fileChanged || wake.pipeReady || wake.lost) return wake;
        ++watch.otherChanges;
    }
}

void stopFileWatch(FileWatch& watch) {
    if (watch.handle != NO_HANDLE) close(static_cast<int>(watch.handle));
    watch.handle = NO_HANDLE;
    watch.directoryWatch = -1;
    watch.fileWatch = -1;
}

}  // namespace marvek::platform
