// Time: waiting, and a clock for deadlines.
#pragma once

#include <cstdint>

namespace marvek::platform {

// Waits the given number of milliseconds; zero or less returns at once.
void sleepMilliseconds(int milliseconds);

// Milliseconds from a monotonic clock (for deadlines and the USI clocks).
std::int64_t monotonicMilliseconds();

}  // namespace marvek::platform
