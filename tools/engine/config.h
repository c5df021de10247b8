// Settings of the stand-in engine: standin.cfg in the current directory
// (key=value per line, '#' comments), each key overridable by the
// environment variable STANDIN_<KEY in upper case>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Delivery { Now, WithPong, Split };

// scripted: the engine's moves come from moves=; play: it thinks with
// fairy-stockfish (Linux builds only); usi: it speaks USI instead of the old
// engine's dialect, its moves from moves= (engine/usi_mode.h).
enum class Mode { Scripted, Play, Usi };

struct Config {
    bool banner = true;
    std::string eol = "\r\n";
    bool silent = false;
    int exitAfterPings = -1;  // -1: never
    std::string pongText = "pong";
    int splitPongAt = 0;  // 0: pong answer in one write
    int splitPauseMs = 300;
    int floodBytes = 0;
    std::string stderrText;  // empty: nothing on stderr per ping
    int stderrFloodBytes = 0;
    // CSA moves ("3334FU"), or in usi mode USI moves ("3c3d") and answers
    // given verbatim ("=" and the text, escapes decoded).
    std::vector<std::string> moves;
    Delivery moveDelivery = Delivery::Now;
    int moveSplitAt = 0;
    int resignAfter = -1;     // -1: never
    int recordEndAfter = -1;  // -1: never
    std::string marker = "TORYO";
    int markerPieces = 0;   // 0: marker line in one write
    std::string startTime;  // empty: the clock; else "yyyy/mm/dd hh:mm:ss"
    // Faults for the bridge's fault and soak tests.
    int exitAfterGuiMoves = -1;      // exit on reading the N-th GUI move, unanswered
    std::string exitText;            // written (no eol) just before an exit_after_* exit
    int floodPongEvery = 0;          // a pong inside the flood after every N bytes
    bool floodLongLine = false;      // the flood is one "move..." line, its pongs bare words
    int exitCommandAfterPings = -1;  // after the N-th pong, "/EXIT" into command.g2b
    int hangAfterPings = -1;         // after the N-th pong, stop reading and writing but stay alive
    int hangAfterGuiMoves = -1;      // the same on reading the N-th GUI move of a game, unanswered
                                     // (usi mode: silent from the "go" after N GUI moves on)
    bool ignoreEndOfInput = false;   // stay alive at the end of input instead of exiting
    int pongDelayMs = 0;             // answer every ping this much later
    Mode mode = Mode::Scripted;
    int thinkMs = 0;  // play mode: at most this per move; 0: as "limit time" says
    int skill = 20;     // play mode: fairy-stockfish "Skill Level", -20 (weakest) to 20
    bool usiok = true;  // usi mode, false: "usi" gets no answer at all
    int winAfter = -1;  // usi mode: "bestmove win" after N GUI moves; -1: never
    int lingerMs = 0;   // stays this long after quit or the end of input
    // usi mode: how isready is taken during a search and at the first time.
    bool isreadyAfterSearch = false;     // answered once the search has printed its bestmove
    bool hangOnIsreadyInSearch = false;  // neither reads nor writes again
    int readyLoadMs = 0;                 // the first isready answered this much later...
    int keepaliveMs = 5000;              // ...with an empty line every N ms meanwhile (0: none)
    // usi mode: printed before each answer to "go".
    int multipvLines = 0;         // "info ... multipv k ... pv ..." lines, in one write
    int multipvLineBytes = 200;   // each of them this long, line end included
    int longLineBytes = 0;        // one line of N bytes, its line end only before the answer
    int binaryBytes = 0;          // N bytes of every value 0..255 in turn, in one write
    // usi mode: the "ponder" part of the k-th answer from moves= ("" : none).
    std::vector<std::string> ponderMoves;
    // usi mode: the words of an "info" line printed before the k-th answer
    // from moves= ("" : none).
    std::vector<std::string> infoLines;
    bool logTimes = false;  // every received line also into standin.timed, with its time

    // --- usi mode: options declared besides Skill Level, and faults that
    // come with options (usi_options, crash_on_bad_number, exit_on_isready).
    std::vector<std::string> usiOptions;  // "MultiPV type spin default 1 min 1 max 500", ...
    bool crashOnBadNumber = false;  // a spin set to no whole number ends the engine at once
    bool exitOnIsready = false;     // the first "isready" ends the engine without an answer

    // usi mode: how searches end, for the bridge's stops and ponders.
    int slowSearches = -1;          // only the first N searches ("go", "go ponder") of a game take think_ms; -1: all
    bool silentPonderStop = false;  // a ponder search ended by "stop" prints no bestmove
};

// Returns the value of an environment variable, or nullptr.
using EnvLookup = const char* (*)(const char* name);

// Applies the file text, then the environment. Problems (unknown key, bad
// value) are appended to warnings and the setting keeps its previous value.
Config loadConfig(std::string_view fileText, EnvLookup env, std::vector<std::string>& warnings);

// Sets one key from its raw value; false with a reason for a bad key/value.
bool setConfigKey(Config& cfg, std::string_view key, std::string_view rawValue, std::string& why);

}  // namespace engine
