// Windows build: fairy-stockfish and the shogi library are Linux only.
#include "gui/match.h"

namespace gui {

namespace {

int refuse(const MatchOptions& options) {
    std::fputs("standin_gui: selfplay and play need Linux (fairy-stockfish)\n", options.err);
    return 2;
}

}  // namespace

int runSelfplay(const MatchOptions& options) { return refuse(options); }
int runPlay(const MatchOptions& options) { return refuse(options); }

}  // namespace gui
