// The run: start-up, the polling cycle with its ping/pong heartbeat, and the
// shutdown.
#include <cstdio>
#include <string_view>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "exchange/reply_file.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/notice.h"

namespace marvek {
namespace {

void sendPing(BridgeContext& context) {
    if (context.dialect == EngineDialect::Usi) {
        sendUsiHeartbeat(context.usi, context.engine);
        return;
    }
    std::snprintf(context.work, sizeof context.work, "ping\n");
    sendToEngine(context.engine, context.work);
}

bool startConfiguredEngine(BridgeContext& context) {
    const BridgeSettings& settings = context.settings;
    if (settings.usiEngine[0] == '\0') return startEngine(context.engine, settings.priority);
    context.dialect = EngineDialect::Usi;
    UsiStartup startup{settings.usiEngine, settings.usiOptions, settings.initCommand, settings.priority};
    return startUsiEngine(context.usi, context.engine, startup, context.transcript);
}

// The heartbeat: an answer clears the count and sends the next ping.
void countAnswer(BridgeContext& context, bool answered) {
    if (answered) {
        context.noResponseCount = 0;
        sendPing(context);
    } else {
        ++context.noResponseCount;
    }
}

// The full path for a message; the path as given when there is none.
void describePath(const char* path, char* buffer, std::size_t size) {
    if (!platform::fullPath(path, buffer, size)) std::snprintf(buffer, size, "%s", path);
}

// A bridge placed inside the engine's own folder finds no "bonanza" below it
// and works from where it is: its settings and transcript are then one level
// up, beside that folder. Say so and where, since it may also be a mistake.
void warnNoEngineDirectory() {
    char engineDirectory[LINE_BUFFER_SIZE];
    char config[LINE_BUFFER_SIZE];
    char transcript[LINE_BUFFER_SIZE];
    describePath(ENGINE_DIRECTORY, engineDirectory, sizeof engineDirectory);
    describePath(DEFAULT_CONFIG_PATH, config, sizeof config);
    describePath(TRANSCRIPT_PATH, transcript, sizeof transcript);
    std::fprintf(stderr,
                 "WARNING: no engine directory %s; working in the current directory, so the settings are "
                 "read from %s and the transcript is written to %s. For the usual layout start the bridge "
                 "in the directory that holds marvek.cfg and bonanza/.\n",
                 engineDirectory, config, transcript);
}

// Start-up up to and including the engine start; false when the engine
// could not be started.
bool startUp(BridgeContext& context) {
    std::printf(
        "This Console is I/F program for bonanza.\n"
        "Don't close this while playing \"VARNEL SHOGI vs bonanza\".\n");
    if (!platform::changeDirectory(ENGINE_DIRECTORY)) warnNoEngineDirectory();
    openTranscript(context);
    if (context.transcript != nullptr) std::printf("open: marvek.log\n");
    setDefaultSettings(context.settings);
    readSettings(context.settings);
    context.sideMark[0] = '+';
    context.sideMark[1] = '\0';
    context.watermark = 0;
    resetMailbox();
    context.lastCommand[0] = '\0';
    if (!startConfiguredEngine(context)) return false;
    context.state = BridgeState::Idle;
    context.watermark = 0;
    sendPing(context);
    context.noResponseCount = 0;
    return true;
}

// One pass of the cycle after its sleep; false when the engine has stopped
// answering.
bool runCycle(BridgeContext& context) {
    if (pollCommandFile(context.work, context.lastCommand) == 1) dispatchCommand(context);
    watchGameRecord(context);
    flushEngine(context.engine);
    std::size_t count = readFromEngine(context.engine, context.work);
    handleEngineOutput(context, count);
    return context.noResponseCount <= MAX_CYCLES_WITHOUT_ANSWER;
}

void shutDown(BridgeContext& context) {
    if (context.dialect == EngineDialect::Usi) quitUsiEngine(context.usi, context.engine, context.transcript);
    closeEngine(context.engine);
    platform::showNotice("Exit.", "");
    closeTranscript(context);
    std::printf("\nExit.\nThank you for playing.\n");
    std::fflush(stdout);
}

}  // namespace

void handleEngineOutput(BridgeContext& context, std::size_t count) {
    std::string_view chunk(context.work, count);
    if (chunk.empty()) {
        ++context.noResponseCount;
        return;
    }
    if (context.dialect == EngineDialect::Usi) {
        UsiOutput output;
        takeUsiOutput(context.usi, context.engine, chunk, context.transcript, output);
        if (output.hasReply) writeReplyFile(output.reply);
        countAnswer(context, output.answered);
        return;
    }
    if (extractEngineMove(context.outgoing, chunk, context.sideMark[0], context.moveCarry) == 1) {
        writeReplyFile(context.outgoing);
    }
    recordEngineOutput(context, chunk);
    countAnswer(context, holdsPong(chunk, context.pongTail));
}

int runBridge(BridgeContext& context) {
    if (!startUp(context)) {
        closeTranscript(context);
        return EXIT_ENGINE_NOT_STARTED;
    }
    int status = EXIT_OK;
    for (;;) {
        if (context.settings.monitorInterval > 0) {
            platform::sleepMilliseconds(context.settings.monitorInterval);
        }
        if (!runCycle(context)) {
            platform::showNotice("ERROR: No response from bonanza.", "ERROR");
            status = EXIT_NO_RESPONSE;
            break;
        }
        if (context.state == BridgeState::Exiting) break;
    }
    shutDown(context);
    return status;
}

}  // namespace marvek
