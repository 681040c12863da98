#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (CTest), then the front-end, simulator,
# browser, desktop (also at scale 2 and under mutter), installed-package, end-to-end and accessibility suites (Vitest) on a private X desktop,
# and the Wayland suites on a private weston (and sway, for a fractional output scale).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh -DHXQD_TESTS=ON
BUILD_DIR=build-automation tools/build.sh -DHXQD_AUTOMATION=ON
status=0
ctest --test-dir build --output-on-failure -j 2 || status=1
npm run --silent typecheck || { echo "typecheck failed"; status=1; }
npm run --silent lint || { echo "lint failed"; status=1; }
tools/format-check.sh --strict || { echo "format check failed: clang-format -i the files it names"; status=1; }
mkdir -p test-artifacts
# The Debian package, from the build folder just built (the package suite installs it with dpkg).
package="$(tools/package.sh | tail -n 1)" || { echo "packaging failed"; status=1; }
export HXQD_PACKAGE="$package"
for project in unit sim browser desktop hidpi screens focus package e2e a11y; do
  # The journeys get a network namespace of their own: the simulator's fixed ports are theirs alone.
  # HiDPI windows need a larger screen; the focus suite runs under mutter.
  isolate=()
  desktop=(env)
  case "$project" in
    e2e) isolate=(tests/support/isolated.sh) ;;
    # The accessibility suite gets its own D-Bus session and accessibility bus as well.
    a11y) isolate=(tests/support/isolated.sh tests/a11y/support/with-a11y-session.sh) ;;
    hidpi) desktop=(env HXQD_SCREEN=3840x2160x24) ;;
    focus) desktop=(env HXQD_WM=mutter) ;;
    # Each of its files starts desktops of its own screen sizes.
    screens) desktop=(env) ;;
  esac
  "${desktop[@]}" tools/with-desktop.sh "${isolate[@]}" npx vitest run --project "$project" --reporter=default --reporter=json --outputFile="test-artifacts/vitest-$project.json" || status=1
done
# The windows under Wayland: headless weston (also with a small output), and weston on its X11 back
# end for a seat (pointer, keyboard).
for project in wayland wayland-small wayland-seat; do
  backend=headless size=1920x1080
  [ "$project" = wayland-seat ] && backend=x11
  [ "$project" = wayland-small ] && size=1280x720
  HXQD_WESTON_BACKEND="$backend" HXQD_WESTON_SIZE="$size" tools/with-wayland.sh tests/support/isolated.sh npx vitest run --project "$project" --reporter=default --reporter=json --outputFile="test-artifacts/vitest-$project.json" || status=1
done
# The windows on an output with a fractional scale: sway (weston has integer scales only).
tools/with-sway.sh tests/support/isolated.sh npx vitest run --project wayland-fractional --reporter=default --reporter=json --outputFile=test-artifacts/vitest-wayland-fractional.json || status=1
node tools/test-summary.mjs test-artifacts/vitest-*.json || status=1
exit "$status"
