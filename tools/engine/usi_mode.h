// The stand-in engine speaking USI (mode=usi), as the bridge's USI adapter
// is tested against it on Linux and under Wine alike: it answers from the
// moves= list and never thinks, but can take its time, ponder, and behave
// as awkwardly as real engines do on request.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/session.h"

namespace engine {

inline constexpr std::string_view USI_ENGINE_NAME = "Stand-in USI 1.0";

// A search of think_ms, or a ponder search, in progress (one at a time).
// Its fields are guarded by mutex, except the thread itself, which only the
// command loop touches.
struct UsiSearch {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool pondering = false;  // "go ponder" until "ponderhit": no end of its own
    bool searching = false;  // until its answer has been printed
    bool frozen = false;     // hang_on_isready_in_search struck: nothing more printed
    int thinkMs = 0;         // this search's think_ms (slow_searches)
    // Held for each whole piece of output, so that the two threads' lines
    // never mix, however long they are.
    std::mutex output;
};

// One USI command, line end already removed.
void usiHandleLine(Session& s, std::string_view line);

// End of input or quit: a search in progress is stopped, its answer printed.
void usiFinish(Session& s);

}  // namespace engine
