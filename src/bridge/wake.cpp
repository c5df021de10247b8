// WAKE_ON_CHANGE:1: the cycle's wait as one wait for the first of a change
// to command.g2b, output from the engine and the end of the interval, so
// that a GUI line or an engine move is relayed the moment it is written.
//
// A wake does the cycle's relaying work: a whole new GUI line is taken, the
// engine's output is read and handed on, a new game's "/READY" is given.
// The engine's output wakes the wait while the GUI waits for the engine's
// move (from a GUI move or "/MOVE" to the reply) and while the dialect
// awaits output (a USI search or readyok); between moves the old engine
// prints only its pongs, which the cycle reads once an interval, as
// without the key, so that they cost no wake of their own. The
// heartbeat does not move with the wakes: the cycle, and with it the
// heartbeat's count, ends only with the interval, and a cycle that has
// heard nothing from the engine goes on waiting for its first byte as the
// cycle's read does without the key; the cycle itself then reads no more.
// A busy GUI folder or a chatty engine therefore neither ends a run sooner
// nor keeps it longer.
#include <cstdio>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"

namespace marvek {
namespace {

// Once, when the watch cannot start or stops working: the bridge polls from
// then on, as without the key.
void warnPolling(BridgeContext& context, const char* what) {
    clearThinking(context);
    char file[LINE_BUFFER_SIZE];
    if (!platform::fullPath(COMMAND_FILE, file, sizeof file)) std::snprintf(file, sizeof file, "%s", COMMAND_FILE);
    platform::tellConsole(stderr,
                 "WARNING: WAKE_ON_CHANGE:1 in marvek.cfg, but the bridge %s %s for changes: %s. It polls every %d ms "
                 "instead, as without the key; remove the cause, or the key to silence this.\n",
                 what, file, context.wake.watch.reason, static_cast<int>(context.settings.monitorInterval));
}

}  // namespace

void startWaking(BridgeContext& context) {
    const BridgeSettings& settings = context.settings;
    if (!settings.wakeOnChange) return;
    if (settings.monitorInterval <= 0) {
        platform::tellConsole(stderr,
                     "WARNING: WAKE_ON_CHANGE:1 in marvek.cfg does nothing at MONITOR_INTERVAL:%d, which polls "
                     "without pause; give MONITOR_INTERVAL the longest wait you accept (e.g. 1000) to wake on "
                     "change instead.\n",
                     static_cast<int>(settings.monitorInterval));
        return;
    }
    WakeState& wake = context.wake;
    if (!platform::startFileWatch(wake.watch, ".", COMMAND_FILE)) {
        warnPolling(context, "cannot watch");
        return;
    }
    wake.active = true;
    wake.started = true;
    wake.startMs = platform::monotonicMilliseconds();
}

void waitWithWakes(BridgeContext& context) {
    WakeState& wake = context.wake;
    ++wake.cycles;
    std::int64_t deadline = platform::monotonicMilliseconds() + context.settings.monitorInterval;
    bool heard = false;        // the engine's output has been read in this cycle
    bool lastChance = false;   // the interval is over; the wait goes on for the engine's first byte
    for (;;) {
        std::int64_t now = platform::monotonicMilliseconds();
        if (now >= deadline) {
            ++wake.byInterval;
            if (lastChance) return;
            // The cycle's read, without a wait: what came while the output
            // was not watched (the old engine's pong).
            if (!context.engineEnded && readEngineOutput(context, 0) > 0) heard = true;
            const int firstByteWaitMs = context.dialect->read.firstByteWaitMs;
            if (heard || context.engineEnded || firstByteWaitMs <= 0) return;
            lastChance = true;
            deadline = now + firstByteWaitMs;
            continue;
        }
        // Past the interval the cycle's read waits for its first byte.
        bool watchEngine = !context.engineEnded && (lastChance || wake.moveAwaited ||
                                                    context.dialect->awaitsOutput(context.session));
        platform::Handle output = watchEngine ? context.engine.process.outputReader : platform::NO_HANDLE;
        platform::Wake woke =
            platform::waitForChange(wake.watch, output, waitWithinRefresh(context, static_cast<int>(deadline - now)));
        if (woke.lost) {
            warnPolling(context, "stopped watching");
            platform::stopFileWatch(wake.watch);
            wake.active = false;
            if (!lastChance) platform::sleepMilliseconds(static_cast<int>(deadline - platform::monotonicMilliseconds()));
            return;
        }
        if (woke.fileChanged) {
            ++wake.byCommandFile;
            // The GUI may be between the writes of its line: a line whose
            // LF has not come yet waits for the next change or the
            // interval's poll.
            if (pollCommandFile(context.work, context.lastCommand, true) == 1) dispatchCommand(context);
        }
        if (woke.pipeReady) {
            ++wake.byEngine;
            if (readEngineOutput(context, 0) > 0) heard = true;
        }
        // A new game's "/READY" goes at once; the record's other news
        // (the engine's resignation) wait for the cycle, as without the key.
        if (context.state == BridgeState::Initializing) watchGameRecord(context);
        refreshThinking(context);
        if (context.state == BridgeState::Exiting || (lastChance && heard)) return;
    }
}

void endWaking(BridgeContext& context) {
    WakeState& wake = context.wake;
    if (wake.active) platform::stopFileWatch(wake.watch);
    wake.active = false;
    if (!wake.started) return;
    const std::int64_t elapsedMs = platform::monotonicMilliseconds() - wake.startMs;
    const std::uint64_t woken = wake.byCommandFile + wake.byEngine + wake.byInterval + wake.watch.otherChanges;
    platform::tellConsole(stdout,
                "wake on change: %llu cycles in %lld.%01lld s; woken %llu times: %llu by %s, %llu by the engine's "
                "output, %llu at the end of an interval, %llu by other files' changes\n",
                static_cast<unsigned long long>(wake.cycles), static_cast<long long>(elapsedMs / 1000),
                static_cast<long long>(elapsedMs % 1000 / 100), static_cast<unsigned long long>(woken),
                static_cast<unsigned long long>(wake.byCommandFile), COMMAND_FILE,
                static_cast<unsigned long long>(wake.byEngine), static_cast<unsigned long long>(wake.byInterval),
                static_cast<unsigned long long>(wake.watch.otherChanges));
}

}  // namespace marvek
