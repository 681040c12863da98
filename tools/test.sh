#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (CTest), then the front-end, simulator,
# browser, desktop and end-to-end suites (Vitest) on a private X desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh -DHXQD_TESTS=ON
BUILD_DIR=build-automation tools/build.sh -DHXQD_AUTOMATION=ON
ctest --test-dir build --output-on-failure -j 2
tools/with-desktop.sh npx vitest run --reporter=default --reporter=json --outputFile=test-artifacts/vitest.json
node tools/test-summary.mjs test-artifacts/vitest.json
