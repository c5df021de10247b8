#include "usi/dialect.h"

namespace marvek {
namespace {

UsiSession& of(void* session) { return *static_cast<UsiSession*>(session); }

bool start(void* session, EngineLink link, const BridgeSettings& settings) {
    return startUsiEngine(of(session), link, settings);
}

void ping(void* session, EngineLink link) { sendUsiHeartbeat(of(session), link); }

void newGame(void* session, EngineLink link, const BridgeSettings&) { sendUsiNewGame(of(session), link); }

void guiMove(void* session, EngineLink link, std::string_view line) { sendUsiGuiMove(of(session), link, line); }

void requestMove(void* session, EngineLink link) { sendUsiMoveRequest(of(session), link); }

void resign(void* session, EngineLink link) { sendUsiResignation(of(session), link); }

bool readyForGame(const void* session) { return usiReadyForGame(*static_cast<const UsiSession*>(session)); }

void takeOutput(void* session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    takeUsiOutput(of(session), link, chunk, events);
}

// A line cut by the read stays in the session's carry and goes on whole
// into the next transcript.
void closingTranscript(void*, EngineLink) {}

void quit(void* session, EngineLink link) { quitUsiEngine(of(session), link); }

}  // namespace

const Dialect USI_DIALECT = {start,  ping,         newGame,    guiMove,           requestMove,
                             resign, readyForGame, takeOutput, closingTranscript, quit};

}  // namespace marvek
