// Play mode on Windows: fairy-stockfish and the shogi library are Linux
// only, so the mode is refused at start and the engine exits.
#include "common/portable.h"
#include "engine/play.h"

namespace engine {

struct PlayGame {};

bool playStart(Session&) {
    constexpr std::string_view WHY = "\nERROR: play mode needs Linux (fairy-stockfish)\n\n";
    portable::writeFd(2, WHY.data(), WHY.size());
    return false;
}

bool playHandleLine(Session&, std::string_view) { return false; }

void playFinish(Session&) {}

}  // namespace engine
