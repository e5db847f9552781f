#!/bin/sh
# The long random-input soak of the program:
#   scripts/soak.sh [--display N] [seed [events [frame-timeout-ms [batch]]]]   (default seed 1, 1000000 events)
#   scripts/soak.sh [--display N] --replay scratch-folder
# --display puts the private X server on :N (the first free number otherwise); --replay sends again only
# the events of the failing program start of a failed run, against the game folder and home that run kept.
# Builds kestrune and the soak driver in build-soak (with the sanitizers; KESTRUNE_SOAK_BUILD names another build folder, KESTRUNE_SOAK_TYPE another build
# type), then runs the soak on a private Xvfb server in a scratch copy of content/. On failure it
# prints the seed, the last events, the end of the program's output and the replay commands.
set -eu
cd "$(dirname "$0")/.."
build=${KESTRUNE_SOAK_BUILD:-build-soak}
type=${KESTRUNE_SOAK_TYPE:-RelWithDebInfo}
jobs=${KESTRUNE_SOAK_JOBS:-3}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target kestrune kestrune_soak
exec "$build/tests/soak/kestrune_soak" "$@"
