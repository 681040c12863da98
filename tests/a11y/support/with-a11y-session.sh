#!/usr/bin/env bash
# Runs a command with a D-Bus session and an accessibility bus (AT-SPI) of its own, on the desktop
# that $DISPLAY names: what a screen reader finds on a player's desktop. Whatever session the
# caller may have, the run gets a fresh one, with a runtime folder of its own (WebKit's web process
# sandbox binds the accessibility bus socket from there), and both end with the command.
set -euo pipefail
if [ "${HXQD_A11Y_SESSION:-}" != 1 ]; then
  runtime="$(mktemp -d /tmp/hxqd-a11y-runtime.XXXXXX)" # mktemp makes it 0700
  status=0
  HXQD_A11Y_SESSION=1 XDG_RUNTIME_DIR="$runtime" dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi
unset NO_AT_BRIDGE
# Starts the accessibility bus (D-Bus activation of the bus launcher) and says that assistive
# technology is present, as a screen reader's start does.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress >/dev/null
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
"$@"
