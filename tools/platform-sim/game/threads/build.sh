#!/bin/sh
# Rebuilds the threaded game module (Debian's emscripten 3.1.6) into this folder. The simulator
# serves the built files as they are committed, so nothing else needs Emscripten.
set -eu
cd "$(dirname "$0")"
# Emscripten's JavaScript optimiser needs Debian's acorn, which a Node.js from elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcc threads-game.c -o threads-game.js -O2 -pthread -sPTHREAD_POOL_SIZE=4 \
  -sMODULARIZE=1 -sEXPORT_NAME=createThreadsGame -sENVIRONMENT=web,worker \
  -sEXPORTED_FUNCTIONS=_sum_parallel
chmod -x threads-game.wasm
