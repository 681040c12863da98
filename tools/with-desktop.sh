#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb, the openbox window manager and the xcompmgr
# compositor, so that focus, minimize, keep-above and transparency behave as on a real desktop.
set -euo pipefail
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$wm" "$comp" "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
xcompmgr >/dev/null 2>&1 &
comp=$!
sleep 0.5
"$@"
