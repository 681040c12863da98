#!/usr/bin/env bash
# Regenerates the simulator's PNG pictures from their SVG sources (needs rsvg-convert from
# librsvg2-bin and the Noto CJK fonts). The logo is 290 wide, banners 330 x 192.
set -euo pipefail
cd "$(dirname "$0")"
for svg in src/*.svg; do
  name=$(basename "$svg" .svg)
  rsvg-convert --format=png --output="$name.png" "$svg"
done
ls -l ./*.png
