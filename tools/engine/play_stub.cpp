// Play mode on Windows: fairy-stockfish and the shogi library are Linux
// only, so the mode is refused at start and the engine exits.
#include "common/portable.h"
#include "engine/play.h"

namespace engine {

struct PlayGame {};

bool play_start(Session&) {
    constexpr std::string_view kWhy = "\nERROR: play mode needs Linux (fairy-stockfish)\n\n";
    portable::write_fd(2, kWhy.data(), kWhy.size());
    return false;
}

bool play_handle_line(Session&, std::string_view) { return false; }

void play_finish(Session&) {}

}  // namespace engine
