#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a short fixed time on its seed corpus.
# A crash, a leak or a sanitizer report fails the run. FUZZ_SECONDS sets the time per target (default 30).
set -eu
cd "$(dirname "$0")/.."
ls tests/fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc 2>/dev/null || echo 4)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  seeds="tests/fuzz/corpus/${name%_fuzz}"
  work="build-fuzz/corpus/${name%_fuzz}"
  mkdir -p "$work"
  echo "Fuzzing $name for ${seconds}s..."
  ( cd build-fuzz && "./tests/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 "../$work" $( [ -d "$seeds" ] && echo "../$seeds" ) ) > "build-fuzz/$name.log" 2>&1 || {
    tail -n 60 "build-fuzz/$name.log"; echo "Fuzz target $name failed"; exit 1; }
  grep -E "^stat::number_of_executed_units" "build-fuzz/$name.log" || true
done
