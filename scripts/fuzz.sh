#!/usr/bin/env bash
# Fuzzes by hand, for longer than the tests do: builds the fuzz preset, then runs each named
# target (all by default) for SECONDS, one after the other (each takes one core).
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      default: 600 seconds each, every target
# Targets: member_stream, member_records, tool_read, round_trip. The inputs a target grows
# are kept in build/fuzz/corpus/TARGET/, so the next run goes on from them; its log goes
# to build/fuzz/logs/TARGET.log. A fault stops the target and leaves its input in
# build/fuzz/artifacts/TARGET/; save it under tests/fuzz/crashes/TARGET/ so that every test
# run replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(member_stream member_records tool_read round_trip)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
root=$PWD
build=$root/build/fuzz
status=0
for target in "${targets[@]}"; do
  artifacts=$build/artifacts/$target
  mkdir -p "$build/corpus/$target" "$artifacts" "$build/logs"
  before=$(ls "$artifacts" | wc -l)
  echo "=== $target: $seconds s (log: build/fuzz/logs/$target.log)"
  code=0
  (cd "$artifacts" &&
    bash "$root/tests/fuzz/run_fuzzer.sh" time "$build/tests/fuzz/fuzz_$target" "$target" \
      "$seconds" "$build/corpus/$target") >"$build/logs/$target.log" 2>&1 || code=$?
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$build/logs/$target.log" || true
  if [ "$(ls "$artifacts" | wc -l)" -gt "$before" ]; then
    status=1
    echo "$target: FAULT, input in build/fuzz/artifacts/$target/ (newest first):"
    ls -t "$artifacts" | head -3
    grep -E 'ERROR|fuzz check failed|runtime error' "$build/logs/$target.log" | head -5
  elif [ $code -ne 0 ]; then
    status=1
    echo "$target: stopped early (exit code $code), see its log"
  fi
done
exit $status
