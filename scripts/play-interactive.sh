#!/usr/bin/env bash
# You against the stand-in engine (thinking with fairy-stockfish) through the
# bridge, in this terminal: type moves like 7776FU or 7g7f, "help" for more.
#
#   scripts/play-interactive.sh [--side +|-] [--usi]
#       --side   + (Black, moves first, the default) or -
#       --usi    the bridge speaks USI to fairy-stockfish itself
#   scripts/play-interactive.sh --help         this text
#
# MARVEK_THINK_MS sets the engine's time per move (default 1000). The game's
# folder and its clean-up are as for scripts/play.sh (see its --help).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case ${1:-} in
  -h|--help) . "$here/options.sh"; script_usage "$0"; exit 0 ;;
esac
# play.sh checks the options before it builds anything.
exec "$here/play.sh" --interactive "$@"
