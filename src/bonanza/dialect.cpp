#include "bonanza/dialect.h"

#include <cstdio>

namespace marvek {
namespace {

BonanzaSession& of(void* session) { return *static_cast<BonanzaSession*>(session); }

// Sends one line built in the session's buffer.
template <typename... Args>
void sendLine(BonanzaSession& session, EngineLink link, const char* format, Args... args) {
    std::snprintf(session.outgoing, sizeof session.outgoing, format, args...);
    sendToEngine(link.channel, session.outgoing);
}

bool start(void* session, EngineLink link, const BridgeSettings& settings) {
    of(session).sideMark[0] = '+';
    char searched[LINE_BUFFER_SIZE] = "";
    if (!startEngineProcess(link.channel, BONANZA_PROGRAM, BONANZA_ARGUMENT, nullptr, settings.priority, searched,
                            sizeof searched)) {
        std::fprintf(stderr, "ERROR: can't start \"%s %s\": looked for %s in %s\n", BONANZA_PROGRAM,
                     BONANZA_ARGUMENT, BONANZA_PROGRAM, searched);
        return false;
    }
    std::printf("start: %s %s\n", BONANZA_PROGRAM, BONANZA_ARGUMENT);
    return true;
}

void ping(void* session, EngineLink link) { sendLine(of(session), link, "ping\n"); }

void newGame(void*, EngineLink link, const BridgeSettings& settings) {
    sendToEngine(link.channel, settings.initCommand);
}

// The move without its sign; a lone sign, which says the GUI's side, is a
// bare line feed.
void guiMove(void* session, EngineLink link, std::string_view line) {
    BonanzaSession& bonanza = of(session);
    std::snprintf(bonanza.sideMark, sizeof bonanza.sideMark, "%.1s", line.data());
    sendLine(bonanza, link, "%.*s\n", static_cast<int>(line.size() - 1), line.data() + 1);
}

void requestMove(void* session, EngineLink link) { sendLine(of(session), link, "move\n"); }

// Not a command of the old engine (it warns on stderr), but what the GUI
// has always had it told.
void resign(void* session, EngineLink link) { sendLine(of(session), link, "%%TORYO\n"); }

bool readyForGame(const void*) { return true; }

void takeOutput(void* session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    BonanzaSession& bonanza = of(session);
    events.hasReply = extractEngineMove(events.reply, chunk, bonanza.sideMark[0], bonanza.moveCarry) == 1;
    std::size_t kept = stripPongLines(chunk, bonanza.transcriptText, bonanza.transcriptCarry);
    appendTranscript(link.transcript, std::string_view(bonanza.transcriptText, kept));
    flushTranscript(link.transcript);
    events.answered = holdsPong(chunk, bonanza.pongTail);
}

// Bytes held back as a possible "pong\r\n" were engine output after all.
void closingTranscript(void* session, EngineLink link) {
    TranscriptCarry& carry = of(session).transcriptCarry;
    appendTranscript(link.transcript, std::string_view(carry.text, carry.length));
    flushTranscript(link.transcript);
    carry.length = 0;
}

// The old engine is not told: the end of its input ends it.
void quit(void*, EngineLink) {}

}  // namespace

const Dialect BONANZA_DIALECT = {start,       ping,         newGame,    guiMove,           requestMove,
                                 resign,      readyForGame, takeOutput, closingTranscript, quit};

}  // namespace marvek
