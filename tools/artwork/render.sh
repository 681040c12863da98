#!/usr/bin/env bash
# Renders the editable SVG artwork into the PNG pictures the front end ships, then shrinks them.
# Needs Debian's librsvg2-bin (rsvg-convert), fonts-noto-cjk (the words), pngquant and optipng.
# Usage: tools/artwork/render.sh   (writes web/src/assets/launcher/*.png and web/src/assets/exit/*.png)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
assets="$here/../../web/src/assets"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in rsvg-convert pngquant optipng fc-list; do
  command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (see tools/setup.sh)" >&2; exit 1; }
done
fc-list : family | grep 'Noto Serif CJK SC' >/dev/null || { echo "render.sh: fonts-noto-cjk is missing" >&2; exit 1; }

# render <svg> <output png>: at the drawing's own size, then quantised and optimised losslessly.
render() {
  local source="$1" target="$2"
  mkdir -p "$(dirname "$target")"
  rsvg-convert --format=png --output="$work/full.png" "$source"
  pngquant --quality=75-98 --speed=1 --strip --force --output="$target" -- "$work/full.png"
  optipng -quiet -o5 -strip all "$target"
  echo "$(basename "$target"): $(stat -c %s "$target") bytes"
}

render "$here/frame.svg" "$assets/launcher/frame.png"
render "$here/minimize.svg" "$assets/launcher/minimize.png"
render "$here/close.svg" "$assets/launcher/close.png"
render "$here/news-caption.svg" "$assets/launcher/news-caption.png"
render "$here/signin-panel.svg" "$assets/launcher/signin-panel.png"
render "$here/start.svg" "$assets/launcher/start.png"
render "$here/footer.svg" "$assets/launcher/footer.png"
render "$here/exit-banner.svg" "$assets/exit/banner.png"

# The four link plates share one drawing; only their words differ.
while read -r name words; do
  sed "s/@WORDS@/$words/" "$here/link-plate.svg.in" > "$work/$name.svg"
  render "$work/$name.svg" "$assets/launcher/$name.png"
done <<'PLATES'
link-home 游戏官网
link-vip VIP中心
link-gift 福利礼包
link-service 客服中心
PLATES
