// The engine's pipes on POSIX systems (Linux).
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"
#include "platform/pipe.h"

namespace marvek::platform {

bool writePipe(Handle pipe, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(static_cast<int>(pipe), data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Pipes on POSIX have nothing to flush: written bytes are the reader's at once.
void flushPipe(Handle) {}

void flushChild(const ChildProcess&) {}

// The bridge's end of the child's output is non-blocking (startChild): what
// is there is read at once, in one system call as before, and only an empty
// pipe costs the poll.
PipeRead readPipe(Handle pipe, char* buffer, std::size_t size, int timeoutMs) {
    const int fd = static_cast<int>(pipe);
    const std::int64_t deadline = monotonicMilliseconds() + timeoutMs;
    bool waited = false;
    for (;;) {
        ssize_t count = read(fd, buffer, size);
        if (count > 0) return {static_cast<std::size_t>(count), false};
        if (count == 0) return {0, true};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, true};
        if (waited && timeoutMs >= 0 && monotonicMilliseconds() >= deadline) return {0, false};
        int left = -1;
        if (timeoutMs >= 0) {
            std::int64_t remaining = deadline - monotonicMilliseconds();
            left = remaining > 0 ? static_cast<int>(remaining) : 0;
        }
        struct pollfd watched = {fd, POLLIN, 0};
        int ready = poll(&watched, 1, left);
        if (ready < 0 && errno != EINTR) return {0, true};
        if (ready == 0) return {0, false};
        waited = true;  // readable, hung up, or interrupted: read again
    }
}

// poll() watches the pipe itself.
Handle pipeOutputSignal(Handle pipe) { return pipe; }

void closePipe(Handle& pipe) {
    if (pipe != NO_HANDLE) close(static_cast<int>(pipe));
    pipe = NO_HANDLE;
}

}  // namespace marvek::platform
