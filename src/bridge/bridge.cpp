// The run: start-up, the polling cycle with its ping/pong heartbeat, and the
// shutdown.
#include <cstdio>
#include <string_view>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "exchange/reply_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/notice.h"

namespace marvek {
namespace {

// Start-up up to and including the engine start; false when the engine
// could not be started.
bool startUp(BridgeContext& context) {
    platform::tellConsole(stdout, 
        "This Console is I/F program for bonanza.\n"
        "Don't close this while playing \"VARNEL SHOGI vs bonanza\".\n");
    enterEngineDirectory();
    if (openTranscript(context.transcript)) platform::tellConsole(stdout, "open: marvek.log\n");
    setDefaultSettings(context.settings);
    readSettings(context.settings);
    startRecordKeeping(context);
    chooseEngineDialect(context);
    context.watermark = 0;
    resetMailbox();
    context.lastCommand[0] = '\0';
    if (!context.dialect->start(context.session, engineLink(context), context.settings)) return false;
    context.state = BridgeState::Idle;
    context.watermark = 0;
    context.engineEnded = false;
    startThinkingView(context);
    startWaking(context);
    return true;
}

// The wait before a cycle: the monitor interval. While the dialect awaits
// the engine's output, the wait watches it and takes each piece as it
// comes, so that a move is relayed at once; the GUI's mailbox is still
// looked at once an interval. With WAKE_ON_CHANGE:1 the mailbox too
// (wake.cpp).
void waitForCycle(BridgeContext& context) {
    const int interval = context.settings.monitorInterval;
    refreshThinking(context);
    if (interval <= 0) return;
    if (context.wake.active) return waitWithWakes(context);
    if (context.engineEnded || !context.dialect->awaitsOutput(context.session)) {
        platform::sleepMilliseconds(interval);
        return;
    }
    const std::int64_t deadline = platform::monotonicMilliseconds() + interval;
    for (;;) {
        std::int64_t left = deadline - platform::monotonicMilliseconds();
        if (left <= 0) return;
        if (context.engineEnded || !context.dialect->awaitsOutput(context.session)) {
            platform::sleepMilliseconds(static_cast<int>(left));
            return;
        }
        readEngineOutput(context, waitWithinRefresh(context, static_cast<int>(left)));
        refreshThinking(context);
    }
}

// One pass of the cycle after its wait; false when the engine has stopped
// answering.
bool runCycle(BridgeContext& context) {
    if (pollCommandFile(context.work, context.lastCommand) == 1) dispatchCommand(context);
    watchGameRecord(context);
    flushEngine(context.engine);
    // With the watch up, the wait has read the engine's output up to the
    // end of the interval, and waited for its first byte.
    if (!context.wake.active) readEngineOutput(context, context.dialect->read.firstByteWaitMs);
    refreshThinking(context);  // cleared before a notice of an engine that has ended
    return context.dialect->stillAnswering(context.session, engineLink(context), context.engineEnded);
}

void shutDown(BridgeContext& context) {
    clearThinking(context);
    endKeptGame(context.keeper, GameEnding::Abandoned);
    context.dialect->quit(context.session, engineLink(context));
    closeEngine(context.engine);
    endWaking(context);
    platform::showNotice("Exit.", "");
    endTranscript(context, false);
    platform::tellConsole(stdout, "\nExit.\nThank you for playing.\n");
    std::fflush(stdout);
}

}  // namespace

void handleEngineOutput(BridgeContext& context, std::size_t count) {
    EngineEvents& events = context.events;
    events.hasReply = false;
    events.hasMoveReport = false;
    events.endedGame = false;
    context.dialect->takeOutput(context.session, engineLink(context), std::string_view(context.work, count), events);
    if (events.hasReply) {
        writeReplyFile(events.reply);
        context.wake.moveAwaited = false;
        context.dialect->turnHandedToGui(context.session, engineLink(context));
        // The relay first: the kept game after.
        keepEngineMove(context.keeper, events.reply[0], events.hasMoveReport ? &events.moveReport : nullptr);
    }
    if (events.hasMoveReport) view::showMoveLine(context.view, events.moveReport);
    if (events.endedGame) endKeptGame(context.keeper, GameEnding::Abandoned);
}

std::size_t readEngineOutput(BridgeContext& context, int firstByteWaitMs) {
    std::size_t total = 0;
    int waitMs = firstByteWaitMs;
    for (int reads = 0; reads < context.dialect->read.readsPerCycle && !context.engineEnded; ++reads) {
        bool ended = false;
        std::size_t count = readFromEngineWithin(context.engine, context.work, waitMs, ended);
        context.engineEnded = ended;
        if (count == 0) break;
        handleEngineOutput(context, count);
        total += count;
        waitMs = 0;
    }
    return total;
}

void chooseEngineDialect(BridgeContext& context) {
    ChosenDialect chosen = chooseDialect(context.settings, context.sessions);
    context.dialect = chosen.table;
    context.session = chosen.session;
}

void endTranscript(BridgeContext& context, bool reopen) {
    if (context.transcript.file != nullptr) context.dialect->closingTranscript(context.session, engineLink(context));
    closeTranscript(context.transcript);
    if (reopen) openTranscript(context.transcript);
}

int runBridge(BridgeContext& context) {
    if (!startUp(context)) {
        closeTranscript(context.transcript);
        return EXIT_ENGINE_NOT_STARTED;
    }
    int status = EXIT_OK;
    for (;;) {
        waitForCycle(context);
        if (!runCycle(context)) {
            char notice[LINE_BUFFER_SIZE];
            context.dialect->noticeText(context.session, EngineNotice::NoResponse, notice, sizeof notice);
            platform::showNotice(notice, "ERROR");
            status = EXIT_NO_RESPONSE;
            break;
        }
        if (context.state == BridgeState::Exiting) break;
    }
    shutDown(context);
    return status;
}

}  // namespace marvek
