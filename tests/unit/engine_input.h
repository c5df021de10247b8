// The engine's side of the bridge's calls, with no engine process: its
// input is a pipe the test reads back, so that what a dialect sends is seen
// byte for byte. POSIX pipes: these tests are built for Linux only.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/handle.h"
#include "usi/session.h"

namespace marvek::test {

class EngineInput {
public:
    EngineInput();
    ~EngineInput();
    EngineInput(const EngineInput&) = delete;
    EngineInput& operator=(const EngineInput&) = delete;

    // The end the bridge writes to (ChildProcess::inputWriter).
    platform::Handle writer() const { return ends[1]; }
    // Everything sent since the last take.
    std::string take();

private:
    int ends[2] = {-1, -1};
};

// A USI session as the start leaves it once the engine has answered "usi",
// has been ready once and told of the game (a move is then sent at once): the
// start position, the default clocks (no main time, one second a move),
// the GUI's clock running, an empty game.csa in the current directory.
void startUsiSessionWithoutEngine(UsiSession& session);

}  // namespace marvek::test
