// Bridge control: start-up, the polling cycle with its heartbeat, the GUI
// command dispatch and the shutdown.
#pragma once

#include <cstddef>

#include "bridge/context.h"

namespace marvek {

// Exit statuses of the bridge.
inline constexpr int EXIT_OK = 0;                 // "/EXIT" from the GUI
inline constexpr int EXIT_ENGINE_NOT_STARTED = 1;  // bonanza.exe could not be started
inline constexpr int EXIT_NO_RESPONSE = 2;         // the engine stopped answering

inline constexpr std::int32_t MAX_CYCLES_WITHOUT_ANSWER = 10;

// The engine directory below the start directory.
inline constexpr const char* ENGINE_DIRECTORY = "bonanza";

// The whole run, from the banner to the farewell; returns the exit status.
int runBridge(BridgeContext& context);

// Ends the transcript log if open (what the dialect held back goes in
// first); with `reopen`, starts "../marvek.log" afresh.
void endTranscript(BridgeContext& context, bool reopen);

// Chooses the engine's dialect from the settings; done once, at start-up.
void chooseEngineDialect(BridgeContext& context);

// Turns one new GUI line (in context.work) into engine commands and state.
void dispatchCommand(BridgeContext& context);

// Watches game.csa according to the state: reports the end of a game while
// Playing, and readiness while Initializing.
void watchGameRecord(BridgeContext& context);

// Handles one chunk of engine output: relays a move, appends the transcript
// and keeps the heartbeat going.
void handleEngineOutput(BridgeContext& context, std::size_t count);

}  // namespace marvek
