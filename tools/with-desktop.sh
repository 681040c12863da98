#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb, the openbox window manager and the xcompmgr
# compositor, so that focus, minimize, keep-above and transparency behave as on a real desktop.
# HXQD_WM=mutter puts GNOME's mutter there instead (window manager and compositor in one, with
# focus-stealing prevention); HXQD_SCREEN sets the screen (default 1920x1080x24).
set -euo pipefail
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 "${HXQD_SCREEN:-1920x1080x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
comp=""
cleanup() { kill $wm $comp "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if [ "${HXQD_WM:-openbox}" = mutter ]; then
  dbus-run-session -- mutter --x11 --replace --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Ready once it has announced itself as the window manager.
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
else
  openbox >/dev/null 2>&1 &
  wm=$!
  xcompmgr >/dev/null 2>&1 &
  comp=$!
fi
sleep 0.5
"$@"
