#!/usr/bin/env bash
# Draws the program icon dist/lyrikey.png (128 x 128: a key cap with a note on it)
# with ImageMagick (Debian package "imagemagick"). The icon is committed; run this
# again only to change it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null || { echo "render-icon: ImageMagick is missing" >&2; exit 1; }

convert -size 128x128 xc:none \
    -fill '#8a6c9e' -draw "roundrectangle 8,14 120,120 20,20" \
    \( -size 104x96 gradient:'#dcecfa'-'#f8d4e4' \) -geometry +12+8 -compose over -composite \
    -fill none -stroke '#8a6c9e' -strokewidth 4 -draw "roundrectangle 12,8 116,104 18,18" \
    -stroke none -fill '#6a3d8a' \
    -draw "translate 50,76 rotate -20 ellipse 0,0 14,11 0,360" \
    -draw "rectangle 60,26 67,76" \
    -draw "bezier 67,26 82,34 92,40 88,58" -draw "polygon 67,26 67,42 88,58 84,44" \
    -strip PNG32:dist/lyrikey.png
echo "dist/lyrikey.png: $(identify -format '%wx%h' dist/lyrikey.png)"
