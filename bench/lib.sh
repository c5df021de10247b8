# Shell functions shared by bench/run.sh and bench/smoke.sh: lay out a
# scratch start directory, run the bridge or the floor once, read figures.
# Sourced, not run. Every function leaves its scratch directory behind in
# $BENCH_SCRATCH, which the caller removes.

BENCH_SCRATCH=${BENCH_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/marvek-bench.XXXXXX")}

# The value of `key` in a file of "key value" lines.
figure() { awk -v key="$2" '$1 == key { print $2 }' "$1"; }

# Median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; m = int((NR + 1) / 2);
    if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'
}

# run_bridge BRIDGE ENGINE MODE WARMUP CYCLES INTERVAL RESULT [CONFIG]
# One run of the real bridge in a fresh start directory, with the pong
# engine as bonanza/bonanza.exe (MODE latency: CYCLES is the rounds). INTERVAL "default" writes no
# MONITOR_INTERVAL, so the bridge polls at its default. CONFIG: more lines
# for marvek.cfg (e.g. WAKE_ON_CHANGE:1). The engine writes the
# figures into RESULT and ends the run with "/EXIT"; the bridge's closing
# line of wake figures, when it prints one, goes into RESULT.wakes. The
# engine runs at normal priority, like the floor's.
run_bridge() {
  local bridge=$1 engine=$2 mode=$3 warmup=$4 cycles=$5 interval=$6 result=$7 config=${8:-}
  local start
  start=$(mktemp -d "$BENCH_SCRATCH/bridge.XXXXXX")
  mkdir "$start/bonanza"
  cp "$bridge" "$start/marvek"
  cp "$engine" "$start/bonanza/bonanza.exe"
  {
    echo "PRIORITY:0"
    [ "$interval" = default ] || echo "MONITOR_INTERVAL:$interval"
    [ -z "$config" ] || printf '%s\n' "$config"
  } > "$start/marvek.cfg"
  rm -f "$result" "$result.wakes"
  local status=0
  local spread=$interval
  [ "$interval" = default ] && spread=1000
  (cd "$start" && MARVEK_BENCH_MODE=$mode MARVEK_BENCH_WARMUP=$warmup MARVEK_BENCH_CYCLES=$cycles \
     MARVEK_BENCH_INTERVAL=$spread MARVEK_BENCH_RESULT=$result ${BENCH_PIN:-} ./marvek </dev/null \
     >"$start/console.txt" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$result" ]; then
    echo "bridge run failed (status $status, mode $mode); console:" >&2
    cat "$start/console.txt" >&2
    return 1
  fi
  grep '^wake on change:' "$start/console.txt" > "$result.wakes" || rm -f "$result.wakes"
  rm -rf "$start"
}

# run_floor FLOOR ENGINE CYCLES WARMUP RESULT
run_floor() {
  local floor=$1 engine=$2 cycles=$3 warmup=$4 result=$5
  local dir
  dir=$(mktemp -d "$BENCH_SCRATCH/floor.XXXXXX")
  ${BENCH_PIN:-} "$floor" "$engine" "$dir" "$cycles" "$warmup" > "$result" || {
    echo "floor run failed" >&2
    return 1
  }
  rm -rf "$dir"
}
