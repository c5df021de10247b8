#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from the seeds in fuzz/corpus/<target>/ (copied: the run's finds
# stay in the build directory). A broken property or a sanitizer report
# stops the run with the input saved under <build>/artifacts/.
#   MARVEK_FUZZ_SECONDS  seconds per target (default 60)
#   MARVEK_FUZZ_TARGETS  which targets (default: all seven)
#   MARVEK_FUZZ_BUILD    build directory (default build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_FUZZ_BUILD:-$root/build/fuzz}
seconds=${MARVEK_FUZZ_SECONDS:-60}
targets=${MARVEK_FUZZ_TARGETS:-settings command engine_output game_record usi_output usi_moves usi_info kept_game}

"$root/scripts/install-deps.sh" clang-14 libclang-rt-14-dev
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build"

mkdir -p "$build/artifacts"
status=0
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/"
  log="$build/$target.log"
  echo "== fuzz $target for ${seconds}s"
  # Absolute paths: the targets work in a scratch directory of their own.
  if "$build/fuzz_$target" -max_total_time="$seconds" -max_len=20000 -timeout=10 \
       -dict="$root/fuzz/$target.dict" -artifact_prefix="$build/artifacts/$target-" \
       "$corpus" >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" || true
  else
    status=1
    echo "fuzz_$target FAILED; its log:" >&2
    grep -E -A3 'PROPERTY BROKEN|ERROR:|SUMMARY' "$log" >&2 || tail -20 "$log" >&2
  fi
done
exit $status
