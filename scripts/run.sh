#!/bin/sh
# Installs what is needed, builds the program and runs it from the bundled content folder.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF
cmake --build build -j "$jobs"
mkdir -p content/Save
cd content
exec ../build/game/kestrune "$@"
