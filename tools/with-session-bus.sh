#!/usr/bin/env bash
# Runs a command in a session of its own: a runtime folder ($XDG_RUNTIME_DIR, 0700) and a D-Bus
# session bus (dbus-run-session) whose socket, like the accessibility bus's that it starts when a
# program asks for one, is in that folder. Both buses end with the command, the folder is
# deleted, and nothing started in the session is left running. The session and accessibility
# buses that the caller's environment names (DBUS_SESSION_BUS_ADDRESS, AT_SPI_BUS_ADDRESS) are not
# used, and neither is the caller's display. tools/with-desktop.sh and tools/with-wayland.sh run
# their desktops in one, so that what runs there behaves the same on any machine.
#
# Every process of the session carries HXQD_SESSION_ID (the folder's path) in its environment:
# that is how the ones that outlive the command (a bus's helpers) are found and ended.
set -euo pipefail
runtime="$(mktemp -d "${TMPDIR:-/tmp}/hxqd-session-XXXXXX")" # 0700
mark="HXQD_SESSION_ID=$runtime"
leftovers() {
  grep -lzxF "$mark" /proc/[0-9]*/environ 2>/dev/null | grep -v "^/proc/$$/" | cut -d/ -f3 || true
}
cleanup() {
  # The accessibility bus's launcher ends by itself once the session bus is gone: give it a moment.
  local left=""
  for _ in $(seq 20); do
    left="$(leftovers)"
    [ -z "$left" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2086 # one pid a word
  [ -n "$left" ] && kill $left 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
# Socket paths, not abstract sockets: those belong to a network namespace, and the tests give the
# program namespaces of their own (tests/support/isolated.sh).
cat >"$runtime/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
# The buses' own notes (service activations, resource limits) are not the command's output.
printf '#!/bin/sh\nexec dbus-daemon "$@" 2>/dev/null\n' >"$runtime/dbus-daemon"
chmod +x "$runtime/dbus-daemon"
status=0
env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  XDG_RUNTIME_DIR="$runtime" HXQD_SESSION_ID="$runtime" \
  dbus-run-session --config-file="$runtime/session.conf" --dbus-daemon="$runtime/dbus-daemon" -- "$@" || status=$?
exit "$status"
