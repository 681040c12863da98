#!/usr/bin/env bash
# Runs every libFuzzer target (bridge, assets, handover) for longer than the test command does:
#   tools/fuzz.sh [seconds per target, default 600]
# Builds tests/fuzz with clang into build-fuzz; the inputs each target finds stay in
# build-fuzz/corpus*, and a crash is written to build-fuzz/<target>-crash-*: fix it, then add the
# input to the target's seed corpus (tests/fuzz/corpus-*/regression-<what>) so that every run
# tries it again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHXQD_FUZZ_SECONDS="$seconds" -DHXQD_FUZZ_RULES_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz -j "$(nproc)"
ctest --test-dir build-fuzz --output-on-failure --timeout "$((seconds + 300))"
