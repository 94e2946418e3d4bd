#!/usr/bin/env bash
# Fuzzing campaign: builds the libFuzzer targets (clang, ASan, UBSan) in build/fuzz and runs
# each for a set time, several at once, then prints executions, speed, coverage and crashes.
# Usage: tests/fuzz/run.sh [SECONDS_PER_TARGET] [PARALLEL_TARGETS]   (FUZZ_TARGETS="a b" to choose)
# Corpora grow in build/fuzz/run/corpus (seeded from tests/fuzz/corpus); crashes land in
# build/fuzz/run/crashes/<target>/ and replay with: build/fuzz/tests/fuzz/fuzz_<target> FILE
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
jobs=${2:-4}

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  bash scripts/setup.sh fuzz
fi
export CCACHE_BASEDIR=$PWD
cmake --preset fuzz >/dev/null
targets=${FUZZ_TARGETS:-$(ls tests/fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/_fuzz\.cpp$//')}
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-8}" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done) >/dev/null

run=build/fuzz/run
mkdir -p "$run/logs"
# Targets that need files keep them in memory when they can.
scratch=$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")

fuzz_one() {
  local t=$1
  mkdir -p "$run/corpus/$t" "$run/crashes/$t"
  cp -n tests/fuzz/corpus/$t/* "$run/corpus/$t/" 2>/dev/null || true
  TMPDIR=$scratch build/fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -print_final_stats=1 \
    -timeout=30 -rss_limit_mb=3072 -artifact_prefix="$run/crashes/$t/" "$run/corpus/$t" >"$run/logs/$t.log" 2>&1 || true
}

echo "fuzzing $(echo $targets | wc -w) targets for ${seconds} s each, $jobs at a time"
running=0
for t in $targets; do
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

crashed=0
printf '%-14s %14s %10s %8s %9s %8s %8s\n' target executions exec/s cov features corpus crashes
for t in $targets; do
  log=$run/logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(ls "$run/corpus/$t" | wc -l)
  crashes=$(ls "$run/crashes/$t" | wc -l)
  crashed=$((crashed + crashes))
  printf '%-14s %14s %10s %8s %9s %8s %8s\n' "$t" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$crashes"
done
[ "$crashed" -eq 0 ] || { echo "crashes: see $run/crashes and $run/logs"; exit 1; }
