// Time on POSIX systems (Linux).
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"

namespace marvek::platform {

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    struct timespec wait = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep leaves the time still to wait in wait, so a signal's interruption resumes for only
    // the remainder rather than the full wait.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

std::int64_t monotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds: the nanoseconds are truncated, not rounded.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace marvek::platform
