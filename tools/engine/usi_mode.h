// The stand-in engine speaking USI (mode=usi), as the bridge's USI adapter
// is tested against it on Linux and under Wine alike: it answers at once
// from the moves= list and never thinks.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/session.h"

namespace engine {

inline constexpr std::string_view USI_ENGINE_NAME = "Stand-in USI 1.0";

// A search of think_ms in progress (one at a time).
struct UsiSearch {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

// One USI command, line end already removed.
void usiHandleLine(Session& s, std::string_view line);

// End of input or quit: a search in progress is stopped, its answer printed.
void usiFinish(Session& s);

}  // namespace engine
