#include "usi/dialect.h"

#include "text/format.h"
#include "usi/check.h"

namespace marvek {
namespace {

UsiSession& of(void* session) { return *static_cast<UsiSession*>(session); }

bool start(void* session, EngineLink link, const BridgeSettings& settings) {
    return startUsiEngine(of(session), link, settings);
}

bool stillAnswering(void* session, EngineLink link, bool ended) { return checkUsiEngine(of(session), link, ended); }

bool awaitsOutput(const void* session) { return usiAwaitsOutput(*static_cast<const UsiSession*>(session)); }

void newGame(void* session, EngineLink link, const BridgeSettings&) { sendUsiNewGame(of(session), link); }

void guiMove(void* session, EngineLink link, std::string_view line) { sendUsiGuiMove(of(session), link, line); }

void requestMove(void* session, EngineLink link) { sendUsiMoveRequest(of(session), link); }

void resign(void* session, EngineLink link) { sendUsiResignation(of(session), link); }

bool readyForGame(const void* session) { return usiReadyForGame(*static_cast<const UsiSession*>(session)); }

void turnHandedToGui(void* session, EngineLink link) { usiTurnHandedToGui(of(session), link); }

// The bridge writes game.csa: it is looked at once it shows the engine's
// loss, however the game began (a GUI move before any "/NEW" too).
bool watchesRecord(const void* session, bool) {
    return usiRecordShowsEnginesLoss(*static_cast<const UsiSession*>(session));
}

void takeOutput(void* session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    takeUsiOutput(of(session), link, chunk, events);
}

// A line cut by the read stays in the session's carry and goes on whole
// into the next transcript.
void closingTranscript(void*, EngineLink) {}

void quit(void* session, EngineLink link) { quitUsiEngine(of(session), link); }

void noticeText(const void* session, EngineNotice notice, char* text, std::size_t size) {
    const UsiSession& usi = *static_cast<const UsiSession*>(session);
    const char* name = usi.record.engineName;
    if (notice == EngineNotice::Resigned && usi.endReason[0] != '\0') {
        // A loss the engine did not choose: the notice says why.
        formatInto(text, size, "%s LOSES: %s.", name, usi.endReason);
    } else if (notice == EngineNotice::Resigned) {
        formatInto(text, size, "%s RESIGNED.", name);
    } else if (usi.startFailure[0] != '\0') {
        // An engine that never got ready: the notice says why and what to do.
        formatInto(text, size, "ERROR: No response from %s: %s.", name, usi.startFailure);
    } else {
        formatInto(text, size, "ERROR: No response from %s.", name);
    }
}

void check(void*, EngineLink link, const BridgeSettings& settings, EngineCheck& result) {
    checkUsiSetUp(link, settings, result);
}

bool thinking(const void* session, ThinkingNow& now) {
    const UsiSession& usi = *static_cast<const UsiSession*>(session);
    bool searching = usi.task == UsiTask::Searching || usi.task == UsiTask::Hurried;
    bool pondering = usi.task == UsiTask::Pondering;
    if (!searching && !pondering) return false;
    // A ponder search that was hit is timed from the hit, as its clock is.
    describeThinking(usi.thinking, pondering, pondering ? usi.thinking.startMs : usi.searchStartMs, now);
    return true;
}

}  // namespace

// Whatever the engine has printed is read at once, without waiting: the
// cycle's wait watches the output while it is awaited.
const Dialect USI_DIALECT = {
    {USI_READS_PER_CYCLE, 0},
    start, stillAnswering, awaitsOutput, newGame, guiMove, requestMove, resign, readyForGame, turnHandedToGui,
    watchesRecord, takeOutput, closingTranscript, quit, noticeText, check, thinking,
};

}  // namespace marvek
