// What the bridge asks of an engine, whatever dialect it speaks: one table
// of entries per dialect (the old engine's pipe dialect in src/bonanza, USI
// in src/usi), chosen once at start-up. The bridge calls through the table
// and never asks which dialect it has; an entry that means nothing to a
// dialect does nothing there.
#pragma once

#include <cstddef>
#include <string_view>

#include "config/settings.h"
#include "engine/channel.h"
#include "engine/report.h"
#include "exchange/transcript.h"
#include "text/text_file.h"

namespace marvek {

// What the bridge lends a dialect for one call: the engine's pipes and the
// transcript log.
struct EngineLink {
    EngineChannel& channel;
    Transcript& transcript;
};

// What a chunk of the engine's output gave the bridge.
struct EngineEvents {
    bool hasReply = false;  // `reply` goes into command.b2g
    char reply[LINE_BUFFER_SIZE];
    // The engine played a move and the dialect knows what it thought of it;
    // the bridge passes it on after the reply is written.
    bool hasMoveReport = false;
    MoveReport moveReport;
    // The engine's output ended the game with no move for the GUI (a
    // declaration of a win): the kept game ends with what the record shows.
    bool endedGame = false;
};

// How the cycle reads the engine's output: at most `readsPerCycle` reads of
// up to LINE_BUFFER_SIZE bytes, until one finds nothing; the first waits up
// to `firstByteWaitMs` for its first byte, the others not at all.
struct ReadPolicy {
    int readsPerCycle;
    int firstByteWaitMs;
};

// The bridge's notices that speak of the engine.
enum class EngineNotice {
    Resigned,    // the record shows the engine's resignation
    NoResponse,  // the engine stopped answering: the run ends
};

// What marvek --check found: whether the set-up works, and the gist of it
// for its closing line.
struct EngineCheck {
    bool works = false;
    int warnings = 0;  // findings that do not stop the engine, told above
    char summary[2 * LINE_BUFFER_SIZE] = "";
};

// Each entry gets the dialect's own state (`session`, held by value in the
// run's context) and the link; the dialect writes the engine's output and
// its own notices into the transcript.
struct Dialect {
    ReadPolicy read;
    // Starts the engine and brings it to where the GUI may begin; false, with the reason on stderr and nothing left running, when it
    // cannot.
    bool (*start)(void* session, EngineLink link, const BridgeSettings& settings);
    // Once a cycle, after its read: whether the engine still counts as
    // answering (`ended`: its output has closed). False ends the run with
    // the no-response notice.
    bool (*stillAnswering)(void* session, EngineLink link, bool ended);
    // True while the cycle's wait should watch the engine's output and take
    // it as it comes, rather than sleep.
    bool (*awaitsOutput)(const void* session);
    // "/NEW": the engine is told of a new game.
    void (*newGame)(void* session, EngineLink link, const BridgeSettings& settings);
    // A GUI move line, upper-cased, with its sign ("+7776FU", or a lone sign).
    void (*guiMove)(void* session, EngineLink link, std::string_view line);
    // "/MOVE": the engine moves for the side to move.
    void (*requestMove)(void* session, EngineLink link);
    // The GUI's player resigned ("%TORYO").
    void (*resign)(void* session, EngineLink link);
    // True once "/READY" may go to the GUI after a "/NEW".
    bool (*readyForGame)(const void* session);
    // The engine's move or "/READY" has just been written into command.b2g:
    // the GUI's turn begins.
    void (*turnHandedToGui)(void* session, EngineLink link);
    // Whether the record watch is to look in game.csa for the engine's
    // resignation now; `playing`: the bridge is in its Playing state.
    bool (*watchesRecord)(const void* session, bool playing);
    // One chunk of the engine's output (never empty).
    void (*takeOutput)(void* session, EngineLink link, std::string_view chunk, EngineEvents& events);
    // The transcript is about to be closed (at "/NEW" and at the end): what
    // the dialect held back of the engine's output goes in first.
    void (*closingTranscript)(void* session, EngineLink link);
    // The run ends: the last words to the engine before its input is closed.
    void (*quit)(void* session, EngineLink link);
    // A notice's text (no line end), naming the engine as its users know it.
    void (*noticeText)(const void* session, EngineNotice notice, char* text, std::size_t size);
    // marvek --check: looks at the engine as a run would start it, telling
    // what it finds on the console; creates and changes no file and leaves
    // nothing running.
    void (*check)(void* session, EngineLink link, const BridgeSettings& settings, EngineCheck& result);
    // True while the engine searches for a move or ponders, with what it
    // has said of that search so far; false when it does not, or says
    // nothing the bridge reads while it thinks.
    bool (*thinking)(const void* session, ThinkingNow& now);
};

}  // namespace marvek
