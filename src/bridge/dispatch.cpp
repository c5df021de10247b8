// The bridge's states and what it does with each GUI command.
#include <cctype>
#include <cstdio>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "exchange/game_record.h"
#include "exchange/reply_file.h"
#include "platform/console.h"

namespace marvek {
namespace {

void upperCase(char* line) {
    for (; *line != '\0'; ++line) {
        *line = static_cast<char>(std::toupper(static_cast<unsigned char>(*line)));
    }
}

void startNewGame(BridgeContext& context) {
    // Before the engine starts game.csa afresh.
    keepNewGame(context.keeper);
    endTranscript(context, true);
    resetMailbox();
    context.lastCommand[0] = '\0';
    context.dialect->newGame(context.session, engineLink(context), context.settings);
    context.wake.moveAwaited = false;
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
            context.dialect->requestMove(context.session, engineLink(context));
            context.wake.moveAwaited = true;
            break;
        case GuiCommandKind::None:
            break;
    }
}

}  // namespace

void dispatchCommand(BridgeContext& context) {
    clearThinking(context);  // what the line makes the bridge say starts on a line of its own
    char* line = context.work;
    upperCase(line);
    switch (line[0]) {
        case '+':
        case '-':
            context.dialect->guiMove(context.session, engineLink(context), line);
            context.wake.moveAwaited = true;
            if (line[1] == '\0') {
                noteGuiSide(context.keeper, line[0]);
            } else {
                keepGuiMove(context.keeper, line[0]);
            }
            break;
        case '%':
            if (isResignCommand(line) == 1) {
                std::fprintf(stderr, "PLAYER RESIGNED.\n");
                context.dialect->resign(context.session, engineLink(context));
                endKeptGame(context.keeper, GameEnding::Resigned);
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
    // A game may run without "/NEW" (a GUI move first): the dialect says
    // when the record is worth a look.
    bool playing = context.state == BridgeState::Playing;
    if ((playing || context.state == BridgeState::Idle) && context.dialect->watchesRecord(context.session, playing) &&
        scanGameRecord(context.watermark) == 1) {
        char notice[LINE_BUFFER_SIZE];
        context.dialect->noticeText(context.session, EngineNotice::Resigned, notice, sizeof notice);
        clearThinking(context);
        platform::tellConsole(stderr, "%s\n", notice);
        writeReplyFile("%TORYO\n");
        endKeptGame(context.keeper, GameEnding::Abandoned);
    }
    // An engine may need a moment before it can be told of the new game.
    if (context.state == BridgeState::Initializing && context.dialect->readyForGame(context.session) &&
        scanGameRecord(context.watermark) == 0) {
        writeReplyFile("/READY\n");
        clearThinking(context);
        std::fprintf(stderr, "READY.\n");
        context.state = BridgeState::Playing;
        context.watermark = 0;
        context.dialect->turnHandedToGui(context.session, engineLink(context));
    }
}

}  // namespace marvek
