#!/usr/bin/env bash
# Runs a command inside a private sway (Debian's wlroots compositor), headless with software
# rendering (pixman) and one output: HXQD_SWAY_MODE physical pixels (WIDTHxHEIGHT, default
# 1920x1080) at HXQD_SWAY_SCALE (default 1; fractional scales such as 1.5 work, unlike weston's).
# The output's logical size, the one clients lay out in, is the mode divided by the scale. Every
# window floats, so that its size is the client's own and not a tile's. sway's IPC (swaymsg, through
# $SWAYSOCK) tells where each window is, in logical pixels; grim takes pictures of the output, in
# physical pixels.
#
# The command gets the same environment as under tools/with-wayland.sh: GDK_BACKEND=wayland, no
# DISPLAY, the compositor's runtime folder as XDG_RUNTIME_DIR, WAYLAND_DISPLAY (a name in that
# folder: WebKit's sandbox hands its web processes $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY) and
# HXQD_WAYLAND_SOCKET (the socket's full path); and SWAYSOCK.
#
# sway refuses to run as root. Run by root, it gets a user namespace of its own in which it is an
# ordinary user (uid 1000 there, still root outside): no other account is involved, and its sockets
# belong to root. Where user namespaces are not allowed (or HXQD_SWAY_NO_USERNS is set), it runs as
# the system's unprivileged account (nobody) instead.
#
# As tools/with-wayland.sh, the compositor runs in a session of its own (tools/with-session-bus.sh);
# nothing it started is left running.
set -euo pipefail
if [ "${HXQD_SWAY_STAGE:-}" != in-session ]; then
  HXQD_SWAY_STAGE=in-session exec "$(dirname "$0")/with-session-bus.sh" "$(realpath "$0")" "$@"
fi
unset HXQD_SWAY_STAGE
mode="${HXQD_SWAY_MODE:-1920x1080}" scale="${HXQD_SWAY_SCALE:-1}"
[[ "$mode" =~ ^[0-9]+x[0-9]+$ ]] || { echo "with-sway.sh: HXQD_SWAY_MODE must be WIDTHxHEIGHT, not '$mode'" >&2; exit 2; }
[[ "$scale" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "with-sway.sh: HXQD_SWAY_SCALE must be a number, not '$scale'" >&2; exit 2; }
runtime="$(mktemp -d "${TMPDIR:-/tmp}/hxqd-sway-XXXXXX")" # 0700
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# A plain desktop (no background program, no bar, no Xwayland), sway's own
# title bars and borders as it draws them by default; every window floats (GTK's fixed-size windows
# float by themselves; others would tile).
cat >"$runtime/sway.conf" <<EOF
output HEADLESS-1 mode $mode scale $scale
swaybg_command -
xwayland disable
for_window [app_id=".*"] floating enable
EOF

as_user=()
if [ "$(id -u)" = 0 ]; then
  if [ -z "${HXQD_SWAY_NO_USERNS:-}" ] && unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null; then
    as_user=(unshare --user --map-user=1000 --map-group=1000)
  else
    # No user namespaces here (a container may forbid them): sway runs as the unprivileged system
    # account instead, owning its runtime folder; root, running the tests, still reaches its sockets.
    chown nobody:nogroup "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
fi
XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway --config "$runtime/sway.conf" >"$runtime/sway.log" 2>&1 &
pid=$!

# Ready once its IPC answers with the output configured; the Wayland socket is then in place.
ready=""
for _ in $(seq 100); do
  for sock in "$runtime"/sway-ipc.*.sock; do
    [ -S "$sock" ] && SWAYSOCK="$sock" swaymsg -t get_outputs 2>/dev/null | grep -q '"name": "HEADLESS-1"' && ready="$sock"
  done
  [ -n "$ready" ] && break
  sleep 0.1
done
display=""
for socket in "$runtime"/wayland-*; do
  [ -S "$socket" ] && display="$(basename "$socket")"
done
if [ -z "$ready" ] || [ -z "$display" ]; then
  echo "with-sway.sh: sway did not start:" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi

export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$display" HXQD_WAYLAND_SOCKET="$runtime/$display" GDK_BACKEND=wayland SWAYSOCK="$ready"
unset DISPLAY
"$@"
