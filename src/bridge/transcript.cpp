// The transcript log: everything the engine printed, less its heartbeat
// answers. Each chunk is written through at once, so a killed bridge or a
// closed console loses nothing.
#include <cstdio>
#include <string_view>

#include "bridge/bridge.h"
#include "platform/file.h"

namespace marvek {
namespace {


void appendTranscript(BridgeContext& context, std::string_view text) {
    if (context.transcript == nullptr || text.empty()) return;
    writeText(context.transcript, text);
    std::fflush(context.transcript);
}

}  // namespace

void openTranscript(BridgeContext& context) {
    context.transcript = platform::openSharedFile(TRANSCRIPT_PATH, platform::FileMode::Write);
}

void closeTranscript(BridgeContext& context) {
    if (context.transcript == nullptr) return;
    // Bytes held back as a possible "pong\r\n" were engine output after all.
    appendTranscript(context, std::string_view(context.transcriptCarry.text, context.transcriptCarry.length));
    context.transcriptCarry.length = 0;
    std::fclose(context.transcript);
    context.transcript = nullptr;
}

void reopenTranscript(BridgeContext& context) {
    closeTranscript(context);
    openTranscript(context);
}

void recordEngineOutput(BridgeContext& context, std::string_view chunk) {
    std::size_t kept = stripPongLines(chunk, context.transcriptText, context.transcriptCarry);
    appendTranscript(context, std::string_view(context.transcriptText, kept));
}

}  // namespace marvek
