// The run's working state, owned by the entry function from start to end.
#pragma once

#include <cstdint>

#include "bridge/dialects.h"
#include "config/settings.h"
#include "engine/channel.h"
#include "engine/dialect.h"
#include "exchange/transcript.h"
#include "platform/wake.h"
#include "records/keeper.h"
#include "text/text_file.h"
#include "view/console_view.h"

namespace marvek {

enum class BridgeState : std::int32_t { Idle = 0, Initializing = 1, Playing = 2, Exiting = -1 };

// WAKE_ON_CHANGE:1: the watch on command.g2b, and what ended the waits,
// told at the end of the run.
struct WakeState {
    // The cycle's wait is one wait for a change to command.g2b, the
    // engine's output or the end of the interval.
    bool active = false;
    bool started = false;  // the watch came up (it may have stopped since)
    // From a GUI move or "/MOVE" to the engine's reply: the engine's output
    // wakes the wait then. Between moves the old engine says nothing the GUI
    // waits for (its pongs), and is read once an interval.
    bool moveAwaited = false;
    platform::FileWatch watch;
    std::int64_t startMs = 0;
    std::uint64_t cycles = 0;
    std::uint64_t byCommandFile = 0;
    std::uint64_t byEngine = 0;
    std::uint64_t byInterval = 0;
};

struct BridgeContext {
    BridgeSettings settings;
    Transcript transcript;
    EngineChannel engine;
    // The engine's dialect, chosen once at start-up, and its state.
    const Dialect* dialect = nullptr;
    void* session = nullptr;
    DialectSessions sessions;
    BridgeState state = BridgeState::Idle;
    std::int64_t watermark = 0;  // bytes of game.csa already scanned
    char lastCommand[LINE_BUFFER_SIZE] = "";
    char work[LINE_BUFFER_SIZE + 1] = "";
    EngineEvents events;       // what a chunk of engine output gave
    bool engineEnded = false;  // the engine's output has closed
    WakeState wake;
    view::ConsoleView view;  // the engine's thinking on the console
    RecordKeeper keeper;  // RECORD_FOLDER: the games kept (some 300 KB)
};

// What the bridge lends the dialect on each call.
inline EngineLink engineLink(BridgeContext& context) { return {context.engine, context.transcript}; }

}  // namespace marvek
