#!/usr/bin/env bash
# Sets up, builds and starts the program against the local platform simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
mkdir -p sim-data
# Its "ready" line names the control port and its token (sim-data/simulator.log), for trying the
# journeys that need the platform to misbehave (README).
node --import tsx tools/platform-sim/main.ts --settings settings/local.json --data sim-data >sim-data/simulator.log 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
# Wait until the simulator listens; its control port (17899) is the last to open. A loaded machine
# may need several seconds.
for _ in $(seq 150); do
  (exec 3<>/dev/tcp/127.0.0.1/17899) 2>/dev/null && break
  kill -0 "$sim" 2>/dev/null || { echo "run: the platform simulator did not start" >&2; exit 1; }
  sleep 0.2
done
./build/hxqd
