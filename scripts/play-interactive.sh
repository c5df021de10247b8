#!/usr/bin/env bash
# You against the stand-in engine (thinking with fairy-stockfish) through the
# bridge, in this terminal: type moves like 7776FU or 7g7f, "help" for more.
#   scripts/play-interactive.sh [--side +|-]
# MARVEK_THINK_MS sets the engine's time per move (default 1000).
exec "$(dirname "$0")/play.sh" --interactive "$@"
