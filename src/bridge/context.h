// The run's working state, owned by the entry function from start to end.
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/settings.h"
#include "engine/channel.h"
#include "engine/engine_output.h"
#include "text/text_file.h"

namespace marvek {

enum class BridgeState : std::int32_t { Idle = 0, Initializing = 1, Playing = 2, Exiting = -1 };

struct BridgeContext {
    BridgeSettings settings;
    std::FILE* transcript = nullptr;
    EngineChannel engine;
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
