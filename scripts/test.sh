#!/bin/sh
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs all tests (drawing tests on a private Xvfb server), then the fuzz targets briefly.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 4)
# Includes follow the layer order of layers.txt, every product header compiles on its own, every
# file a README names in backquotes exists, and each folder README's layer line is true.
python3 scripts/check_layers.py
python3 scripts/check_headers.py -j "$jobs"
python3 scripts/check_readmes.py

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BENCH=OFF
cmake --build build-asan -j "$jobs"

# A private X server for the window and drawing tests, with Mesa's software OpenGL.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
display_no=$((90 + $$ % 100))
Xvfb ":$display_no" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_no"
export LIBGL_ALWAYS_SOFTWARE=1
# A loaded machine may take a while to start it; it is given two minutes.
i=0
while [ ! -e "/tmp/.X11-unix/X$display_no" ] && [ $i -lt 1200 ] && kill -0 "$xvfb_pid" 2>/dev/null; do
  sleep 0.1
  i=$((i + 1))
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software renderer without worker threads: the leak checker's tracer at process exit
# can trip over them.
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
# Tests without a window run once: a failure there is a fault.
status=0
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE x11 || status=1

# A window test that fails is run once more: its timing depends on the X server and the machine's
# load. A real fault fails both times. Each test that passed only on
# its second run is named, so that a flaky test stays in sight.
x11_log=build-asan/Testing/Temporary/x11-tests.log
# Window tests run a few at a time (each on its own Xvfb server): half the processors, at most six.
x11_slots=$((jobs / 2))
[ "$x11_slots" -ge 1 ] || x11_slots=1
[ "$x11_slots" -le 6 ] || x11_slots=6
x11_spec="$top/build-asan/x11-resources.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"x11": [{"id": "0", "slots": %d}]}]}\n' \
  "$x11_slots" > "$x11_spec"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L x11 --repeat until-pass:2 \
  --resource-spec-file "$x11_spec" --output-log "$x11_log" || status=1
retried=$(awk '/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
    name = $0; sub(/^.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    if ($0 ~ / Passed /) passed[name] = 1; else failed[name] = 1
  }
  END { for (name in failed) if (name in passed) print name }' "$x11_log" | sort)
if [ -n "$retried" ]; then
  echo "Window tests that passed only on their second run:"
  printf '  %s\n' $retried
fi
if [ "$status" -ne 0 ]; then
  echo "Tests failed."
  exit 1
fi

# The fuzz targets run side by side, one per processor, so that more targets do not make the run
# longer.
if [ -x scripts/fuzz.sh ]; then
  FUZZ_JOBS=${FUZZ_JOBS:-$jobs} scripts/fuzz.sh
fi
echo "All tests passed."
