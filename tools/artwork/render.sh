#!/usr/bin/env bash
# Renders the editable SVG artwork into the PNG pictures the front end ships, then shrinks them.
# Every picture is rendered at twice the size the style sheets show it at (CSS pixels), so that it
# stays sharp at scale 2 (HiDPI); at scale 1 the webview draws it at half size.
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

# render <svg> <output png> <width> <height>: the drawing stretched to that many pixels, then
# quantised and optimised losslessly.
render() {
  local source="$1" target="$2" width="$3" height="$4"
  mkdir -p "$(dirname "$target")"
  rsvg-convert --format=png --width="$width" --height="$height" --output="$work/full.png" "$source"
  pngquant --quality=75-98 --speed=1 --strip --force --output="$target" -- "$work/full.png"
  optipng -quiet -o5 -strip all "$target"
  echo "$(basename "$target"): $(stat -c %s "$target") bytes"
}

# Shown at (CSS pixels) -> rendered at. Where the height follows the drawing's proportions
# (frame, start), the style sheet keeps those proportions, not the picture's rounded pixels.
render "$here/frame.svg" "$assets/launcher/frame.png" 1800 1318               # 900 wide, 901:660
render "$here/minimize.svg" "$assets/launcher/minimize.png" 64 64             # 32 x 32
render "$here/close.svg" "$assets/launcher/close.png" 80 80                   # 40 x 40
render "$here/news-caption.svg" "$assets/launcher/news-caption.png" 140 40    # 70 x 20
render "$here/signin-panel.svg" "$assets/launcher/signin-panel.png" 660 720   # stretched over 330 x 360
render "$here/start.svg" "$assets/launcher/start.png" 580 186                 # 290 wide, 411:132
render "$here/footer.svg" "$assets/launcher/footer.png" 861 80                # 40 high
render "$here/exit-banner.svg" "$assets/exit/banner.png" 920 260              # 460 x 130

# The four link plates share one drawing; only their words differ. Each is shown at 110 x 36.
while read -r name words; do
  sed "s/@WORDS@/$words/" "$here/link-plate.svg.in" > "$work/$name.svg"
  render "$work/$name.svg" "$assets/launcher/$name.png" 220 72
done <<'PLATES'
link-home 游戏官网
link-vip VIP中心
link-gift 福利礼包
link-service 客服中心
PLATES
