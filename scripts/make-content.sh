#!/bin/sh
# Builds the content tool and regenerates the binary files of content/ (the world file and the location
# files) from their readable sources in content/Source/. Commit the sources and the regenerated files
# together: the world tests regenerate them and compare byte for byte. BUILD_DIR sets the build folder
# (default build-content).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-content}
cmake -S . -B "$build" -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$build" --target kestrune-content -j 4
"$build/world/tools/kestrune-content" content
