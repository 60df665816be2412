#!/usr/bin/env bash
# Draws the sample background picture sample/back.png (800 x 170, the strip's
# size) with ImageMagick (Debian package "imagemagick"): a pale sky-to-blossom
# gradient with a few faint soap bubbles, light enough for black and purple text. The picture is committed; run
# this again only to change it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null || { echo "render-background: ImageMagick is missing" >&2; exit 1; }

convert -size 170x800 gradient:'#dcecfa'-'#f8e4ee' -rotate -90 \
    -fill none -stroke '#e9d3e2' -strokewidth 2 \
    -draw "circle 560,88 578,88" -draw "circle 600,66 610,66" -draw "circle 628,96 634,96" \
    -strip -define png:compression-level=9 PNG24:sample/back.png
echo "sample/back.png: $(identify -format '%wx%h' sample/back.png)"
