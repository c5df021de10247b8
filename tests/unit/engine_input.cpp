#include "engine_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace marvek::test {

EngineInput::EngineInput() {
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the engine's input";
        return;
    }
    // A take finds what is there and never waits for more.
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
}

EngineInput::~EngineInput() {
    for (int end : ends) {
        if (end >= 0) close(end);
    }
}

std::string EngineInput::take() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

void startUsiSessionWithoutEngine(UsiSession& session) {
    session.timeControl = TimeControl{};
    resetGame(session.game, session.timeControl);
    std::snprintf(session.record.engineName, sizeof session.record.engineName, "Test Engine");
    EXPECT_TRUE(startRecord(session.record)) << "game.csa cannot be written here";
    session.guiClockStartMs = platform::monotonicMilliseconds();
    // Ready, and told of the game: a GUI move goes straight to a search.
    session.task = UsiTask::Idle;
    session.stage = UsiGameStage::Announced;
}

}  // namespace marvek::test
