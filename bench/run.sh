#!/usr/bin/env bash
# The whole benchmark in one command (after tools/setup.sh): builds the program, its automation
# build (for the game-window figure, which needs a signed-in player) and the benchmark programs,
# then runs bench/run.ts on a private X desktop in a network namespace of its own (the simulator's
# fixed ports and the single-instance lock are then its own). Arguments go to bench/run.ts.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
cmake --build build --target hxqd-bench -j "$(nproc)"
BUILD_DIR=build-automation tools/build.sh -DHXQD_AUTOMATION=ON
exec tools/with-desktop.sh tests/support/isolated.sh npx tsx bench/run.ts "$@"
