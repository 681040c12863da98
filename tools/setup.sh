#!/usr/bin/env bash
# Installs what building, running and testing need: Debian packages (only when missing) and the
# npm dependencies of the front end, the simulator and the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev libssl-dev
  xvfb openbox xcompmgr xdotool x11-utils x11-apps x11-xserver-utils python3-xlib imagemagick fonts-noto-cjk
  webkit2gtk-driver chromium librsvg2-bin pngquant optipng
  iproute2 util-linux python3
  desktop-file-utils appstream dpkg-dev fakeroot file mutter weston
  # the simulator makes the stand-in game's H.264/AAC clip with gst-launch-1.0 and x264enc
  gstreamer1.0-tools gstreamer1.0-plugins-ugly
)
# What the program needs at run time beyond its libraries (the webview's media plugins): the list
# the package declares, first alternative of each entry.
mapfile -t runtime < <(sed -n '/^set(HXQD_RUNTIME_DEPENDENCIES$/,/^)$/s/^ *"\([^" |]*\).*"$/\1/p' \
  cmake/HxqdRuntimeDependencies.cmake)
[ "${#runtime[@]}" -gt 0 ] || { echo "setup: no runtime dependencies found in cmake/HxqdRuntimeDependencies.cmake" >&2; exit 1; }
packages+=("${runtime[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
