// The old engine's own pipe dialect: "bonanza.exe csa_shogi" started in the
// engine directory, kept answering "ping" with "pong", told the GUI's moves
// as bare CSA moves, heard through its "move" lines. It keeps game.csa
// itself, which the bridge's record watch reads.
#pragma once

#include "bonanza/output.h"
#include "engine/dialect.h"
#include "text/text_file.h"

namespace marvek {

inline constexpr const char* BONANZA_PROGRAM = "bonanza.exe";
inline constexpr const char* BONANZA_ARGUMENT = "csa_shogi";

// Cycles in a row without a "pong" before the engine counts as gone.
inline constexpr int MAX_CYCLES_WITHOUT_ANSWER = 10;

struct BonanzaSession {
    int cyclesWithoutAnswer = 0;
    bool answered = false;   // a "pong" came since the last heartbeat
    char sideMark[2] = "+";  // the sign of the GUI's latest move; the engine's moves get the other one
    // What a read boundary left unfinished in the engine's output.
    MoveLineCarry moveCarry;
    PongTail pongTail;
    TranscriptCarry transcriptCarry;
    char outgoing[LINE_BUFFER_SIZE] = "";
    char transcriptText[TRANSCRIPT_BUFFER_SIZE] = "";
};

extern const Dialect BONANZA_DIALECT;

}  // namespace marvek
