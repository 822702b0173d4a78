#!/usr/bin/env bash
# Runs one fuzz target over its inputs in tests/fuzz/, as the tests and scripts/fuzz.sh do.
#   run_fuzzer.sh replay BINARY NAME             each seed and saved crash input once
#   run_fuzzer.sh runs BINARY NAME RUNS SEED     RUNS new inputs grown from the seeds with
#                                                random seed SEED: the same run every time
#   run_fuzzer.sh time BINARY NAME SECONDS [CORPUS]
#                                                as long as told; new inputs go to CORPUS
# A fault's input is written to the current folder as crash-<hash>; save it as
# tests/fuzz/crashes/NAME/<what it shows> so that every test run replays it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=$1 binary=$2 name=$3
seeds=$here/seeds/$name
crashes=$here/crashes/$name
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

case $mode in
replay)
  inputs=("$seeds"/*)
  [ -d "$crashes" ] && inputs+=("$crashes"/*)
  echo "$name: ${#inputs[@]} inputs"
  exec "$binary" "${inputs[@]}"
  ;;
runs)
  runs=$4 seed=$5
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # New inputs go to the first folder, a scratch one: the seeds stay as committed. The run
  # must be the same every time, so what depends on the moment stays out: addresses (the
  # process runs without address randomisation where the system allows it, and values from
  # comparisons, some of them addresses, give no mutation hints) and the leak check after
  # an input (it runs the input again, or not, by allocations on other threads). Leaks
  # still show when the process ends.
  fixed=()
  setarch "$(uname -m)" -R true 2>/dev/null && fixed=(setarch "$(uname -m)" -R)
  "${fixed[@]}" "$binary" -runs="$runs" -seed="$seed" -use_cmp=0 -detect_leaks=0 -print_final_stats=1 \
    -artifact_prefix="$PWD/" "$work" "$seeds"
  ;;
time)
  seconds=$4 corpus=${5:-}
  if [ -z "$corpus" ]; then
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
  fi
  mkdir -p "$corpus"
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$PWD/" "$corpus" "$seeds"
  ;;
*)
  echo "run_fuzzer.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
