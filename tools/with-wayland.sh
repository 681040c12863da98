#!/usr/bin/env bash
# Runs a command inside a private Wayland compositor: Debian's weston with its desktop shell,
# software rendering (pixman) on the headless back end and one output, 1920 x 1080 unless
# HXQD_WESTON_SIZE says otherwise (WIDTHxHEIGHT, e.g. 1280x720 for a small laptop's). The debug
# protocol is on, so that weston-screenshooter takes pictures and weston-debug reads the scene
# graph (where every window is, and whether it is opaque) and the protocol log.
#
# The headless back end has no seat: no pointer, no keyboard, no way to inject input.
# HXQD_WESTON_BACKEND=x11 runs weston on a private Xvfb instead (its X11 back end), which gives
# it a seat whose pointer and keyboard follow that X server's input: xdotool drives them on
# $HXQD_WESTON_X_DISPLAY.
#
# The command gets GDK_BACKEND=wayland, no DISPLAY, the compositor's runtime folder as
# XDG_RUNTIME_DIR, WAYLAND_DISPLAY (a name in that folder) and HXQD_WAYLAND_SOCKET (the socket's
# full path). A program started with a runtime folder of its own finds the compositor there only
# through a link of that name to the socket: WebKit's sandbox hands its web processes
# $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, so a full path in WAYLAND_DISPLAY leaves them without a display.
#
# As tools/with-desktop.sh, the compositor runs in a session of its own (tools/with-session-bus.sh:
# a session bus, accessibility bus included, ended with it); nothing it started is left running.
set -euo pipefail
if [ "${HXQD_WAYLAND_STAGE:-}" != in-session ]; then
  HXQD_WAYLAND_STAGE=in-session exec "$(dirname "$0")/with-session-bus.sh" "$(realpath "$0")" "$@"
fi
unset HXQD_WAYLAND_STAGE
runtime="$(mktemp -d "${TMPDIR:-/tmp}/hxqd-wayland-XXXXXX")" # 0700
name=wayland-hxqd
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT

# No panel, no screen lock or animations: the desktop is one plain colour the tests can tell apart.
cat >"$runtime/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
background-color=0xff2f5f2f
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF

size="${HXQD_WESTON_SIZE:-1920x1080}"
[[ "$size" =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "with-wayland.sh: HXQD_WESTON_SIZE must be WIDTHxHEIGHT, not '$size'" >&2; exit 2; }
width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}"
backend=(--backend=headless-backend.so --use-pixman --width="$width" --height="$height")
if [ "${HXQD_WESTON_BACKEND:-headless}" = x11 ]; then
  # Xvfb picks a free display number and prints it once it accepts connections.
  Xvfb -displayfd 1 -screen 0 "${width}x${height}x24" -nolisten tcp >"$runtime/x-display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$runtime/x-display" ] && break; sleep 0.1; done
  [ -s "$runtime/x-display" ] || { echo "with-wayland.sh: Xvfb did not start" >&2; exit 1; }
  xdisplay=":$(head -n 1 "$runtime/x-display")"
  export HXQD_WESTON_X_DISPLAY="$xdisplay"
  backend=(--backend=x11-backend.so --use-pixman --width="$width" --height="$height")
fi

DISPLAY="${xdisplay:-}" XDG_RUNTIME_DIR="$runtime" weston "${backend[@]}" --socket="$name" --debug \
  --config="$runtime/weston.ini" --log="$runtime/weston.log" 2>"$runtime/weston.err" &
pids+=($!)

export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$name" HXQD_WAYLAND_SOCKET="$runtime/$name" GDK_BACKEND=wayland
unset DISPLAY
# Ready once the desktop shell has put up its background.
for _ in $(seq 300); do
  weston-debug scene-graph 2>/dev/null | grep -q 'background for output' && break
  sleep 0.1
done
if ! weston-debug scene-graph 2>/dev/null | grep -q 'background for output'; then
  echo "with-wayland.sh: weston did not start:" >&2
  cat "$runtime/weston.log" "$runtime/weston.err" >&2
  exit 1
fi
"$@"
