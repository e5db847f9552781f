#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a fixed time on its seed corpus.
# A crash, a leak or a sanitizer report fails the run.
#   FUZZ_SECONDS  time per target (default 30)
#   FUZZ_JOBS     how many targets run at once (default 1: one after the other)
# Each target starts from its seed corpus tests/fuzz/corpus/<name>/ (a missing or empty one is an
# error) and the inputs an earlier run found; the report gives each target's final coverage.
#   FUZZ_BUILD_JOBS  parallel compile jobs (default: the number of processors)
#   FUZZ_ARGS     more libFuzzer flags; with "-fork=1 -ignore_crashes=1" a target goes on after a
#                 crash and keeps every crashing input, and fails at the end when its log counts any
# Arguments name the targets to run (ini, xml, bmp_fuzz, ...); none runs every target.
# Each target's log is build-fuzz/<target>.log; the inputs found go to build-fuzz/corpus/<name>/,
# a crashing input to build-fuzz/crash-* (or the target's scratch directory's artifact prefix).
# Example, a long run of everything four at a time: FUZZ_SECONDS=600 FUZZ_JOBS=4 scripts/fuzz.sh
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
ls tests/fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
seconds=${FUZZ_SECONDS:-30}
parallel=${FUZZ_JOBS:-1}
build_jobs=${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 4)}
case "$seconds$parallel$build_jobs" in
  *[!0-9]*) echo "FUZZ_SECONDS, FUZZ_JOBS and FUZZ_BUILD_JOBS take whole numbers" >&2; exit 2 ;;
esac
[ "$parallel" -ge 1 ] || parallel=1

targets=""
if [ $# -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do targets="$targets $(basename "$src" .cpp)"; done
else
  for arg in "$@"; do
    name=${arg%_fuzz}_fuzz
    [ -f "tests/fuzz/$name.cpp" ] || { echo "No fuzz target $arg (tests/fuzz/$name.cpp)" >&2; exit 2; }
    targets="$targets $name"
  done
fi

# Every target starts from its seeds: a target without any is an error, not an empty start.
missing=""
for name in $targets; do
  seeds="tests/fuzz/corpus/${name%_fuzz}"
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    missing="$missing $seeds"
  fi
done
if [ -n "$missing" ]; then
  echo "Fuzz targets without seeds (a missing or empty folder):$missing" >&2
  exit 2
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$build_jobs" --target $targets

# Runs one target; its status goes to build-fuzz/<target>.status.
run_one() {
  name=$1
  # New inputs go to the working corpus (the first folder); the seeds are read, never written.
  seeds="$top/tests/fuzz/corpus/${name%_fuzz}"
  work="$top/build-fuzz/corpus/${name%_fuzz}"
  mkdir -p "$work"
  status=0
  # shellcheck disable=SC2086
  ( cd build-fuzz && "$top/build-fuzz/tests/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 ${FUZZ_ARGS:-} "$work" "$seeds" ) > "build-fuzz/$name.log" 2>&1 ||
    status=$?
  echo "$status" > "build-fuzz/$name.status"
}

# Prints one target's result; false when it failed.
report() {
  name=$1
  status=$(cat "build-fuzz/$name.status" 2>/dev/null || echo 1)
  # A forked run that ignores crashes ends well; its last progress line counts what it found.
  found=$(grep -aE "oom/timeout/crash: " "build-fuzz/$name.log" | tail -n 1 | sed 's,.*oom/timeout/crash: *\([0-9/]*\).*,\1,')
  case "$found" in ""|0/0/0) ;; *) status=1 ;; esac
  if [ "$status" != 0 ]; then
    tail -n 60 "build-fuzz/$name.log"
    echo "Fuzz target $name failed"
    return 1
  fi
  runs=$(grep -aE "^stat::number_of_executed_units" "build-fuzz/$name.log" | sed 's/.*: *//' || true)
  [ -n "$runs" ] || runs=$(grep -aE "^#[0-9]+: cov:" "build-fuzz/$name.log" | tail -n 1 | sed 's/^#\([0-9]*\).*/\1/')
  # The last status line holds the coverage at the end: edges and features.
  last=$(grep -aE "^#[0-9]+[[:space:]].*cov: [0-9]+" "build-fuzz/$name.log" | tail -n 1)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corpus=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  echo "$name: ${runs:-?} runs in ${seconds}s, final coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corpus:-?} inputs"
}

failed=0
# shellcheck disable=SC2086
set -- $targets
while [ $# -gt 0 ]; do
  batch=""
  count=0
  while [ $# -gt 0 ] && [ "$count" -lt "$parallel" ]; do
    batch="$batch $1"
    count=$((count + 1))
    shift
  done
  echo "Fuzzing$batch for ${seconds}s..."
  pids=""
  for name in $batch; do
    rm -f "build-fuzz/$name.status"
    run_one "$name" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid" || true; done
  for name in $batch; do
    report "$name" || failed=1
  done
  # One after the other, the first failure ends the run as it always has.
  if [ "$failed" != 0 ] && [ "$parallel" -eq 1 ]; then
    exit 1
  fi
done
exit "$failed"
