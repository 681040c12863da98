#!/usr/bin/env bash
# Installs what building, running and testing need: Debian packages (only when missing) and the
# npm dependencies of the front end, the simulator and the browser tests.
#
# Runs as root or as a user with sudo (for apt-get only). Needs Node.js of the version that
# package.json's "engines" field names, and the network for npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "setup: not root and no sudo: install the Debian packages as root, or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev libssl-dev
  # the profile check reads folders' ACLs (libacl); its tests set them (setfacl)
  libacl1-dev acl
  xvfb openbox xcompmgr xdotool x11-utils x11-apps x11-xserver-utils python3-xlib imagemagick fonts-noto-cjk
  webkit2gtk-driver chromium librsvg2-bin pngquant optipng
  iproute2 util-linux python3
  # the accessibility suite reads the launcher through the desktop's accessibility bus (AT-SPI)
  python3-pyatspi
  desktop-file-utils appstream dpkg-dev fakeroot file mutter weston dbus-daemon at-spi2-core clang-format
  # the Wayland suite at a fractional output scale runs under sway and takes pictures with grim
  sway grim
  # the screens suite's two-monitor desktop: Xorg with its dummy video driver (Xvfb has one output)
  xserver-xorg-core xserver-xorg-video-dummy
  # the simulator makes the stand-in game's H.264/AAC clip with gst-launch-1.0 and x264enc
  gstreamer1.0-tools gstreamer1.0-plugins-ugly
  # releases are published as a signed APT repository (tools/publish.sh: apt-ftparchive, gpg)
  apt-utils gnupg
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
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node.js: at least the version package.json's "engines" field names (what the lockfile's packages
# need; Debian 12's own Node.js 18 is too old).
wanted="$(sed -n 's/.*"node": *">=\([0-9][0-9.]*\)".*/\1/p' package.json | head -n 1)"
command -v node >/dev/null || { echo "setup: Node.js is not installed: install Node.js ${wanted} or newer" >&2; exit 1; }
if ! node -e '
  const [have, want] = [process.versions.node, process.argv[1]].map((v) => v.split(".").map(Number));
  for (let i = 0; i < 3; i += 1) if ((have[i] ?? 0) !== (want[i] ?? 0)) process.exit((have[i] ?? 0) > (want[i] ?? 0) ? 0 : 1);
' "$wanted"; then
  echo "setup: Node.js $(node --version) is too old: package.json needs Node.js $wanted or newer (its \"engines\" field)." >&2
  echo "setup: install a newer Node.js (for example from NodeSource) and run tools/setup.sh again." >&2
  exit 1
fi

# Native modules (the simulator's better-sqlite3) build against the installed Node.js's own headers
# when they are there, rather than downloading them from nodejs.org.
node_prefix="$(dirname "$(dirname "$(command -v node)")")"
if [ -z "${npm_config_nodedir:-}" ] && [ "$(npm config get nodedir)" = undefined ] && [ -f "$node_prefix/include/node/node.h" ]; then
  export npm_config_nodedir="$node_prefix"
fi
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund || {
    echo "setup: npm ci failed: it needs the network (the npm registry) and Node.js $wanted or newer" >&2
    exit 1
  }
fi
