// Bridge control: start-up, the polling cycle with its heartbeat, the GUI
// command dispatch and the shutdown.
#pragma once

#include <cstddef>

#include "bridge/context.h"

namespace marvek {

// Exit statuses of the bridge.
inline constexpr int EXIT_OK = 0;                 // "/EXIT" from the GUI
inline constexpr int EXIT_ENGINE_NOT_STARTED = 1;  // bonanza.exe could not be started
inline constexpr int EXIT_CHECK_FAILED = 1;        // marvek --check: the set-up does not work
inline constexpr int EXIT_NO_RESPONSE = 2;         // the engine stopped answering

// The engine directory below the start directory.
inline constexpr const char* ENGINE_DIRECTORY = "bonanza";

// The whole run, from the banner to the farewell; returns the exit status.
int runBridge(BridgeContext& context);

// marvek --check: reads marvek.cfg as a run would and looks at the engine it
// names, creating and changing no file; ends with one line saying whether
// the set-up works. Returns the exit status: 0 it works, 1 it does not.
int runCheck(BridgeContext& context);

// Moves into the engine directory below the start directory; without one,
// warns and stays, naming where the settings and the transcript are then.
void enterEngineDirectory();

// Ends the transcript log if open (what the dialect held back goes in
// first); with `reopen`, starts "../marvek.log" afresh.
void endTranscript(BridgeContext& context, bool reopen);

// Chooses the engine's dialect from the settings; done once, at start-up.
void chooseEngineDialect(BridgeContext& context);

// Turns one new GUI line (in context.work) into engine commands and state.
void dispatchCommand(BridgeContext& context);

// Watches game.csa according to the state: reports the engine's
// resignation while a game runs (Playing, or Idle for a game begun without
// "/NEW", as the dialect says), and readiness while Initializing.
void watchGameRecord(BridgeContext& context);

// Reads the engine's output as the dialect's read policy says, the first
// read waiting up to `firstByteWaitMs`, and hands each chunk on; returns
// the bytes read. Sets context.engineEnded once the output has closed.
std::size_t readEngineOutput(BridgeContext& context, int firstByteWaitMs);

// WAKE_ON_CHANGE:1 (wake.cpp). Starts the watch on command.g2b once the
// engine runs; when it cannot be set up, says why once, and the bridge
// polls as without the key.
void startWaking(BridgeContext& context);

// The wait of a cycle with the watch up: the first of a change to
// command.g2b, output from the engine and the end of the interval. A wake
// takes a whole new GUI line, the engine's output and the record's news;
// the heartbeat still goes by intervals, in runCycle.
void waitWithWakes(BridgeContext& context);

// Ends the watch and tells what woke the bridge, and how often.
void endWaking(BridgeContext& context);

// The console's thinking view (thinking.cpp). Set up from the settings
// once the engine runs: a line after each engine move unless
// SHOW_THINKING:0, and a status line while the engine thinks, when stderr
// is a console.
void startThinkingView(BridgeContext& context);

// While the dialect says the engine thinks, the status line is drawn at
// most every STATUS_REFRESH_MS; once it does not, it is cleared. Called
// from the waits; nothing is done without a status line to keep.
void refreshThinking(BridgeContext& context);

// A wait of `waitMs`, shortened to end when the status line is due.
int waitWithinRefresh(const BridgeContext& context, int waitMs);

// Clears the status line before the bridge writes to the console.
void clearThinking(BridgeContext& context);

// RECORD_FOLDER: (keeping.cpp). Sets the keeper up from the settings, the
// folder taken relative to the start directory as marvek.cfg is.
void startRecordKeeping(BridgeContext& context);

// Handles one chunk of engine output (in context.work): the dialect takes
// it, and a move it gives is relayed into command.b2g.
void handleEngineOutput(BridgeContext& context, std::size_t count);

}  // namespace marvek
