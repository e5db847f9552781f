#!/bin/sh
# Builds everything with gcov's counters in build-cov/, runs the whole test suite (each window test on its
# own Xvfb server) and prints the line and function coverage of the product code per folder, then every
# function the suite never runs. Arguments go to ctest (e.g. -R game_tests for a part of the suite).
# Needs Debian's gcovr (installed when missing). The full JSON report is build-cov/coverage.json.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if ! command -v gcovr >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends gcovr
fi

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build-cov -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_COVERAGE=ON -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build build-cov -j "$jobs"

# Counters of an earlier run would add to this one's.
find build-cov -name '*.gcda' -delete
export LIBGL_ALWAYS_SOFTWARE=1
ctest --test-dir build-cov -j "$jobs" "$@" >build-cov/coverage-tests.log 2>&1 ||
  echo "Some tests failed (build-cov/coverage-tests.log); the coverage below is of the run as it went."

gcovr -r . build-cov --json -o build-cov/coverage.json -j "$jobs" \
  --exclude 'tests/' --exclude 'build[^/]*/' --gcov-ignore-parse-errors
python3 scripts/coverage_report.py build-cov/coverage.json
