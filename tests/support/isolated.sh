#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only loopback up: the local platform
# simulator's fixed ports are then the run's alone, whatever other copies of the suite or the
# simulator run on this machine. (The program's single-instance lock needs no namespace: every test
# profile has its own runtime folder, $XDG_RUNTIME_DIR, where the lock lives.) Where namespaces
# cannot be made (no privileges), the command runs as it is.
set -euo pipefail
if [ "${HXQD_E2E_ISOLATED:-}" = 1 ]; then exec "$@"; fi
if ! unshare --net true 2>/dev/null; then
  echo "isolated.sh: cannot make a network namespace here; running without one" >&2
  exec "$@"
fi
export HXQD_E2E_ISOLATED=1
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
