#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb, the openbox window manager and the xcompmgr
# compositor, so that focus, minimize, keep-above and transparency behave as on a real desktop.
# HXQD_WM=mutter puts GNOME's mutter there instead (window manager and compositor in one, with
# focus-stealing prevention); HXQD_SCREEN sets the screen (default 1920x1080x24).
#
# The desktop is sealed from the caller's session (tools/with-session-bus.sh: a runtime folder and
# a session bus of its own, accessibility bus included, all ended with it), so that what runs on
# it behaves the same on any machine. Xvfb picks a free display number itself. Nothing the desktop
# started is left running when it ends.
set -euo pipefail
# First into a session of its own (a runtime folder and a session bus), then the desktop there.
if [ "${HXQD_DESKTOP_STAGE:-}" != in-session ]; then
  HXQD_DESKTOP_STAGE=in-session exec "$(dirname "$0")/with-session-bus.sh" "$(realpath "$0")" "$@"
fi
unset HXQD_DESKTOP_STAGE
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
# Xvfb picks a free display number and prints it once it accepts connections.
Xvfb -displayfd 1 -screen 0 "${HXQD_SCREEN:-1920x1080x24}" -nolisten tcp >"$XDG_RUNTIME_DIR/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 300); do [ -s "$XDG_RUNTIME_DIR/display" ] && break; sleep 0.1; done
[ -s "$XDG_RUNTIME_DIR/display" ] || { echo "with-desktop.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$XDG_RUNTIME_DIR/display")"
if [ "${HXQD_WM:-openbox}" = mutter ]; then
  mutter --x11 --replace --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # Ready once it has announced itself as the window manager.
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
else
  openbox >/dev/null 2>&1 &
  pids+=($!)
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
fi
sleep 0.5
"$@"
