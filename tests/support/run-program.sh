#!/bin/sh
# Started by WebKitWebDriver in place of the program: runs the program and records its process id
# and exit status in $HXQD_E2E_RUN_DIR, which the driver does not report. $HXQD_E2E_UMASK, when set,
# is the player's file mask the program starts with.
[ -n "${HXQD_E2E_UMASK:-}" ] && umask "$HXQD_E2E_UMASK"
"$HXQD_E2E_PROGRAM" "$@" &
child=$!
echo "$child" > "$HXQD_E2E_RUN_DIR/pid"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
wait "$child"
status=$?
# A trapped signal interrupts wait early: wait again until the program has really ended.
while kill -0 "$child" 2>/dev/null; do
  wait "$child"
  status=$?
done
echo "$status" > "$HXQD_E2E_RUN_DIR/status.tmp" && mv "$HXQD_E2E_RUN_DIR/status.tmp" "$HXQD_E2E_RUN_DIR/status"
exit "$status"
