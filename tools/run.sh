#!/usr/bin/env bash
# Sets up, builds and starts the program against the local platform simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
mkdir -p sim-data
npx tsx tools/platform-sim/main.ts --settings settings/local.json --data sim-data &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 1
./build/hxqd
