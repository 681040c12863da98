#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only loopback up. The program's
# single-instance lock is an abstract Unix socket, which is per network namespace: isolated, the
# journeys never hand over to (or take over from) a copy of the program someone else is running
# on this machine. Where namespaces cannot be made (no privileges), the command runs as it is and
# the suite refuses to start while another copy holds the lock.
set -euo pipefail
if [ "${HXQD_E2E_ISOLATED:-}" = 1 ]; then exec "$@"; fi
if ! unshare --net true 2>/dev/null; then
  echo "isolated.sh: cannot make a network namespace here; running without one" >&2
  exec "$@"
fi
export HXQD_E2E_ISOLATED=1
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
