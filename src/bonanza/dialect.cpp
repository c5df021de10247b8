#include "bonanza/dialect.h"

#include <cstdio>

#include "bonanza/check.h"
#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/notice.h"

namespace marvek {
namespace {

BonanzaSession& of(void* session) { return *static_cast<BonanzaSession*>(session); }

bool start(void* session, EngineLink link, const BridgeSettings& settings) {
    of(session).sideMark[0] = '+';
    char searched[LINE_BUFFER_SIZE] = "";
    if (!startEngineProcess(link.channel, BONANZA_PROGRAM, BONANZA_ARGUMENT, nullptr, settings.priority, searched,
                            sizeof searched)) {
        // Where it was looked for, and, when it is not there, what to do.
        const char* advice = missingBonanzaAdvice();
        char box[2 * LINE_BUFFER_SIZE];
        std::snprintf(box, sizeof box, "The engine %s could not be started.\n\nLooked for it in %s.%s%s%s",
                      BONANZA_PROGRAM, searched, advice[0] != '\0' ? "\n\nWhat to do: " : "", advice,
                      advice[0] != '\0' ? "." : "");
        platform::showStartFailure(box);
        platform::tellConsole(stderr, "ERROR: can't start \"%s %s\": looked for %s in %s%s%s\n", BONANZA_PROGRAM,
                     BONANZA_ARGUMENT, BONANZA_PROGRAM, searched, advice[0] != '\0' ? "; " : "", advice);
        return false;
    }
    platform::tellConsole(stdout, "start: %s %s\n", BONANZA_PROGRAM, BONANZA_ARGUMENT);
    sendToEngine(link.channel, "ping\n");
    of(session).cyclesWithoutAnswer = 0;
    return true;
}

// The heartbeat: a "pong" clears the count and sends the next "ping"; a
// cycle without one (an empty read too) adds to it.
bool stillAnswering(void* session, EngineLink link, bool) {
    BonanzaSession& bonanza = of(session);
    if (bonanza.answered) {
        bonanza.answered = false;
        bonanza.cyclesWithoutAnswer = 0;
        sendToEngine(link.channel, "ping\n");
    } else {
        ++bonanza.cyclesWithoutAnswer;
    }
    return bonanza.cyclesWithoutAnswer <= MAX_CYCLES_WITHOUT_ANSWER;
}

// The old engine is heard once a cycle, its heartbeat keeping it writing.
bool awaitsOutput(const void*) { return false; }

// The old engine is a program of the system's ANSI code page: its commands
// go to it in that code page, as a marvek.cfg written in it gave them.
void newGame(void*, EngineLink link, const BridgeSettings& settings) {
    char commands[LINE_BUFFER_SIZE];
    platform::utf8ToAnsi(settings.initCommand, commands, sizeof commands);
    sendToEngine(link.channel, commands);
}

// The move without its sign; a lone sign, which says the GUI's side, is a
// bare line feed.
void guiMove(void* session, EngineLink link, std::string_view line) {
    BonanzaSession& bonanza = of(session);
    std::snprintf(bonanza.sideMark, sizeof bonanza.sideMark, "%.1s", line.data());
    std::snprintf(bonanza.outgoing, sizeof bonanza.outgoing, "%.*s\n", static_cast<int>(line.size() - 1),
                  line.data() + 1);
    sendToEngine(link.channel, bonanza.outgoing);
}

void requestMove(void*, EngineLink link) { sendToEngine(link.channel, "move\n"); }

// Not a command of the old engine (it warns on stderr), but what the GUI
// has always had it told.
void resign(void*, EngineLink link) { sendToEngine(link.channel, "%TORYO\n"); }

bool readyForGame(const void*) { return true; }

// The old engine keeps its own clock.
void turnHandedToGui(void*, EngineLink) {}

// The old engine writes game.csa itself: it is watched while a game the
// engine was told of runs.
bool watchesRecord(const void*, bool playing) { return playing; }

void takeOutput(void* session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    BonanzaSession& bonanza = of(session);
    events.hasReply = extractEngineMove(events.reply, chunk, bonanza.sideMark[0], bonanza.moveCarry) == 1;
    std::size_t kept = stripPongLines(chunk, bonanza.transcriptText, bonanza.transcriptCarry);
    appendTranscript(link.transcript, std::string_view(bonanza.transcriptText, kept));
    flushTranscript(link.transcript);
    // Any pong since the last heartbeat answers it: with WAKE_ON_CHANGE:1
    // the output of one cycle may come in several chunks.
    bonanza.answered = holdsPong(chunk, bonanza.pongTail) || bonanza.answered;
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

void noticeText(const void*, EngineNotice notice, char* text, std::size_t size) {
    std::snprintf(text, size, "%s",
                  notice == EngineNotice::Resigned ? "BONANZA RESIGNED." : "ERROR: No response from bonanza.");
}

void check(void*, EngineLink, const BridgeSettings&, EngineCheck& result) { checkBonanza(result); }

// The old engine's output tells nothing of its search that the bridge reads.
bool thinking(const void*, ThinkingNow&) { return false; }

}  // namespace

// One read a cycle of at most a line buffer, waiting a bounded time for it.
const Dialect BONANZA_DIALECT = {
    {1, ENGINE_READ_BOUND_MS},
    start, stillAnswering, awaitsOutput, newGame, guiMove, requestMove, resign, readyForGame, turnHandedToGui,
    watchesRecord, takeOutput, closingTranscript, quit, noticeText, check, thinking,
};

}  // namespace marvek
