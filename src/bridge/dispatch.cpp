// The bridge's states and what it does with each GUI command.
#include <cctype>
#include <cstdio>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "exchange/game_record.h"
#include "exchange/reply_file.h"

namespace marvek {
namespace {

void upperCase(char* line) {
    for (; *line != '\0'; ++line) {
        *line = static_cast<char>(std::toupper(static_cast<unsigned char>(*line)));
    }
}

bool speaksUsi(const BridgeContext& context) { return context.dialect == EngineDialect::Usi; }

void startNewGame(BridgeContext& context) {
    reopenTranscript(context);
    resetMailbox();
    context.lastCommand[0] = '\0';
    if (speaksUsi(context)) {
        sendUsiNewGame(context.usi, context.engine);
    } else {
        sendToEngine(context.engine, context.settings.initCommand);
    }
    context.state = BridgeState::Initializing;
    std::fprintf(stderr, "Initialize... ");
    context.watermark = 0;
}

void dispatchSlashCommand(BridgeContext& context) {
    switch (classifyCommand(context.work)) {
        case GuiCommandKind::New:
            startNewGame(context);
            break;
        case GuiCommandKind::Exit:
            context.state = BridgeState::Exiting;
            break;
        case GuiCommandKind::Move:
            if (speaksUsi(context)) {
                sendUsiMoveRequest(context.usi, context.engine, context.transcript);
                break;
            }
            std::snprintf(context.outgoing, sizeof context.outgoing, "move\n");
            sendToEngine(context.engine, context.outgoing);
            break;
        case GuiCommandKind::None:
            break;
    }
}

}  // namespace

void dispatchCommand(BridgeContext& context) {
    char* line = context.work;
    upperCase(line);
    switch (line[0]) {
        case '+':
        case '-':
            std::snprintf(context.sideMark, sizeof context.sideMark, "%.1s", line);
            if (speaksUsi(context)) {
                sendUsiGuiMove(context.usi, context.engine, line, context.transcript);
                break;
            }
            std::snprintf(context.outgoing, sizeof context.outgoing, "%s\n", line + 1);
            sendToEngine(context.engine, context.outgoing);
            break;
        case '%':
            if (isResignCommand(line) == 1) {
                std::fprintf(stderr, "PLAYER RESIGNED.\n");
                if (speaksUsi(context)) {
                    sendUsiResignation(context.usi, context.engine);
                    break;
                }
                std::snprintf(context.outgoing, sizeof context.outgoing, "%%TORYO\n");
                sendToEngine(context.engine, context.outgoing);
            }
            break;
        case '/':
            dispatchSlashCommand(context);
            break;
        default:
            break;
    }
}

void watchGameRecord(BridgeContext& context) {
    if (context.state == BridgeState::Playing && scanGameRecord(context.watermark) == 1) {
        std::fprintf(stderr, "BONANZA RESIGNED.\n");
        writeReplyFile("%TORYO\n");
    }
    // A USI engine is told of the new game only once it has said it is ready.
    if (context.state == BridgeState::Initializing && (!speaksUsi(context) || usiReadyForGame(context.usi)) &&
        scanGameRecord(context.watermark) == 0) {
        writeReplyFile("/READY\n");
        std::fprintf(stderr, "READY.\n");
        context.state = BridgeState::Playing;
        context.watermark = 0;
    }
}

}  // namespace marvek
