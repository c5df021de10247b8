// The run's working state, owned by the entry function from start to end.
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/settings.h"
#include "engine/channel.h"
#include "engine/engine_output.h"
#include "engine/usi_session.h"
#include "text/text_file.h"

namespace marvek {

// The engine's dialect: the old engine's own pipe dialect ("bonanza.exe
// csa_shogi": ping/pong, bare CSA moves, "move" lines, its own game.csa) or
// USI, spoken to the engine that marvek.cfg names (engine/usi_session.h).
enum class EngineDialect { Bonanza, Usi };

enum class BridgeState : std::int32_t { Idle = 0, Initializing = 1, Playing = 2, Exiting = -1 };

struct BridgeContext {
    BridgeSettings settings;
    std::FILE* transcript = nullptr;
    EngineChannel engine;
    EngineDialect dialect = EngineDialect::Bonanza;
    UsiSession usi;
    BridgeState state = BridgeState::Idle;
    std::int64_t watermark = 0;  // bytes of game.csa already scanned
    char sideMark[2] = "+";      // the sign of the GUI's latest move
    char lastCommand[LINE_BUFFER_SIZE] = "";
    char work[LINE_BUFFER_SIZE + 1] = "";
    char outgoing[LINE_BUFFER_SIZE] = "";
    char transcriptText[TRANSCRIPT_BUFFER_SIZE] = "";
    std::int32_t noResponseCount = 0;
    // What a read boundary left unfinished in the engine's output.
    MoveLineCarry moveCarry;
    PongTail pongTail;
    TranscriptCarry transcriptCarry;
};

}  // namespace marvek
