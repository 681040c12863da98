#!/usr/bin/env bash
# Builds the Debian package of the program: set-up, build, then CPack. Extra arguments go to
# CMake's configure step as with tools/build.sh; BUILD_DIR picks the build folder (default build,
# reused as it is when already built). Prints the package's path as its last line.
#
#   BUILD_DIR=build-production tools/package.sh -DHXQD_SETTINGS=settings/production.json
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
tools/setup.sh >&2
tools/build.sh "$@" >&2
rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack -G DEB >&2)  # its work folder goes there too
package="$(find "$build_dir/packages" -maxdepth 1 -name '*.deb' -print -quit)"
[ -n "$package" ] || { echo "package.sh: CPack made no package" >&2; exit 1; }
realpath "$package"
