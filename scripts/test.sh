#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build with warnings as
# errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  echo "== build $dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVEK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite "$build/linux"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$build/linux-sanitize" -DMARVEK_SANITIZE=ON

# --- Hardening: fuzzing, and the soak under valgrind (docs/reliability.md) ---
# The soak itself runs above in both builds (20,000 cycles); here the bridge
# runs 5,000 cycles under valgrind memcheck, then each fuzz target runs for
# MARVEK_FUZZ_SECONDS (60 by default).
"$root/scripts/install-deps.sh" valgrind clang-14 libclang-rt-14-dev
echo "== soak under valgrind"
MARVEK_SOAK_CYCLES=5000 MARVEK_SOAK_VALGRIND="$build/soak-valgrind.log" \
  "$build/linux/tests/soak/marvek_soak_test" --gtest_brief=1
MARVEK_FUZZ_BUILD="$build/fuzz" "$root/fuzz/run.sh"
